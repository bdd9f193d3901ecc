#include "engines/DeletionRules.h"
#include "engines/CleanerService.h"
#include "engines/NodeModulesScanner.h"
#include "engines/ProjectCleaning.h"
#include "engines/ProjectScanner.h"
#include "engines/ScanRecorder.h"
#include "support/GitCommand.h"
#include "support/LogCapture.h"
#include "support/SpawnedTool.h"
#include "support/TempTree.h"

#include <QStandardPaths>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

// The rules the scans offer by and the cleaner deletes by, on trees laid out as the tools lay
// them out: what a tool installed or keeps in its cache is never a project's garbage.

namespace {

void put(TempTree &tree, const std::string &folder)
{
    tree.fileOfSize(folder + "/f.bin", 5000);
}

bool exists(const std::string &path)
{
    struct stat info
    {
    };
    return ::lstat(path.c_str(), &info) == 0;
}

struct Offers
{
    std::map<std::string, bool> nodeModules; // relative path -> said to be a global install
    std::set<std::string> projectFolders; // relative paths
};

// Both scans over the home, with one set of rules each, as the window runs them. `globals`
// null: the rules read them as the window does by default.
Offers scanHome(const TempTree &tree, const std::shared_ptr<const GlobalPackageFolders> &globals)
{
    const std::vector<std::string> roots { tree.path("home") };
    const std::size_t prefix = tree.root().size() + 1;
    CancellationToken token;
    Offers offers;
    ScanRecorder<NodeModulesFind> nodeModules;
    NodeModulesScanner::scanNodeModules(roots, {},
        DeletionRules(tree.path("home"), XdgEnvironment {}, roots, globals), token,
        nodeModules.onItem(), nodeModules.onProgress(), 2);
    nodeModules.returned = true;
    for (const NodeModulesFind &find : nodeModules.finds)
        offers.nodeModules[find.nodeModulesPath.substr(prefix)] = find.isGlobalInstall;
    ScanRecorder<ProjectGarbageFind> projects;
    ProjectScanner::scanProjects(roots, {},
        DeletionRules(tree.path("home"), XdgEnvironment {}, roots, globals), token,
        projects.onItem(), projects.onProgress(), 2);
    projects.returned = true;
    for (const ProjectGarbageFind &find : projects.finds)
        offers.projectFolders.insert(find.folderPath.substr(prefix));
    return offers;
}

CleanerEnvironment cleanerFor(
    const TempTree &tree, const std::shared_ptr<const GlobalPackageFolders> &globals)
{
    CleanerEnvironment environment;
    environment.home = tree.path("home");
    environment.scanRoots = { tree.path("home") };
    environment.globalPackages = globals;
    return environment;
}

std::shared_ptr<const GlobalPackageFolders> noGlobalFolders(const TempTree &tree)
{
    GlobalPackageFolders::Inputs inputs;
    inputs.home = tree.path("home");
    return std::make_shared<const GlobalPackageFolders>(inputs);
}

std::string nodeModulesCleaning(
    const TempTree &tree, const std::string &relative, const CleanerEnvironment &environment)
{
    const std::string folder = tree.path(relative);
    LogCapture log("Cleaner");
    const CleanOutcome outcome
        = CleanerService::deleteNodeModules({ "p", folder, 5000 }, {}, environment);
    const std::vector<std::string> errors = log.errors();
    if (outcome.isGone())
        return {};
    EXPECT_TRUE(exists(folder)) << relative;
    return errors.empty() ? "kept without a word" : errors.front();
}

// The commands npm links into <prefix>/bin and the packages it puts in <prefix>/lib/node_modules.
void npmPrefixByHand(TempTree &t, const std::string &prefix)
{
    t.file(prefix + "/lib/node_modules/semver/package.json", R"({"name":"semver"})");
    put(t, prefix + "/lib/node_modules/semver/bin");
    t.symlink("../lib/node_modules/semver/bin/semver.js", prefix + "/bin/semver");
}

// Projects that merely look like a prefix, and one ordinary project.
void projectsBeside(TempTree &t)
{
    // A project with lib/ and bin/ folders of its own: its package.json says so.
    t.file("home/tool/package.json", "{}");
    t.file("home/tool/lib/Makefile", "all:\n");
    put(t, "home/tool/lib/node_modules/x");
    put(t, "home/tool/bin");
    // A package in lib/ of a project.
    t.file("home/mono/lib/package.json", "{}");
    put(t, "home/mono/lib/node_modules/y");
    put(t, "home/mono/bin");
    t.file("home/web/package.json", "{}");
    put(t, "home/web/node_modules/react");
}

// An npm prefix in a conda environment, as `npm i -g --prefix ~/miniforge3/envs/web` makes it;
// its lib/ holds a build file too, so that the project scan looks at it.
void expectPrefixIsAToolsInstall(TempTree &tree, const std::string &prefix)
{
    tree.file(prefix + "/lib/Makefile", "all:\n");
    projectsBeside(tree);
    const auto globals = noGlobalFolders(tree);
    const std::string installed = prefix + "/lib/node_modules";

    const Offers offers = scanHome(tree, globals);

    EXPECT_EQ(offers.nodeModules,
        (std::map<std::string, bool> { { installed, true }, { "home/tool/lib/node_modules", false },
            { "home/mono/lib/node_modules", false }, { "home/web/node_modules", false } }));
    EXPECT_EQ(offers.projectFolders,
        (std::set<std::string> {
            "home/tool/lib/node_modules", "home/mono/lib/node_modules", "home/web/node_modules" }));
    const CleanerEnvironment environment = cleanerFor(tree, globals);
    EXPECT_EQ(projectCleaning(tree, installed, environment),
        "Blocked deletion — a tool's global install: " + tree.path(installed));
    EXPECT_EQ(projectCleaning(tree, "home/tool/lib/node_modules", environment), "");
}

// This process's environment with `changes` set over it, "NAME=value" each.
std::vector<std::string> environmentWith(const std::map<std::string, std::string> &changes)
{
    std::vector<std::string> variables;
    for (char **entry = environ; *entry; ++entry) {
        const std::string variable = *entry;
        if (!changes.contains(variable.substr(0, variable.find('='))))
            variables.push_back(variable);
    }
    for (const auto &[name, value] : changes)
        variables.push_back(name + "=" + value);
    return variables;
}

std::string npmProgram()
{
    return QStandardPaths::findExecutable(QStringLiteral("npm")).toStdString();
}

} // namespace

