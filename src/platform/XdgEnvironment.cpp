#include "platform/XdgEnvironment.h"

#include <cstdlib>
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

// Only an absolute path whose every component is a real name: "/", a relative value or one with
// "." or ".." would make the catalogue name folders other than the ones its text shows.
bool counts(std::string_view value)
{
    if (value.empty() || value.front() != '/')
        return false;
    const std::string trimmed = withoutTrailingSlashes(value);
    if (trimmed.empty())
        return false;
    std::string_view rest(trimmed);
    while (!rest.empty()) {
        rest.remove_prefix(1); // the "/" before the component
        const std::size_t slash = rest.find('/');
        const std::string_view component = rest.substr(0, slash);
        if (component.empty() || component == "." || component == "..")
            return false;
        rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash);
    }
    return true;
}

std::string resolved(const std::string &value, const std::string &home, const char *fallback)
{
    if (counts(value))
        return withoutTrailingSlashes(value);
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
