/*
 * Converts path bytes to QString through Qt's file-name decoding.
 */
#include "platform/PathText.h"

#include <QByteArray>
#include <QFile>

QString pathText(std::string_view bytes)
{
    return QFile::decodeName(QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
}
