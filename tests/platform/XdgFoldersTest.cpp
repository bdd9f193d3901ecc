#include "platform/XdgFolders.h"

#include <gtest/gtest.h>

#include <map>

namespace {

XdgFolders resolveWith(const std::map<std::string, std::string> &variables)
{
    return XdgFolders::resolve("/home/ann/", [&](const char *name) -> std::optional<std::string> {
        const auto found = variables.find(name);
        return found == variables.end() ? std::nullopt : std::optional<std::string>(found->second);
    });
}

} // namespace

TEST(XdgFolders, DefaultsLieUnderTheHome)
{
    const XdgFolders folders = resolveWith({});
    EXPECT_EQ(folders.all(),
        (std::vector<std::string> { "/home/ann/.cache", "/home/ann/.config",
            "/home/ann/.local/share", "/home/ann/.local/state" }));
}

// Only an absolute value counts; a relative one would depend on the working folder.
TEST(XdgFolders, AbsoluteVariablesWinRelativeOnesAreIgnored)
{
    const XdgFolders folders = resolveWith(
        { { "XDG_CACHE_HOME", "/fast/cache//" }, { "XDG_CONFIG_HOME", "relative/config" },
            { "XDG_DATA_HOME", "" }, { "XDG_STATE_HOME", "/var/state" } });
    EXPECT_EQ(folders.cache, "/fast/cache");
    EXPECT_EQ(folders.config, "/home/ann/.config");
    EXPECT_EQ(folders.data, "/home/ann/.local/share");
    EXPECT_EQ(folders.state, "/var/state");
}
