#include "platform/XdgEnvironment.h"

#include <gtest/gtest.h>

namespace {

struct XdgCase
{
    const char *name;
    std::string value; // XDG_CACHE_HOME
    std::string home;
    std::string expected;
};

void PrintTo(const XdgCase &value, std::ostream *out)
{
    *out << value.name;
}

} // namespace

class XdgFolder : public ::testing::TestWithParam<XdgCase>
{
};

// Each folder follows its variable only when the variable names an absolute folder other than
// "/", read as the kernel reads the text.
TEST_P(XdgFolder, FollowsAValidVariableElseTheDefaultUnderHome)
{
    const XdgCase &c = GetParam();
    EXPECT_EQ((XdgEnvironment { c.value, {}, {}, {} }.cacheFolder(c.home)), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Values, XdgFolder,
    ::testing::Values(XdgCase { "Unset", "", "/home/ann", "/home/ann/.cache" },
        XdgCase { "Absolute", "/scratch/c", "/home/ann", "/scratch/c" },
        XdgCase { "TrailingSlashes", "/scratch/c//", "/home/ann", "/scratch/c" },
        XdgCase { "HomeWithSlash", "", "/home/ann/", "/home/ann/.cache" },
        XdgCase { "Relative", "scratch/c", "/home/ann", "/home/ann/.cache" },
        XdgCase { "Root", "/", "/home/ann", "/home/ann/.cache" },
        XdgCase { "DotDot", "/scratch/../etc", "/home/ann", "/etc" },
        XdgCase { "DotDotAboveRoot", "/../../scratch/c", "/home/ann", "/scratch/c" },
        XdgCase { "DotDotToRoot", "/scratch/..", "/home/ann", "/home/ann/.cache" },
        XdgCase { "Dot", "/scratch/./c", "/home/ann", "/scratch/c" },
        XdgCase { "EmptyComponent", "/home/ann/work/app//.cache", "/home/ann",
            "/home/ann/work/app/.cache" },
        XdgCase { "RelativeWithDotDot", "../work/app/.cache", "/home/ann", "/home/ann/.cache" },
        XdgCase { "DotsInAName", "/scratch/..c", "/home/ann", "/scratch/..c" }),
    [](const auto &info) { return std::string(info.param.name); });

TEST(XdgEnvironment, EachFolderHasItsOwnVariableAndDefault)
{
    const XdgEnvironment unset;
    EXPECT_EQ(unset.configFolder("/home/ann"), "/home/ann/.config");
    EXPECT_EQ(unset.dataFolder("/home/ann"), "/home/ann/.local/share");
    EXPECT_EQ(unset.stateFolder("/home/ann"), "/home/ann/.local/state");
    const XdgEnvironment set { "/c", "/f", "/d", "/s" };
    EXPECT_EQ(set.cacheFolder("/home/ann"), "/c");
    EXPECT_EQ(set.configFolder("/home/ann"), "/f");
    EXPECT_EQ(set.dataFolder("/home/ann"), "/d");
    EXPECT_EQ(set.stateFolder("/home/ann"), "/s");
}
