/*
 * Checks how the scanner view model turns scanned folders into what the node_modules and
 * project-garbage sections show, count and clean. Each test installs fake scanners through
 * scanFolders, which grants the scan root, runs the queued scan work and delivers posted results,
 * so the view model's lists are full before any switch is touched. The tests then flip the
 * hide-small, hide-tooling and sort settings and read the visible, top, selected and deleted
 * lists. They show that hiding a folder keeps its selection flag but drops it from counts, sizes
 * and cleaning. A separate test pins which path components count as tooling.
 */
#include "ViewModelFakes.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace {

// One mebibyte, 2^20 bytes; fixture sizes of MiB - 1 and exactly MiB fall on either side of what
// hide-small hides, as the cases below expect.
constexpr std::int64_t MiB = 1'048'576;

// One scanned folder as the fake scanners report it; a missing lastModified gives an item with no
// last-used time.
struct Folder
{
    std::string project; // path below the scan root; its last component is the project's name
    std::int64_t size;
    std::optional<std::int64_t> lastModified;
};

// Puts `folders` through a scripted scan, in order, so the list holds them as the flow keeps it.
template <typename Install> void scanFolders(ViewModelHarness &harness, Install install)
{
    // The folder is granted and the fakes installed before either scan starts; runAll then drains
    // the executor's scan work and deliverPosted hands the posted results to the view model, so
    // both lists are complete on return.
    harness.grant("work");
    install();
    harness.viewModel().startNodeModulesScan();
    harness.viewModel().startProjectScan();
    harness.executor.runAll();
    deliverPosted();
}

std::string lastComponent(const std::string &path)
{
    // Text after the last '/': ".vscode/extensions/ext" gives "ext"; with no '/', rfind returns
    // npos and npos + 1 wraps to 0, so "web" comes back whole.
    return path.substr(path.rfind('/') + 1);
}

// One row of the parameterised test: the three list settings and the project paths, relative to
// the scan root, expected in the visible list in order.
struct VisibleCase
{
    const char *name;
    bool hideSmall;
    bool hideTooling;
    NodeModulesSortOrder order;
    std::vector<std::string> visible; // project paths, in shown order
    // GoogleTest prints a parameter through PrintTo, so a failure names the case instead of
    // dumping its fields.
    friend void PrintTo(const VisibleCase &c, std::ostream *out) { *out << c.name; }
};

class NodeModulesVisibleList : public ::testing::TestWithParam<VisibleCase>
{
};

// Built so each setting has something to act on: tiny sits one byte under 1 MiB and exact on it;
// .vscode and .bun appear as whole components, while my.vscode/app only contains the text and
// .VSCode/app differs in case; three folders tie at 2 MiB, two tie at last-used 400, and exact and
// .VSCode/app have no last-used time.
const std::vector<Folder> Folders {
    { "web", 5 * MiB, 200 },
    { "tiny", MiB - 1, 900 },
    { "exact", MiB, std::nullopt },
    { ".vscode/extensions/ext", 8 * MiB, 100 },
    { "home/.bun/install/pkg", 3 * MiB, 300 },
    { "my.vscode/app", 2 * MiB, 400 },
    { ".VSCode/app", 2 * MiB, std::nullopt },
    { "Alpha", 2 * MiB, 400 },
};

// The settings are applied after the scan has filled the list, so what is checked is the visible
// list after the switches change, not as items arrive.
TEST_P(NodeModulesVisibleList, FiltersThenSorts)
{
    ViewModelHarness harness;
    const std::string root = harness.tree.path("work");
    scanFolders(harness, [&] {
        harness.scans->nodeModules = [&](const ScanScope &, const CancellationToken &,
                                         const NodeModulesScanner::FindCallback &onItem,
                                         const NodeModulesScanner::ProgressCallback &) {
            for (const Folder &folder : Folders) {
                // Absolute project path under the scan root; node_modules sits directly inside it
                // and the item's name is the path's last component, so both "app" folders share a
                // name.
                const std::string project = root + "/" + folder.project;
                onItem({ lastComponent(folder.project), project, project + "/node_modules",
                    folder.size, folder.lastModified });
            }
        };
    });
    ScannerViewModel &vm = harness.viewModel();
    vm.setNmHideSmall(GetParam().hideSmall);
    vm.setNmHideTooling(GetParam().hideTooling);
    vm.setNmSortOrder(GetParam().order);

    std::vector<std::string> shown;
    for (const auto &item : vm.visibleNodeModulesItems())
        shown.push_back(item->projectPath().substr(root.size() + 1));
    EXPECT_EQ(shown, GetParam().visible);

    // Hidden folders stay selected but are not counted as the selection.
    for (const auto &item : vm.nodeModulesItems())
        item->setSelected(true);
    // Every scanned item is selected, yet the count equals the visible count: in SmallHidden all 8
    // are selected and 7 are counted, tiny being hidden.
    EXPECT_EQ(vm.selectedNodeModulesItems().size(), static_cast<qsizetype>(shown.size()));
}

