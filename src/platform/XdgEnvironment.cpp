#include "platform/XdgEnvironment.h"

#include "platform/Logging.h"
#include "platform/PathComponents.h"

#include <cstdlib>
#include <mutex>
#include <optional>
#include <set>
#include <string_view>
#include <tuple>

namespace {

std::string variable(const char *name)
{
    const char *value = std::getenv(name);
    return value ? std::string(value) : std::string();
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

// True when `folder` is the home folder or one above it, as written or once links are resolved:
// the catalogue hangs its locations below such a folder, so "pip" or "go-build" would name the
// user's own folders there. Only an absolute home other than "/" can be told apart.
bool holdsTheHome(const std::string &folder, const std::string &home)
{
    if (!home.starts_with('/'))
        return false;
    const std::string normalHome = PathComponents::lexicallyNormal(home);
    if (normalHome == "/")
        return false;
    if (PathComponents::isAtOrAbove(folder, normalHome))
        return true;
    const std::optional<std::string> realHome = PathComponents::realPath(normalHome);
    const std::optional<std::string> real = PathComponents::realPath(folder);
    return realHome && real && PathComponents::isAtOrAbove(*real, *realHome);
}

// One line for each variable, value and home refused, however often the folders are asked for.
void logRefusedOnce(const char *variable, const std::string &value, const std::string &home,
    const std::string &fallback)
{
    static std::mutex mutex;
    static std::set<std::tuple<std::string, std::string, std::string>> logged;
    {
        std::lock_guard lock(mutex);
        if (!logged.emplace(variable, value, home).second)
            return;
    }
    qCWarning(lcPlatform, "%s=%s is the home folder or above it; using %s instead", variable,
        printablePath(value).c_str(), printablePath(fallback).c_str());
}

std::string resolved(
    const char *variable, const std::string &value, const std::string &home, const char *fallback)
{
    const std::string defaultFolder = PathComponents::join(home, fallback);
    std::optional<std::string> folder = folderOf(value);
    if (!folder)
        return defaultFolder;
    if (holdsTheHome(*folder, home)) {
        logRefusedOnce(variable, value, home, defaultFolder);
        return defaultFolder;
    }
    return *folder;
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
    return resolved("XDG_CACHE_HOME", cacheHome, home, ".cache");
}

std::string XdgEnvironment::configFolder(const std::string &home) const
{
    return resolved("XDG_CONFIG_HOME", configHome, home, ".config");
}

std::string XdgEnvironment::dataFolder(const std::string &home) const
{
    return resolved("XDG_DATA_HOME", dataHome, home, ".local/share");
}

std::string XdgEnvironment::stateFolder(const std::string &home) const
{
    return resolved("XDG_STATE_HOME", stateHome, home, ".local/state");
}
