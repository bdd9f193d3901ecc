#include "platform/HomePath.h"

#include <QByteArray>
#include <QFile>

#include <string_view>

namespace {

QString decode(std::string_view bytes)
{
    return QFile::decodeName(QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
}

} // namespace

QString abbreviateHome(const std::string &path, const std::string &home)
{
    std::string_view base(home);
    while (!base.empty() && base.back() == '/')
        base.remove_suffix(1);
    // Every absolute path lies under "/": shortening them all to "~..." would only mislead.
    if (base.empty())
        return decode(path);

    const std::string_view whole(path);
    if (!whole.starts_with(base))
        return decode(path);
    const std::string_view rest = whole.substr(base.size());
    if (!rest.empty() && rest.front() != '/')
        return decode(path);
    return QStringLiteral("~") + decode(rest);
}
