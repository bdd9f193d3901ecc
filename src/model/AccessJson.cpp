#include "model/AccessJson.h"

#include "platform/PathText.h"

#include <QFile>
#include <QJsonDocument>

namespace AccessJson {

QString uuidText(const QUuid &id)
{
    return id.toString(QUuid::WithoutBraces).toUpper();
}

QJsonValue uuid(const QUuid &id)
{
    return uuidText(id);
}

QJsonValue bytes(const QByteArray &data)
{
    return QString::fromLatin1(data.toBase64());
}

QJsonValue path(const std::string &path)
{
    return pathText(path);
}

std::optional<QUuid> toUuid(const QJsonValue &value)
{
    if (!value.isString())
        return std::nullopt;
    const QString text = value.toString();
    // Only the plain 8-4-4-4-12 form, in either letter case: no braces, no other spelling.
    if (text.size() != 36)
        return std::nullopt;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        const bool hyphenPlace = i == 8 || i == 13 || i == 18 || i == 23;
        const bool hex
            = (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
        if (hyphenPlace ? c != u'-' : !hex)
            return std::nullopt;
    }
    return QUuid::fromString(text);
}

std::optional<QByteArray> toBytes(const QJsonValue &value)
{
    if (!value.isString())
        return std::nullopt;
    const QByteArray text = value.toString().toLatin1();
    // Standard Base64 with its padding, as written; Qt alone would also take unpadded text.
    if (text.size() % 4 != 0)
        return std::nullopt;
    auto decoded = QByteArray::fromBase64Encoding(text, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    return *decoded;
}

std::optional<std::string> toPath(const QJsonValue &value)
{
    if (!value.isString())
        return std::nullopt;
    return QFile::encodeName(value.toString()).toStdString();
}

std::optional<bool> toBool(const QJsonValue &value)
{
    if (!value.isBool())
        return std::nullopt;
    return value.toBool();
}

QByteArray encodeArray(const QJsonArray &array)
{
    QByteArray text = QJsonDocument(array).toJson(QJsonDocument::Compact);
    // In compact JSON a "/" can only stand inside a string, so escaping every one is exact.
    text.replace("/", "\\/");
    return text;
}

std::optional<QJsonArray> decodeArray(const QByteArray &data)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(data, &error);
    if (error.error != QJsonParseError::NoError || !document.isArray())
        return std::nullopt;
    return document.array();
}

} // namespace AccessJson
