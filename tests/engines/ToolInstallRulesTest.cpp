#include "engines/CleanerService.h"
#include "engines/DeletionRules.h"
#include "engines/NodeModulesScanner.h"
#include "engines/ProjectCleaning.h"
#include "engines/ProjectScanner.h"
#include "engines/ScanRecorder.h"
#include "support/LogCapture.h"
#include "support/TempTree.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <map>
#include <set>
#include <string>
#include <vector>

// Editors and tools install with npm into the user's application data and settings and into their
// own folders in the home: a language server, a plugin's app, an editor server's extensions. Such
// a project is the tool's: the node_modules section lists it marked, the project section never,
// and the cleaner refuses its folders as project garbage.

namespace {

struct InstallCase
{
    const char *name;
    const char *project; // relative to the tree: package.json, node_modules and dist
    void (*extra)(TempTree &); // links and folders the tool adds beside it
    const char *dataHome = ""; // XDG_DATA_HOME relative to the tree; "" unset
    const char *configHome = ""; // XDG_CONFIG_HOME likewise
};

void nothing(TempTree &) { }

void projectAt(TempTree &tree, const std::string &project)
{
    tree.file(project + "/package.json", "{}");
    tree.fileOfSize(project + "/node_modules/x/index.js", 5000);
    tree.fileOfSize(project + "/dist/index.js", 5000);
}

// Ordinary projects whose paths merely resemble the places: a place is a folder, not a prefix.
const std::vector<std::string> &lookalikes()
{
    static const std::vector<std::string> projects { "home/web", "home/.config-old/app",
        "home/.vim-plugins/app", "home/.local/shared/app", "home/code/.local/share/app" };
    return projects;
}

std::string pathOr(const TempTree &tree, const char *relative)
{
    return *relative ? tree.path(relative) : std::string();
}

struct Offers
{
    std::map<std::string, bool> nodeModules; // relative path -> said to be a tool's install
    std::set<std::string> projectFolders; // relative paths
};

Offers scanHome(const TempTree &tree, const XdgEnvironment &xdg)
{
    const std::vector<std::string> roots { tree.path("home") };
    const std::size_t prefix = tree.root().size() + 1;
    CancellationToken token;
    Offers offers;
    ScanRecorder<NodeModulesFind> nodeModules;
    NodeModulesScanner::scanNodeModules(roots, {}, DeletionRules(tree.path("home"), xdg, roots),
        token, nodeModules.onItem(), nodeModules.onProgress(), 2);
    nodeModules.returned = true;
    for (const NodeModulesFind &find : nodeModules.finds) {
        EXPECT_FALSE(find.isGlobalInstall) << find.nodeModulesPath;
        offers.nodeModules[find.nodeModulesPath.substr(prefix)] = find.isToolInstall;
    }
    ScanRecorder<ProjectGarbageFind> projects;
    ProjectScanner::scanProjects(roots, {}, DeletionRules(tree.path("home"), xdg, roots), token,
        projects.onItem(), projects.onProgress(), 2);
    projects.returned = true;
    for (const ProjectGarbageFind &find : projects.finds)
        offers.projectFolders.insert(find.folderPath.substr(prefix));
    return offers;
}

class ToolInstalls : public ::testing::TestWithParam<InstallCase>
{
};

} // namespace

TEST_P(ToolInstalls, AreMarkedInNodeModulesAndNeverProjectGarbage)
{
    const InstallCase &c = GetParam();
    TempTree tree;
    tree.dir("home");
    projectAt(tree, c.project);
    c.extra(tree);
    for (const std::string &project : lookalikes())
        projectAt(tree, project);
    XdgEnvironment xdg;
    xdg.dataHome = pathOr(tree, c.dataHome);
    xdg.configHome = pathOr(tree, c.configHome);
    const std::string project = c.project;

    const Offers offers = scanHome(tree, xdg);

    std::map<std::string, bool> nodeModules { { project + "/node_modules", true } };
    std::set<std::string> projectFolders;
    for (const std::string &lookalike : lookalikes()) {
        nodeModules[lookalike + "/node_modules"] = false;
        projectFolders.insert(lookalike + "/node_modules");
        projectFolders.insert(lookalike + "/dist");
    }
    EXPECT_EQ(offers.nodeModules, nodeModules);
    EXPECT_EQ(offers.projectFolders, projectFolders);

    CleanerEnvironment environment;
    environment.home = tree.path("home");
    environment.xdg = xdg;
    environment.scanRoots = { tree.path("home") };
    for (const std::string &folder : { project + "/dist", project + "/node_modules" }) {
        EXPECT_EQ(projectCleaning(tree, folder, environment),
            "Blocked deletion — an editor's or tool's own install: " + tree.path(folder));
    }
    EXPECT_EQ(projectCleaning(tree, "home/web/dist", environment), "");
}