// npm lays out every prefix alike, wherever it is: one in a conda environment was offered with
// no mark, and its deletion broke the environment's commands.
TEST(NpmPrefix, LaidOutByHandIsAToolsInstall)
{
    TempTree tree;
    npmPrefixByHand(tree, "home/miniforge3/envs/web");
    expectPrefixIsAToolsInstall(tree, "home/miniforge3/envs/web");
}

TEST(NpmPrefix, MadeByNpmIsAToolsInstall)
{
    const std::string npm = npmProgram();
    if (npm.empty())
        GTEST_SKIP() << "npm is not installed";
    TempTree tree;
    const std::string prefix = "home/miniforge3/envs/web";
    // Nothing of the user's npm setup: a cache of its own and empty configuration files.
    tree.file("npmrc-user");
    tree.file("npmrc-global");
    const std::vector<std::string> variables = environmentWith({
        { "npm_config_cache", tree.path("cache") },
        { "npm_config_userconfig", tree.path("npmrc-user") },
        { "npm_config_globalconfig", tree.path("npmrc-global") },
    });
    const auto runNpm = [&](const std::vector<std::string> &arguments) {
        return SpawnedTool::run(npm, arguments, variables, tree.root());
    };
    const SpawnedTool::Result ping = runNpm({ "ping" });
    if (!ping.ok)
        GTEST_SKIP() << "the npm registry cannot be reached:\n" << ping.output;
    const SpawnedTool::Result install = runNpm({ "install", "--global", "--prefix",
        tree.path(prefix), "--no-audit", "--no-fund", "--no-update-notifier", "semver@7.6.3" });
    ASSERT_TRUE(install.ok) << install.output;
    ASSERT_TRUE(exists(tree.path(prefix + "/bin/semver")));

    expectPrefixIsAToolsInstall(tree, prefix);
}

