/*
 * Checks which node_modules folders `GlobalPackageFolders` takes for global installs. Each case
 * writes an optional ~/.npmrc, expands "~" to the temporary home and "@" to the tree's root in its
 * variables, and gives the object those variables alone. It then asks `holds` about the paths the
 * case expects to be held, about look-alike paths that must not be, and about three project
 * folders that no case may hold. A second test checks that a prefix reached through a symbolic
 * link holds both its real path and the path through the link.
 */
#include "engines/GlobalPackageFolders.h"
#include "support/TempTree.h"

#include <gtest/gtest.h>

#include <map>
#include <ostream>
#include <string>
#include <vector>

// A global install's node_modules belongs to a tool: it is found wherever each tool puts it, from
// the environment, ~/.npmrc or the tool's default, and nothing of a project is taken for one.

namespace {

struct GlobalCase
{
    const char *name;
    // Variables, ~ for the temporary home and @ for the tree's root in values.
    std::map<std::string, std::string> environment;
    std::string npmrc; // ~/.npmrc, "" for none
    std::vector<std::string> held; // node_modules folders (~ and @ as above)
    // Look-alike paths near a tool's folder that must not be taken for a global install.
    std::vector<std::string> notHeld;
};

void PrintTo(const GlobalCase &c, std::ostream *out)
{
    *out << c.name;
}

// Expands only a leading character: "~/pg" with home "/tmp/t/home" gives "/tmp/t/home/pg". A "~"
// or "@" anywhere else stays as it is.
std::string expanded(const std::string &text, const TempTree &tree)
{
    if (text.starts_with("~"))
        return tree.path("home") + text.substr(1);
    if (text.starts_with("@"))
        return tree.root() + text.substr(1);
    return text;
}

// Checked in every case. The last folder has a name close to a global prefix yet is not held.
const std::vector<std::string> ProjectFolders { "~/code/app/node_modules",
    "~/code/lib/node_modules", "@/work/.npm-global-old/lib/node_modules" };

class GlobalFolders : public ::testing::TestWithParam<GlobalCase>
{
};

} // namespace

TEST_P(GlobalFolders, HoldEveryToolsGlobalPackagesAndNoProject)
{
    const GlobalCase &c = GetParam();
    TempTree tree;
    // Creates a project under the home, so the home folder exists in every case.
    tree.dir("home/code/app");
    if (!c.npmrc.empty())
        tree.file("home/.npmrc", c.npmrc);
    std::map<std::string, std::string> environment;
    for (const auto &[name, value] : c.environment)
        environment[name] = expanded(value, tree);

    // Starts from the system inputs for the temporary home, then replaces their variables with the
    // case's expanded map.
    GlobalPackageFolders::Inputs inputs = GlobalPackageFolders::Inputs::system(tree.path("home"));
    inputs.environment = environment; // this process's own variables play no part
    const GlobalPackageFolders folders(inputs);

    for (const std::string &path : c.held)
        EXPECT_TRUE(folders.holds(expanded(path, tree))) << path;
    for (const std::string &path : c.notHeld)
        EXPECT_FALSE(folders.holds(expanded(path, tree))) << path;
    for (const std::string &path : ProjectFolders)
        EXPECT_FALSE(folders.holds(expanded(path, tree))) << path;
}

