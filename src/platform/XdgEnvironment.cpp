#include "platform/XdgEnvironment.h"

#include "platform/PathComponents.h"

#include <cstdlib>
#include <optional>
#include <string_view>

namespace {

std::string variable(const char *name)
{
    const char *value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

std::string withoutTrailingSlashes(std::string_view path)
{
    while (!path.empty() && path.back() == '/')
        path.remove_suffix(1);
    return std::string(path);
}

// An absolute value counts in its lexical form: tools hand "~/app//.cache" or "/a/./b" to the
// kernel as written, which reads them as "~/app/.cache" and "/a/b". A relative value or one that
// comes to "/" does not count, as the XDG rule says.
std::optional<std::string> folderOf(std::string_view value)
{
    if (!value.starts_with('/'))
        return std::nullopt;
    std::string normal = PathComponents::lexicallyNormal(value);
    if (normal == "/")
        return std::nullopt;
    return normal;
}

std::string resolved(const std::string &value, const std::string &home, const char *fallback)
{
    if (std::optional<std::string> folder = folderOf(value))
        return *folder;
    return withoutTrailingSlashes(home) + fallback;
}

} // namespace

const XdgEnvironment &XdgEnvironment::system()
{
    static const XdgEnvironment environment { variable("XDG_CACHE_HOME"),
        variable("XDG_CONFIG_HOME"), variable("XDG_DATA_HOME"), variable("XDG_STATE_HOME") };
    return environment;
}

std::string XdgEnvironment::cacheFolder(const std::string &home) const
{
    return resolved(cacheHome, home, "/.cache");
}

std::string XdgEnvironment::configFolder(const std::string &home) const
{
    return resolved(configHome, home, "/.config");
}

std::string XdgEnvironment::dataFolder(const std::string &home) const
{
    return resolved(dataHome, home, "/.local/share");
}

std::string XdgEnvironment::stateFolder(const std::string &home) const
{
    return resolved(stateHome, home, "/.local/state");
}
