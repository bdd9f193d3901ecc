#include "RealEngineHome.h"

#include "support/RealNpm.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>

// What editors and their tools install with the real npm in the user's application data, settings
// and editor servers' folders, beside a plain project: the user scans both folder sections with
// the default switches, selects all and cleans. Every tool keeps working; the project's
// node_modules and build folder go.

namespace {

struct EditorInstall
{
    const char *name;
    const char *folder; // below the home: where the tool ran `npm init -y && npm i`
    const char *command = ""; // a link the tool made to the package's command, below the home
    const char *commandTarget = ""; // what it holds, as the tool writes it
};

bool exists(const std::string &path)
{
    struct stat info
    {
    };
    return ::lstat(path.c_str(), &info) == 0;
}

constexpr const char *Package = "semver@7.6.3";
// Each node_modules holds this much more than its package: no row is hidden for being small, so
// only the tooling switch keeps the tools' rows out of "Select All".
constexpr off_t Filler = 1536 * 1024;

class EditorInstalls : public ::testing::TestWithParam<EditorInstall>, protected RealEngineHome
{
protected:
    // `npm init -y && npm i semver` in `folder` below the home, and the filler beside it.
    void npmProject(const std::string &folder)
    {
        tree.dir("home/" + folder);
        const RealNpm::Result install
            = RealNpm::initAndInstall(home(), home() + "/" + folder, { Package });
        ASSERT_TRUE(install.ok) << install.output;
        tree.fileOfSize("home/" + folder + "/node_modules/filler.bin", Filler);
    }

    // The tool still finds its module (and its command still runs).
    void expectWorking(const EditorInstall &c)
    {
        const std::string folder = home() + "/" + c.folder;
        EXPECT_TRUE(exists(folder + "/node_modules/semver/package.json")) << c.folder;
        const RealNpm::Result required
            = RealNpm::run(home(), "", folder, "node", { "-e", "require('semver')" });
        EXPECT_TRUE(required.ok) << required.output;
        if (*c.command) {
            const RealNpm::Result command
                = RealNpm::run(home(), "", home(), home() + "/" + c.command, { "1.2.3" });
            EXPECT_EQ(command.output, "1.2.3\n");
        }
    }
};

} // namespace

TEST_P(EditorInstalls, SurviveSelectAllAndCleanWhileAProjectIsCleaned)
{
    std::string why;
    if (!RealNpm::isAvailable(&why))
        GTEST_SKIP() << why;
    const EditorInstall &c = GetParam();
    npmProject(c.folder);
    if (*c.command)
        tree.symlink(c.commandTarget, std::string("home/") + c.command);
    npmProject("web");
    tree.fileOfSize("home/web/dist/bundle.js", Filler);
    expectWorking(c);
    ScannerViewModel &vm = viewModel();

    vm.startNodeModulesScan();
    waitFor([&] { return vm.nmState().isResults(); });
    ASSERT_EQ(vm.nodeModulesItems().size(), 2);
    for (const auto &item : vm.nodeModulesItems()) {
        const bool isTool = item->projectPath() == home() + "/" + c.folder;
        EXPECT_EQ(vm.isToolInstall(*item), isTool) << item->projectPath();
        EXPECT_EQ(vm.isToolingItem(*item), isTool) << item->projectPath();
    }
    // "Select All": the shown rows.
    ASSERT_EQ(vm.visibleNodeModulesItems().size(), 1);
    for (const auto &item : vm.visibleNodeModulesItems())
        item->setSelected(true);
    ASSERT_EQ(vm.selectedNodeModulesItems().size(), 1);
    EXPECT_EQ(vm.selectedNodeModulesItems().front()->projectName(), "web");
    vm.cleanSelectedNodeModules();
    waitFor([&] { return vm.nmState().isComplete(); });
    EXPECT_GT(vm.nmState().freed(), Filler);
    EXPECT_FALSE(exists(tree.path("home/web/node_modules")));
    vm.dismissNodeModulesCompletion();

    vm.startProjectScan();
    waitFor([&] { return vm.projState().isResults(); });
    ASSERT_EQ(vm.projectGarbageItems().size(), 1);
    EXPECT_EQ(vm.projectGarbageItems().front()->folderPath(), home() + "/web/dist");
    for (const auto &item : vm.visibleProjectGarbageItems())
        item->setSelected(true);
    vm.cleanSelectedProjectGarbage();
    waitFor([&] { return vm.projState().isComplete(); });
    EXPECT_FALSE(exists(tree.path("home/web/dist")));

    expectWorking(c);
}

INSTANTIATE_TEST_SUITE_P(Layouts, EditorInstalls,
    ::testing::Values(
        // A language server of neovim's package manager, its command linked into mason/bin.
        EditorInstall { "MasonPackage", ".local/share/nvim/mason/packages/semver",
            ".local/share/nvim/mason/bin/semver", "../packages/semver/node_modules/.bin/semver" },
        // A neovim plugin that builds its app with npm.
        EditorInstall { "PluginApp", ".local/share/nvim/lazy/preview.nvim/app" },
        // coc's extensions: one npm project holding them all.
        EditorInstall { "CocExtensions", ".config/coc/extensions" },
        // The remote editor server: an extension, and the server's own build.
        EditorInstall { "EditorServerExtension", ".vscode-server/extensions/publisher.name-1.0.0" },
        EditorInstall { "EditorServerBuild", ".vscode-server/bin/0f1e2d3c4b5a" }),
    [](const auto &info) { return std::string(info.param.name); });