// Expected orders, traced from the fixture: by size the three 2 MiB folders keep their scan order;
// hide-small drops only tiny (MiB - 1), keeping exact (MiB); hide-tooling drops ext and pkg, whose
// paths hold .vscode and .bun as components, but keeps my.vscode/app and .VSCode/app; by last
// used, my.vscode/app and Alpha tie at 400 in scan order, web (200) follows, and the two folders
// with no time come last. The name generator makes each case's name the test's suffix, so names
// must stay valid identifiers.
INSTANTIATE_TEST_SUITE_P(Filters, NodeModulesVisibleList,
    ::testing::Values(VisibleCase { "NothingHiddenBySize", false, false, NodeModulesSortOrder::size,
                          { ".vscode/extensions/ext", "web", "home/.bun/install/pkg",
                              "my.vscode/app", ".VSCode/app", "Alpha", "exact", "tiny" } },
        VisibleCase { "SmallHidden", true, false, NodeModulesSortOrder::size,
            { ".vscode/extensions/ext", "web", "home/.bun/install/pkg", "my.vscode/app",
                ".VSCode/app", "Alpha", "exact" } },
        VisibleCase { "ToolingHiddenByWholeComponentWithCase", false, true,
            NodeModulesSortOrder::size,
            { "web", "my.vscode/app", ".VSCode/app", "Alpha", "exact", "tiny" } },
        // The two projects named "app" follow their whole paths.
        VisibleCase { "BothByName", true, true, NodeModulesSortOrder::name,
            { "Alpha", ".VSCode/app", "my.vscode/app", "exact", "web" } },
        VisibleCase { "BothByLastUsed", true, true, NodeModulesSortOrder::lastUsed,
            { "my.vscode/app", "Alpha", "web", ".VSCode/app", "exact" } }),
    [](const auto &info) { return std::string(info.param.name); });

// With the tooling switch off every folder is selected, then the switch hides a yarn global
// install and an editor's folder again: neither is counted, named in the selection, nor deleted.
TEST(NodeModulesLists, HiddenFoldersAreNotCountedOrCleaned)
{
    ViewModelHarness harness;
    const std::string root = harness.tree.path("work");
    GlobalPackageFolders::Inputs inputs;
    inputs.home = root;
    // The global package folders are built with the scan root as home; the test expects
    // .config/yarn/global below that root to be hidden as tooling once the switch is on.
    harness.globalPackages = std::make_shared<const GlobalPackageFolders>(inputs);
    // tiny is the only folder under 1 MiB; the other four add up to 5 + 2 + 3 + 4 = 14 MiB.
    const std::vector<Folder> folders { { "web", 5 * MiB, std::nullopt },
        { "api", 2 * MiB, std::nullopt }, { ".config/yarn/global", 3 * MiB, std::nullopt },
        { ".vscode/extensions/ext", 4 * MiB, std::nullopt }, { "tiny", MiB - 1, std::nullopt } };
    scanFolders(harness, [&] {
        harness.scans->nodeModules = [&](const ScanScope &, const CancellationToken &,
                                         const NodeModulesScanner::FindCallback &onItem,
                                         const NodeModulesScanner::ProgressCallback &) {
            for (const Folder &folder : folders) {
                const std::string project = root + "/" + folder.project;
                onItem({ lastComponent(folder.project), project, project + "/node_modules",
                    folder.size, folder.lastModified });
            }
        };
    });
    ScannerViewModel &vm = harness.viewModel();
    // With tooling shown, every folder but tiny is visible: hide-small keeps its setting and tiny
    // is below 1 MiB.
    vm.setNmHideTooling(false);
    for (const auto &item : vm.visibleNodeModulesItems())
        item->setSelected(true);
    // Four, not five: tiny was never visible, so the loop never selected it.
    EXPECT_EQ(vm.selectedNodeModulesItems().size(), 4);
    EXPECT_EQ(vm.selectedNodeModulesSize(), 14 * MiB);

    // Hiding tooling again removes the yarn and .vscode folders from the visible list while their
    // selection flags stay set.
    vm.setNmHideTooling(true);
    std::vector<std::string> selected;
    for (const auto &item : vm.selectedNodeModulesItems())
        selected.push_back(item->projectName());
    EXPECT_EQ(selected, (std::vector<std::string> { "web", "api" }));
    // Only web and api count now: 5 + 2 = 7 MiB, against the 14 MiB before.
    EXPECT_EQ(vm.selectedNodeModulesSize(), 7 * MiB);
    EXPECT_EQ(vm.visibleNodeModulesItems().size(), 2);

    // Cleaning runs on the executor and reports through posted events, so both are drained before
    // checking what the fake cleaner deleted.
    vm.cleanSelectedNodeModules();
    harness.executor.runAll();
    deliverPosted();
    // Only the visible selected folders' node_modules are deleted, in list order.
    EXPECT_EQ(harness.cleaner->deleted,
        (std::vector<std::string> { root + "/web/node_modules", root + "/api/node_modules" }));
}