namespace {

// A module as `go install example.com/tool@v1.0.0` leaves it in Go's module cache: files
// read-only, a package named build, a package.json and a web/node_modules of its own.
void goModule(TempTree &t, const std::string &cache)
{
    const std::string module = cache + "/example.com/tool@v1.0.0";
    t.file(module + "/go.mod", "module example.com/tool\n");
    t.file(module + "/package.json", "{}");
    t.file(module + "/build/build.go", "package build\n");
    put(t, module + "/web/node_modules/x");
    t.file(module + "/web/package.json", "{}");
    t.file(cache + "/cache/download/example.com/tool/@v/v1.0.0.zip", "zip");
}

} // namespace

// Go's module cache, wherever its variables put it, and the caches section's other locations are
// another tool's: a cleaned module made `go build` and `go mod verify` fail.
TEST(ToolCaches, AreNeitherEnteredNorCleaned)
{
    TempTree tree;
    goModule(tree, "home/go/pkg/mod"); // the default
    goModule(tree, "home/work/gomod"); // GOMODCACHE
    goModule(tree, "home/gopath/pkg/mod"); // the first folder of GOPATH
    put(tree, "home/.vscode/extensions/ms-tool/node_modules/x"); // a catalogue location
    tree.file("home/.vscode/extensions/ms-tool/package.json", "{}");
    tree.file("home/web/package.json", "{}");
    put(tree, "home/web/node_modules/react");
    put(tree, "home/web/build");
    GlobalPackageFolders::Inputs inputs;
    inputs.home = tree.path("home");
    inputs.environment["GOMODCACHE"] = tree.path("home/work/gomod");
    inputs.environment["GOPATH"] = tree.path("home/gopath") + ":" + tree.path("home/gopath2");
    const auto globals = std::make_shared<const GlobalPackageFolders>(inputs);

    const Offers offers = scanHome(tree, globals);

    EXPECT_EQ(
        offers.nodeModules, (std::map<std::string, bool> { { "home/web/node_modules", false } }));
    EXPECT_EQ(offers.projectFolders,
        (std::set<std::string> { "home/web/node_modules", "home/web/build" }));
    const CleanerEnvironment environment = cleanerFor(tree, globals);
    for (const std::string cache :
        { "home/go/pkg/mod", "home/work/gomod", "home/gopath/pkg/mod" }) {
        const std::string module = cache + "/example.com/tool@v1.0.0";
        EXPECT_EQ(projectCleaning(tree, module + "/build", environment),
            "Blocked deletion — lies in another tool's cache: " + tree.path(module + "/build"));
        EXPECT_EQ(nodeModulesCleaning(tree, module + "/web/node_modules", environment),
            "Blocked deletion — lies in another tool's cache: "
                + tree.path(module + "/web/node_modules"));
    }
    EXPECT_EQ(
        nodeModulesCleaning(tree, "home/.vscode/extensions/ms-tool/node_modules", environment),
        "Blocked deletion — lies in another tool's cache: "
            + tree.path("home/.vscode/extensions/ms-tool/node_modules"));
    EXPECT_EQ(projectCleaning(tree, "home/web/build", environment), "");
}

namespace {

// Runs `program` in `folder` with `variables`; false, failing the test, when it failed.
bool runIn(const std::string &folder, const std::string &program,
    const std::vector<std::string> &arguments, const std::vector<std::string> &variables)
{
    const SpawnedTool::Result result = SpawnedTool::run(program, arguments, variables, folder);
    if (!result.ok)
        ADD_FAILURE() << program << " failed:\n" << result.output;
    return result.ok;
}

} // namespace

