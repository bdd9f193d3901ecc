#include "platform/XdgEnvironment.h"
#include "support/LogCapture.h"
#include "support/TempTree.h"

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
        XdgCase { "DotsInAName", "/scratch/..c", "/home/ann", "/scratch/..c" },
        // Below the home or above it, "pip" and "go-build" would be the user's own folders.
        XdgCase { "TheHome", "/home/ann", "/home/ann", "/home/ann/.cache" },
        XdgCase { "TheHomeWithSlash", "/home/ann/", "/home/ann", "/home/ann/.cache" },
        XdgCase { "TheHomeGivenWithSlash", "/home/ann", "/home/ann/", "/home/ann/.cache" },
        XdgCase { "TheHomeThroughDotDot", "/home/ann/work/..", "/home/ann", "/home/ann/.cache" },
        XdgCase { "AboveTheHome", "/home", "/home/ann", "/home/ann/.cache" },
        XdgCase { "BesideTheHome", "/home/anna", "/home/ann", "/home/anna" },
        XdgCase { "InsideTheHome", "/home/ann/c", "/home/ann", "/home/ann/c" }),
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

struct XdgVariable
{
    const char *name;
    std::string XdgEnvironment::*value;
    std::string (XdgEnvironment::*folder)(const std::string &) const;
    const char *fallback;
};

void PrintTo(const XdgVariable &value, std::ostream *out)
{
    *out << value.name;
}

class XdgHomeRefused : public ::testing::TestWithParam<XdgVariable>
{
};

// On real folders: the home named as itself, as a folder above it, and through a link to it. Each
// variable falls back to its default, and says so in one line however often it is asked.
TEST_P(XdgHomeRefused, HomeOrAboveFallsBackToTheDefaultWithOneLine)
{
    const XdgVariable &variable = GetParam();
    TempTree tree;
    tree.file("home/ann/pip/setup.py", "setup()");
    tree.dir("home/ann/go-build");
    tree.symlink(tree.path("home/ann"), "home/ann/linked-home");
    const std::string home = tree.path("home/ann");
    for (const std::string &value :
        { home, tree.path("home"), tree.path("home/ann/linked-home"), tree.root() + "/" }) {
        XdgEnvironment environment;
        environment.*variable.value = value;
        LogCapture log("Platform");
        EXPECT_EQ((environment.*variable.folder)(home), home + variable.fallback) << value;
        EXPECT_EQ((environment.*variable.folder)(home), home + variable.fallback) << value;
        EXPECT_EQ(log.texts(),
            std::vector<std::string> { std::string(variable.name) + "=" + value
                + " is the home folder or above it; using " + home + variable.fallback
                + " instead" });
    }
    XdgEnvironment own;
    own.*variable.value = tree.path("home/ann/own");
    EXPECT_EQ((own.*variable.folder)(home), tree.path("home/ann/own"));
}

INSTANTIATE_TEST_SUITE_P(Variables, XdgHomeRefused,
    ::testing::Values(XdgVariable { "XDG_CACHE_HOME", &XdgEnvironment::cacheHome,
                          &XdgEnvironment::cacheFolder, "/.cache" },
        XdgVariable { "XDG_CONFIG_HOME", &XdgEnvironment::configHome, &XdgEnvironment::configFolder,
            "/.config" },
        XdgVariable { "XDG_DATA_HOME", &XdgEnvironment::dataHome, &XdgEnvironment::dataFolder,
            "/.local/share" },
        XdgVariable { "XDG_STATE_HOME", &XdgEnvironment::stateHome, &XdgEnvironment::stateFolder,
            "/.local/state" }),
    [](const auto &info) { return std::string(info.param.name); });