// A node_modules folder cleaned in its own section leaves the project section at once: a project
// folder inside it goes, a project folder holding it keeps the rest of its size.
TEST(FolderLists, AFolderOneSectionCleansLeavesTheOther)
{
    ViewModelHarness harness;
    const std::string root = harness.tree.path("work");
    // The sections overlap: web/build holds a node_modules folder and is also web's 10 MiB garbage
    // folder, while lib/node_modules is itself a project whose .cache is garbage.
    scanFolders(harness, [&] {
        harness.scans->nodeModules = [&](const ScanScope &, const CancellationToken &,
                                         const NodeModulesScanner::FindCallback &onItem,
                                         const NodeModulesScanner::ProgressCallback &) {
            onItem({ "build", root + "/web/build", root + "/web/build/node_modules", 4 * MiB,
                std::nullopt });
            onItem({ "lib", root + "/lib", root + "/lib/node_modules", 3 * MiB, std::nullopt });
        };
        harness.scans->projects = [&](const ScanScope &, const CancellationToken &,
                                      const ProjectScanner::FindCallback &onItem,
                                      const ProjectScanner::ProgressCallback &) {
            onItem({ "web", root + "/web", "build", root + "/web/build", 10 * MiB, std::nullopt });
            onItem({ "node_modules", root + "/lib/node_modules", ".cache",
                root + "/lib/node_modules/.cache", 2 * MiB, std::nullopt });
            onItem({ "lib", root + "/lib", "dist", root + "/lib/dist", 5 * MiB, std::nullopt });
        };
    });
    ScannerViewModel &vm = harness.viewModel();
    for (const auto &item : vm.nodeModulesItems())
        item->setSelected(true);
    vm.cleanSelectedNodeModules();
    harness.executor.runAll();
    deliverPosted();
    // The clean must have finished before the project list is read; ASSERT stops the test here if
    // it has not.
    ASSERT_TRUE(vm.nmState().isComplete());

    std::vector<std::pair<std::string, std::int64_t>> projects;
    for (const auto &item : vm.projectGarbageItems())
        projects.emplace_back(item->folderPath().substr(root.size() + 1), item->size());
    // web/build drops to 10 - 4 = 6 MiB because its node_modules was deleted;
    // lib/node_modules/.cache is gone because it lay inside a deleted folder; lib/dist, outside
    // both, keeps its 5 MiB.
    EXPECT_EQ(projects,
        (std::vector<std::pair<std::string, std::int64_t>> {
            { "web/build", 6 * MiB }, { "lib/dist", 5 * MiB } }));
    EXPECT_EQ(vm.nodeModulesItems().size(), 2) << "listed until the completion is dismissed";
}

TEST(ToolingPath, MatchesWholeComponentsOnly)
{
    // Each listed name matches as a middle component of a home path.
    for (const std::string &name : ScannerViewModel::toolingDirectoryNames())
        EXPECT_TRUE(ScannerViewModel::isToolingPath("/home/me/" + name + "/x")) << name;
    // The list's length is pinned, so adding or removing a name means updating this count.
    EXPECT_EQ(ScannerViewModel::toolingDirectoryNames().size(), 18u);
    // Repeated and trailing slashes do not hide a component, and a bare relative name with no
    // slash still matches.
    EXPECT_TRUE(ScannerViewModel::isToolingPath("//.idea//"));
    EXPECT_TRUE(ScannerViewModel::isToolingPath(".zed"));
    // Matching is exact and case-sensitive: .Idea, .idea2 and x.vs are not tooling names, and "/"
    // has no component at all.
    EXPECT_FALSE(ScannerViewModel::isToolingPath("/home/.Idea/x"));
    EXPECT_FALSE(ScannerViewModel::isToolingPath("/home/.idea2/x"));
    EXPECT_FALSE(ScannerViewModel::isToolingPath("/home/x.vs"));
    EXPECT_FALSE(ScannerViewModel::isToolingPath("/"));
    // A name matches at any depth, including as the last component; .ideas and a.idea, which only
    // contain a name's text, do not.
    EXPECT_TRUE(ScannerViewModel::isToolingPath("/home/.config/.vscode/x"));
    EXPECT_TRUE(ScannerViewModel::isToolingPath("/home/me/.bun"));
    EXPECT_TRUE(ScannerViewModel::isToolingPath("/.vs"));
    EXPECT_FALSE(ScannerViewModel::isToolingPath("/home/.cache/a.idea/.ideas"));
    EXPECT_FALSE(ScannerViewModel::isToolingPath(".zedx/.bunx"));
    // The Linux editors' folders, one a prefix of another's name.
    EXPECT_TRUE(ScannerViewModel::isToolingPath("/home/me/.vscode-server/bin/1f2e/x"));
    EXPECT_TRUE(ScannerViewModel::isToolingPath("/home/me/.emacs.d/copilot"));
    // .vscode-serverx only extends a listed name, so whole-component matching rejects it.
    EXPECT_FALSE(ScannerViewModel::isToolingPath("/home/me/.vscode-serverx/x"));
    EXPECT_FALSE(ScannerViewModel::isToolingPath("/home/me/.vimrc.d/x"));
}