// The same module put in the module cache by the real `go install`, from a proxy in a folder.
TEST(ToolCaches, ModuleInstalledByGoIsNeitherEnteredNorCleaned)
{
    const std::string go = QStandardPaths::findExecutable(QStringLiteral("go")).toStdString();
    const std::string zip = QStandardPaths::findExecutable(QStringLiteral("zip")).toStdString();
    if (go.empty() || zip.empty())
        GTEST_SKIP() << "needs go and zip, to install a module from a proxy in a folder";
    TempTree tree;
    // The module of the fixture above, with a command to install.
    const std::string source = "source/example.com/tool@v1.0.0";
    tree.file(source + "/go.mod", "module example.com/tool\n\ngo 1.19\n");
    tree.file(source + "/main.go",
        "package main\n\nimport \"example.com/tool/build\"\n\nfunc main() { build.Run() }\n");
    tree.file(source + "/build/build.go", "package build\n\nfunc Run() {}\n");
    tree.file(source + "/package.json", "{}");
    tree.file(source + "/web/package.json", "{}");
    put(tree, source + "/web/node_modules/x");
    const std::string versions = "proxy/example.com/tool/@v/";
    tree.file(versions + "list", "v1.0.0\n");
    tree.file(versions + "v1.0.0.info", R"({"Version":"v1.0.0","Time":"2024-01-01T00:00:00Z"})");
    tree.file(versions + "v1.0.0.mod", "module example.com/tool\n\ngo 1.19\n");
    const std::vector<std::string> variables { "PATH=/usr/local/bin:/usr/bin:/bin",
        "HOME=" + tree.path("home"), "GOPATH=" + tree.path("home/go"),
        "GOCACHE=" + tree.path("go-build"), "GOPROXY=file://" + tree.path("proxy"), "GOSUMDB=off",
        "GOTOOLCHAIN=local",
        // Writable, so that the tree can be removed afterwards.
        "GOFLAGS=-modcacherw" };
    ASSERT_TRUE(runIn(tree.path("source"), zip,
        { "-qrD", tree.path(versions + "v1.0.0.zip"), "example.com" }, variables));
    ASSERT_TRUE(runIn(tree.root(), go, { "install", "example.com/tool@v1.0.0" }, variables));
    const std::string module = "home/go/pkg/mod/example.com/tool@v1.0.0";
    ASSERT_TRUE(exists(tree.path(module + "/web/node_modules/x/f.bin")));
    ASSERT_TRUE(exists(tree.path("home/go/bin/tool")));
    tree.file("home/web/package.json", "{}");
    put(tree, "home/web/node_modules/react");
    put(tree, "home/web/build");
    const auto globals = noGlobalFolders(tree);

    const Offers offers = scanHome(tree, globals);

    EXPECT_EQ(
        offers.nodeModules, (std::map<std::string, bool> { { "home/web/node_modules", false } }));
    EXPECT_EQ(offers.projectFolders,
        (std::set<std::string> { "home/web/node_modules", "home/web/build" }));
    const CleanerEnvironment environment = cleanerFor(tree, globals);
    EXPECT_EQ(projectCleaning(tree, module + "/build", environment),
        "Blocked deletion — lies in another tool's cache: " + tree.path(module + "/build"));
    EXPECT_EQ(nodeModulesCleaning(tree, module + "/web/node_modules", environment),
        "Blocked deletion — lies in another tool's cache: "
            + tree.path(module + "/web/node_modules"));
}

namespace {

// A repository made by git whose node_modules folders are ignored.
void repositoryWithDependencies(TempTree &tree, int count)
{
    tree.file("repo/package.json", "{}");
    tree.file("repo/.gitignore", "node_modules/\n");
    tree.file("repo/src/index.js", "x");
    GitCommand::commitRepository(tree.path("repo"), { "." });
    for (int i = 0; i < count; ++i)
        put(tree, "repo/packages/p" + std::to_string(i) + "/node_modules/dep");
}

std::string dependencies(int i)
{
    return "repo/packages/p" + std::to_string(i) + "/node_modules";
}

} // namespace