INSTANTIATE_TEST_SUITE_P(Layouts, ToolInstalls,
    ::testing::Values(
        // A language server of neovim's package manager, its command linked into mason/bin.
        InstallCase { "MasonPackage",
            "home/.local/share/nvim/mason/packages/typescript-language-server",
            [](TempTree &t) {
                t.symlink("../packages/typescript-language-server/node_modules/.bin/tsls",
                    "home/.local/share/nvim/mason/bin/tsls");
            } },
        InstallCase {
            "PluginBuiltWithNpm", "home/.local/share/nvim/lazy/preview.nvim/app", nothing },
        InstallCase { "CocExtensions", "home/.config/coc/extensions", nothing },
        InstallCase { "StateFolder", "home/.local/state/tool/runtime", nothing },
        InstallCase { "EditorServerExtension",
            "home/.vscode-server/extensions/publisher.name-1.0.0", nothing },
        InstallCase { "EditorServerBuild", "home/.vscode-server/bin/0f1e2d3c", nothing },
        InstallCase { "OtherEditorServer", "home/.windsurf-server/extensions/x-1.0.0", nothing },
        InstallCase { "EditorFolder", "home/.emacs.d/copilot", nothing },
        // XDG_DATA_HOME elsewhere: the tools install there; the default stays the tools' too.
        InstallCase {
            "DataHomeSet", "home/appdata/nvim/mason/packages/x", nothing, "home/appdata" },
        InstallCase { "DefaultBesideDataHomeSet", "home/.local/share/nvim/lazy/p/app", nothing,
            "home/appdata" },
        // XDG_CONFIG_HOME at the home itself counts for nothing: the default applies.
        InstallCase { "ConfigHomeAtTheHome", "home/.config/coc/extensions", nothing, "", "home" },
        // ~/.config a link to a folder the walk reaches by its own name.
        InstallCase { "ConfigFolderBehindALink", "home/dotfiles/config/coc/extensions",
            [](TempTree &t) { t.symlink("dotfiles/config", "home/.config"); } }),
    [](const auto &info) { return std::string(info.param.name); });

// A granted folder reached through a link into such a place: the walks spell every path through
// the link, and the rules know where it leads.
TEST(ToolInstalls, AGrantedLinkIntoAPlaceLeadsToATool)
{
    TempTree tree;
    projectAt(tree, "home/.local/share/nvim/lazy/p/app");
    tree.symlink("home/.local/share", "grant");
    const std::vector<std::string> roots { tree.path("grant/nvim") };
    CancellationToken token;
    ScanRecorder<NodeModulesFind> nodeModules;
    NodeModulesScanner::scanNodeModules(roots, {},
        DeletionRules(tree.path("home"), XdgEnvironment {}, roots), token, nodeModules.onItem(),
        nodeModules.onProgress(), 2);
    nodeModules.returned = true;
    ASSERT_EQ(nodeModules.finds.size(), 1u);
    EXPECT_EQ(
        nodeModules.finds.front().nodeModulesPath, tree.path("grant/nvim/lazy/p/app/node_modules"));
    EXPECT_TRUE(nodeModules.finds.front().isToolInstall);
    ScanRecorder<ProjectGarbageFind> projects;
    ProjectScanner::scanProjects(roots, {},
        DeletionRules(tree.path("home"), XdgEnvironment {}, roots), token, projects.onItem(),
        projects.onProgress(), 2);
    projects.returned = true;
    EXPECT_TRUE(projects.finds.empty());

    CleanerEnvironment environment;
    environment.home = tree.path("home");
    environment.scanRoots = roots;
    EXPECT_EQ(projectCleaning(tree, "grant/nvim/lazy/p/app/dist", environment),
        "Blocked deletion — an editor's or tool's own install: "
            + tree.path("grant/nvim/lazy/p/app/dist"));
}
