#include "platform/HomePath.h"

#include "platform/PathText.h"

#include <string_view>

QString abbreviateHome(const std::string &path, const std::string &home)
{
    std::string_view base(home);
    while (!base.empty() && base.back() == '/')
        base.remove_suffix(1);
    // Every absolute path lies under "/": shortening them all to "~..." would only mislead.
    if (base.empty())
        return pathText(path);

    const std::string_view whole(path);
    if (!whole.starts_with(base))
        return pathText(path);
    const std::string_view rest = whole.substr(base.size());
    if (!rest.empty() && rest.front() != '/')
        return pathText(path);
    return QStringLiteral("~") + pathText(rest);
}