// A cleaning run reads each repository once, when its first folder is checked: the index is not
// read again for every folder (a large one took seconds each time), so a change to it during the
// run is not seen by the run.
TEST(FolderCleaning, ReadsEachRepositoryOncePerRun)
{
    TempTree tree;
    repositoryWithDependencies(tree, 3);
    ASSERT_FALSE(::testing::Test::HasFailure());
    CleanerEnvironment environment;
    environment.home = tree.path("home");
    CleanerService::FolderCleaning run(environment, {});
    const auto clean = [&](int i, CleanerService::FolderCleaning *in) {
        return CleanerService::deleteNodeModules(
            { "p", tree.path(dependencies(i)), 5000 }, {}, environment, in);
    };

    EXPECT_TRUE(clean(0, &run).isGone());
    tree.remove("repo/.git/index");
    tree.file("repo/.git/index", "not an index");
    EXPECT_TRUE(clean(1, &run).isGone());
    // A run of its own reads the index as it is now.
    EXPECT_EQ(clean(2, nullptr).status, CleanOutcome::Status::RefusedByRule);
    EXPECT_TRUE(exists(tree.path(dependencies(2))));
}

namespace {

// Installs where the tools put them by default or where the home's ~/.npmrc says, each looking
// like a project with a node_modules of its own.
void toolsInstallsInTheHome(TempTree &t)
{
    t.file("home/.npmrc", "prefix=~/.npm-packages\n");
    t.file("home/.npm-packages/lib/Makefile", "all:\n");
    put(t, "home/.npm-packages/lib/node_modules/semver");
    t.file("home/.config/yarn/global/package.json", R"({"dependencies":{"serve":"^14.2.1"}})");
    put(t, "home/.config/yarn/global/node_modules/serve");
    const std::string fnm = "home/.local/share/fnm/node-versions/v20.11.0/installation";
    t.file(fnm + "/lib/Makefile", "all:\n");
    put(t, fnm + "/lib/node_modules/npm");
    t.file("home/web/package.json", "{}");
    put(t, "home/web/node_modules/react");
}

} // namespace

// The scans and the cleaner made with no list of global folders, as the window makes them, read
// the same list: whatever the scan keeps back as a tool's install, the cleaner refuses, alone or
// in a run. (A cleaner that fell back to an empty list deleted them.)
TEST(DefaultRules, TheCleanerRefusesWhatTheScanKeepsBack)
{
    TempTree tree;
    toolsInstallsInTheHome(tree);
    const std::vector<std::string> installs { "home/.npm-packages/lib/node_modules",
        "home/.config/yarn/global/node_modules",
        "home/.local/share/fnm/node-versions/v20.11.0/installation/lib/node_modules" };
    // The fixture is what a scan without these rules offers, but for the installs in the XDG
    // config and data folders, which are kept back in any case as tools' own installs.
    const Offers unguarded
        = scanHome(tree, std::make_shared<const GlobalPackageFolders>(GlobalPackageFolders {}));
    EXPECT_TRUE(unguarded.projectFolders.contains(installs[0]));
    for (std::size_t i = 1; i < installs.size(); ++i)
        EXPECT_FALSE(unguarded.projectFolders.contains(installs[i])) << installs[i];

    const Offers offers = scanHome(tree, nullptr);

    EXPECT_EQ(offers.projectFolders, std::set<std::string> { "home/web/node_modules" });
    for (const std::string &install : installs)
        EXPECT_TRUE(offers.nodeModules.at(install)) << "not marked: " << install;
    CleanerEnvironment environment;
    environment.home = tree.path("home");
    environment.scanRoots = { tree.path("home") };
    CleanerService::FolderCleaning run(environment, environment.scanRoots);
    for (const std::string &install : installs) {
        EXPECT_EQ(projectCleaning(tree, install, environment),
            "Blocked deletion — a tool's global install: " + tree.path(install));
        LogCapture log("Cleaner");
        const CleanOutcome inRun = CleanerService::deleteProjectGarbage(
            { "p", "node_modules", tree.path(install), 5000 }, {}, environment, &run);
        EXPECT_EQ(inRun.status, CleanOutcome::Status::RefusedByRule) << install;
    }
    EXPECT_EQ(projectCleaning(tree, "home/web/node_modules", environment), "");
}