TEST(ProjectLists, VisibleAndTopTenHideSmall)
{
    ViewModelHarness harness;
    const std::string root = harness.tree.path("work");
    // Twelve folders: sizes 1..12 MiB less one byte for the odd ones, in scrambled order.
    const std::vector<int> order { 7, 2, 11, 5, 1, 12, 9, 4, 10, 3, 8, 6 };
    scanFolders(harness, [&] {
        harness.scans->projects = [&](const ScanScope &, const CancellationToken &,
                                      const ProjectScanner::FindCallback &onItem,
                                      const ProjectScanner::ProgressCallback &) {
            for (int n : order) {
                const std::string project = root + "/p" + std::to_string(n);
                // Only p1 is under 1 MiB (MiB - 1 bytes); every other pN is exactly N MiB,
                // reported in the scrambled order above.
                onItem({ "p" + std::to_string(n), project, "dist", project + "/dist",
                    n == 1 ? MiB - 1 : n * MiB, std::nullopt });
            }
        };
    });
    ScannerViewModel &vm = harness.viewModel();
    std::vector<std::string> top;
    for (const auto &item : vm.topProjectGarbageItems())
        top.push_back(item->projectName());
    // The top list is sorted by size, largest first, and holds ten of the eleven visible folders:
    // p12 down to p3, leaving out p2 by rank and p1 because hide-small hides it.
    EXPECT_EQ(top,
        (std::vector<std::string> {
            "p12", "p11", "p10", "p9", "p8", "p7", "p6", "p5", "p4", "p3" }));
    // Hide-small is on by default, so p1 is missing; turning it off brings the count to 12.
    EXPECT_EQ(vm.visibleProjectGarbageItems().size(), 11);
    vm.setProjHideSmall(false);
    EXPECT_EQ(vm.visibleProjectGarbageItems().size(), 12);
}

// A folder "Hide < 1 MB" hides is neither among the offenders, nor counted as selected, nor
// cleaned, though it stays selected for when the switch shows it again.
TEST(ProjectLists, HiddenFoldersAreNotOfferedCountedOrCleaned)
{
    ViewModelHarness harness;
    const std::string root = harness.tree.path("work");
    scanFolders(harness, [&] {
        harness.scans->projects = [&](const ScanScope &, const CancellationToken &,
                                      const ProjectScanner::FindCallback &onItem,
                                      const ProjectScanner::ProgressCallback &) {
            onItem({ "big", root + "/big", "dist", root + "/big/dist", 3 * MiB, std::nullopt });
            onItem({ "tiny", root + "/tiny", "dist", root + "/tiny/dist", MiB - 1, std::nullopt });
        };
    });
    ScannerViewModel &vm = harness.viewModel();
    for (const auto &item : vm.projectGarbageItems())
        item->setSelected(true);
    // Hide-small starts on, so tiny (MiB - 1) is hidden although selected.
    ASSERT_TRUE(vm.projHideSmall());
    std::vector<std::string> top;
    for (const auto &item : vm.topProjectGarbageItems())
        top.push_back(item->projectName());
    EXPECT_EQ(top, std::vector<std::string> { "big" });
    EXPECT_EQ(vm.selectedProjectGarbageItems().size(), 1);
    // Only big counts: 3 MiB.
    EXPECT_EQ(vm.selectedProjectGarbageSize(), 3 * MiB);

    vm.setProjHideSmall(false);
    EXPECT_EQ(vm.topProjectGarbageItems().size(), 2);
    // With tiny shown again, its still-set selection counts: 3 MiB + (MiB - 1) = 4 MiB - 1.
    EXPECT_EQ(vm.selectedProjectGarbageSize(), 4 * MiB - 1);

    // The switch is turned back on before cleaning, so only big/dist is deleted though tiny stays
    // selected.
    vm.setProjHideSmall(true);
    vm.cleanSelectedProjectGarbage();
    harness.executor.runAll();
    deliverPosted();
    EXPECT_EQ(harness.cleaner->deleted, std::vector<std::string> { root + "/big/dist" });
}

} // namespace