// The unset-variable case requires that "${UNSET_HERE}/code" does not stand for "/code". The
// relative case requires that "code", given as NVM_DIR or as an npm prefix, is not resolved under
// the home.
INSTANTIATE_TEST_SUITE_P(Tools, GlobalFolders,
    ::testing::Values(
        GlobalCase { "NpmDefaults", {}, "",
            { "/usr/lib/node_modules", "/usr/local/lib/node_modules/npm/node_modules" },
            { "/usr/lib/nodejs/node_modules", "/usr/lib/node_modules-old" } },
        GlobalCase { "NpmPrefixInTheEnvironment", { { "NPM_CONFIG_PREFIX", "@/opt/npm" } }, "",
            { "@/opt/npm/lib/node_modules", "@/opt/npm/lib/node_modules/tsc/node_modules" },
            { "@/opt/npm/node_modules" } },
        GlobalCase { "NpmPrefixInLowerCase", { { "npm_config_prefix", "~/.npm-lower" } }, "",
            { "~/.npm-lower/lib/node_modules" }, {} },
        GlobalCase { "NpmPrefixInNpmrc", {},
            "registry=https://example.invalid/\nprefix = ~/.npm-global\n",
            { "~/.npm-global/lib/node_modules" }, {} },
        GlobalCase { "NpmPrefixInNpmrcWithAVariable", { { "TOOLS", "@/tools" } },
            "; comment\nprefix=\"${TOOLS}/npm\"\n", { "@/tools/npm/lib/node_modules" }, {} },
        GlobalCase { "NpmPrefixInNpmrcUnderHome", {}, "prefix=${HOME}/.npm-packages\n",
            { "~/.npm-packages/lib/node_modules" }, {} },
        GlobalCase { "NpmPrefixWithAnUnsetVariableCountsForNothing", {},
            "prefix=${UNSET_HERE}/code\n", {}, { "/code/lib/node_modules" } },
        GlobalCase { "NvmDefaultAndDir", { { "NVM_DIR", "@/nvm" } }, "",
            { "~/.nvm/versions/node/v20.11.0/lib/node_modules",
                "@/nvm/versions/node/v18.0.0/lib/node_modules" },
            {} },
        GlobalCase { "NvmUnderXdgConfig", { { "XDG_CONFIG_HOME", "@/config" } }, "",
            { "@/config/nvm/versions/node/v20.11.0/lib/node_modules" },
            { "@/config/other/node_modules" } },
        GlobalCase { "VoltaDefaultAndHome", { { "VOLTA_HOME", "@/volta" } }, "",
            { "~/.volta/tools/image/packages/tsc/lib/node_modules",
                "@/volta/tools/image/node/20.0.0/lib/node_modules" },
            {} },
        GlobalCase { "FnmDefaultsAndDir", { { "FNM_DIR", "@/fnm" } }, "",
            { "~/.local/share/fnm/node-versions/v20/installation/lib/node_modules",
                "~/.fnm/node-versions/v16/installation/lib/node_modules",
                "@/fnm/node-versions/v22/installation/lib/node_modules" },
            {} },
        GlobalCase { "FnmUnderXdgData", { { "XDG_DATA_HOME", "@/data" } }, "",
            { "@/data/fnm/node-versions/v20/installation/lib/node_modules",
                "@/data/pnpm/global/5/node_modules", "@/data/yarn/global/node_modules" },
            { "@/data/other/node_modules" } },
        GlobalCase { "PnpmHomeAndGlobalDir", { { "PNPM_HOME", "@/pnpm" } }, "global-dir=~/pg\n",
            { "@/pnpm/global/5/node_modules", "~/.local/share/pnpm/global/5/node_modules",
                "~/pg/5/node_modules" },
            {} },
        GlobalCase { "YarnGlobalFolders", { { "YARN_GLOBAL_FOLDER", "@/yarn-global" } }, "",
            { "~/.config/yarn/global/node_modules", "@/yarn-global/node_modules",
                "/usr/local/share/.config/yarn/global/node_modules" },
            { "~/.config/yarn/node_modules" } },
        GlobalCase { "RelativeValuesCountForNothing", { { "NVM_DIR", "code" } }, "prefix=code\n",
            {}, { "~/code/node_modules" } }),
    [](const auto &info) { return std::string(info.param.name); });

// A folder reached through a link in its own path is the same folder.
TEST(GlobalPackageFolders, HoldTheirFoldersThroughALink)
{
    TempTree tree;
    tree.dir("real/npm/lib/node_modules");
    tree.symlink("real/npm", "npm-link");
    // Default inputs carry only the home and the one variable set next, unlike `Inputs::system`.
    GlobalPackageFolders::Inputs inputs;
    inputs.home = tree.path("home");
    // The prefix is given through the link, yet the real path below it must be held too.
    inputs.environment["NPM_CONFIG_PREFIX"] = tree.path("npm-link");
    const GlobalPackageFolders folders(inputs);
    EXPECT_TRUE(folders.holds(tree.path("real/npm/lib/node_modules/tsc/node_modules")));
    EXPECT_TRUE(folders.holds(tree.path("npm-link/lib/node_modules")));
}
