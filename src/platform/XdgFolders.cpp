#include "platform/XdgFolders.h"

#include <cstdlib>

namespace {

std::string withoutTrailingSlashes(std::string path)
{
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

// A relative value is ignored, as the XDG rules say: it would depend on the working folder.
std::string folder(const XdgFolders::Lookup &environment, const char *name, const std::string &home,
    const char *fallback)
{
    if (environment) {
        if (const auto value = environment(name); value && value->starts_with('/'))
            return withoutTrailingSlashes(*value);
    }
    return withoutTrailingSlashes(home) + fallback;
}

} // namespace

XdgFolders XdgFolders::resolve(const std::string &home, const Lookup &environment)
{
    return { folder(environment, "XDG_CACHE_HOME", home, "/.cache"),
        folder(environment, "XDG_CONFIG_HOME", home, "/.config"),
        folder(environment, "XDG_DATA_HOME", home, "/.local/share"),
        folder(environment, "XDG_STATE_HOME", home, "/.local/state") };
}

XdgFolders XdgFolders::system(const std::string &home)
{
    return resolve(home, [](const char *name) -> std::optional<std::string> {
        const char *value = std::getenv(name);
        return value ? std::optional<std::string>(value) : std::nullopt;
    });
}
