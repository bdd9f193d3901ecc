/*
 * Checks that the project scan and the cleaner both hold back folders tied to the user's own
 * layout. Each scan case builds a tree, turns its chosen XDG variables into an XdgEnvironment with
 * xdgFor, builds DeletionRules from the home folder, that environment and one scan root, runs
 * ProjectScanner::scanProjects and compares the "project|folder" strings the recorder caught with
 * the expected set. Each clean case hands one folder straight to
 * CleanerService::deleteProjectGarbage with a CleanerEnvironment carrying the same inputs, then
 * checks the outcome, the disk and the logged error. Two further tests cover ProjectGuard directly
 * and a shared GlobalPackageFolders instance used by both scan and cleaner.
 */
#include "engines/ProjectGuard.h"
#include "engines/CleanerService.h"
#include "engines/ProjectScanner.h"
#include "engines/ScanRecorder.h"
#include "support/LogCapture.h"
#include "support/TempTree.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <map>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <vector>

// A stray package.json in the home folder once made the project scan offer ~/.cache and ~/build,
// and the cleaner deleted them. The home folder, every folder above it and the XDG folders are
// never a project; any other scan root holding a marker file is one. Those folders, the scan
// roots, the catalogue locations and whatever holds one of them are never garbage, and neither is
// anything in a Node.js tool's global package folder.

namespace {

// lstat does not follow links, so a link counts as present even when its target is gone, and a
// folder the cleaner removed reads false.
bool exists(const std::string &path)
{
    struct stat info
    {
    };
    return ::lstat(path.c_str(), &info) == 0;
}

void put(TempTree &tree, const std::string &folder)
{
    // One 5000-byte file keeps the folder from being empty, since an empty garbage folder gives no
    // find, and matches the 5000 bytes the clean cases pass as the item's size.
    tree.fileOfSize(folder + "/f.bin", 5000);
}

// XDG variables as a test sets them: relative to the tree, or as written when they start with
// "../" (a relative value, which tools read from the home folder "home").
XdgEnvironment xdgFor(const TempTree &tree, const std::map<std::string, std::string> &variables)
{
    // A variable missing from the map leaves its field as a default-constructed XdgEnvironment has
    // it.
    XdgEnvironment xdg;
    const auto set = [&](const char *name, std::string *field) {
        // A value such as "../w/app/.cache" is kept as written, so the rules receive a relative
        // path; any other value is turned into a path inside the tree.
        if (const auto found = variables.find(name); found != variables.end())
            *field = found->second.starts_with("../") ? found->second : tree.path(found->second);
    };
    set("XDG_CACHE_HOME", &xdg.cacheHome);
    set("XDG_CONFIG_HOME", &xdg.configHome);
    set("XDG_DATA_HOME", &xdg.dataHome);
    set("XDG_STATE_HOME", &xdg.stateHome);
    return xdg;
}

} // namespace

// A project whose ".cache" a tool may use as its XDG cache, next to ordinary garbage.
void buildAppWithCache(TempTree &tree)
{
    // The marker makes w/app a project, so .cache and dist are both garbage by name and only the
    // XDG setting decides whether .cache is offered.
    tree.file("w/app/package.json", "{}");
    put(tree, "w/app/.cache");
    put(tree, "w/app/dist");
}

// One scan scenario: the tree it builds, the folder scanned, the XDG variables in force and the
// exact set of finds expected.
struct GuardScanCase
{
    const char *name;
    // Runs after the home folder exists, so a case can put files into it.
    void (*build)(TempTree &);
    const char *root; // relative to the tree
    std::map<std::string, std::string> xdg; // variable -> folder relative to the tree
    std::set<std::string> expected; // "project|folder", relative to the tree
};

// Lets GoogleTest print a failing parameter by its name instead of as raw bytes.
void PrintTo(const GuardScanCase &c, std::ostream *os)
{
    *os << c.name;
}

class ProjectGuardScan : public ::testing::TestWithParam<GuardScanCase>
{
};

TEST_P(ProjectGuardScan, OffersNothingThatHoldsTheUsersOwnFolders)
{
    const GuardScanCase &c = GetParam();
    TempTree tree;
    // Made before the case builds, so the home path handed to DeletionRules exists even in cases
    // that put nothing there.
    tree.dir("home");
    c.build(tree);
    // The same one-entry list goes to DeletionRules and to the scanner, because the rules treat
    // the scan roots themselves as protected.
    const std::vector<std::string> roots { tree.path(c.root) };
    const DeletionRules rules(tree.path("home"), xdgFor(tree, c.xdg), roots);
    ScanRecorder<ProjectGarbageFind> recorder;
    CancellationToken token;

    ProjectScanner::scanProjects(
        roots, {}, rules, token, recorder.onItem(), recorder.onProgress(), 2);
    recorder.returned = true;

    std::set<std::string> found;
    // Cuts the tree root and the slash after it, so "<root>/w/app" becomes "w/app"; a set ignores
    // the order in which finds arrive.
    const std::size_t prefix = tree.root().size() + 1;
    for (const ProjectGarbageFind &find : recorder.finds)
        found.insert(find.projectPath.substr(prefix) + "|" + find.folderName);
    EXPECT_EQ(found, c.expected);
}

INSTANTIATE_TEST_SUITE_P(Trees, ProjectGuardScan,
    ::testing::Values(GuardScanCase { "HomeHoldingPackageJsonIsNoProject",
                          [](TempTree &t) {
                              // The home folder gets a marker plus build, node_modules and a
                              // cache, none of which may be offered; only the real project below
                              // it yields dist.
                              t.file("home/package.json", "{}");
                              put(t, "home/build");
                              put(t, "home/node_modules");
                              put(t, "home/.cache/go-build");
                              t.file("home/proj/package.json", "{}");
                              put(t, "home/proj/dist");
                          },
                          "home", {}, { "home/proj|dist" } },
        GuardScanCase { "ScanRootHoldingAMarkerIsAProject",
            [](TempTree &t) {
                // The scan root itself holds the marker, so its own dist and node_modules are
                // offered, node_modules/x is not reported again, and the nested sub project gives
                // its own dist.
                t.file("w/app/package.json", "{}");
                put(t, "w/app/dist");
                put(t, "w/app/node_modules/x");
                t.file("w/app/sub/package.json", "{}");
                put(t, "w/app/sub/dist");
            },
            "w/app", {}, { "w/app|dist", "w/app|node_modules", "w/app/sub|dist" } },
        GuardScanCase { "FolderAboveTheHomeIsNoProjectAsARoot",
            [](TempTree &t) {
                // The tree root lies above home and is the scan root here; its marker and build
                // are ignored, while home/proj below still counts.
                t.file("package.json", "{}");
                put(t, "build");
                t.file("home/proj/package.json", "{}");
                put(t, "home/proj/dist");
            },
            "", {}, { "home/proj|dist" } },
        GuardScanCase { "XdgConfigFolderIsNoProject",
            [](TempTree &t) {
                // XDG_CONFIG_HOME names w/conf, so despite its package.json that folder yields
                // nothing.
                t.file("w/conf/package.json", "{}");
                put(t, "w/conf/build");
            },
            "w", { { "XDG_CONFIG_HOME", "w/conf" } }, {} },
        GuardScanCase { "GarbageThatIsTheXdgCacheIsNotOffered",
            [](TempTree &t) {
                // The case writes the variable with a trailing slash, and it must still match
                // w/app/.cache, leaving only dist offered.
                t.file("w/app/package.json", "{}");
                put(t, "w/app/.cache");
                put(t, "w/app/dist");
            },
            "w", { { "XDG_CACHE_HOME", "w/app/.cache/" } }, { "w/app|dist" } },
        GuardScanCase { "XdgCacheWrittenWithADoubleSlashIsNotOffered", buildAppWithCache, "w",
            { { "XDG_CACHE_HOME", "w/app//.cache" } }, { "w/app|dist" } },
        GuardScanCase { "XdgCacheWrittenWithADotIsNotOffered", buildAppWithCache, "w",
            { { "XDG_CACHE_HOME", "w/./app/.cache" } }, { "w/app|dist" } },
        GuardScanCase { "XdgCacheWrittenWithDotDotIsNotOffered", buildAppWithCache, "w",
            { { "XDG_CACHE_HOME", "w/gone/../app/.cache" } }, { "w/app|dist" } },
        GuardScanCase { "XdgCacheWithDotDotAfterALinkIsNotOffered",
            [](TempTree &t) {
                // w/jump links to w/deep/inner, so following the link, w/jump/../.. is w and the
                // cache path names w/app/.cache; read as text alone, the two ".." would cancel
                // jump and w and name app/.cache at the tree root.
                buildAppWithCache(t);
                t.dir("w/deep/inner");
                t.symlink("deep/inner", "w/jump");
            },
            "w", { { "XDG_CACHE_HOME", "w/jump/../../app/.cache" } }, { "w/app|dist" } },
        GuardScanCase { "RelativeXdgCacheIsNotOffered", buildAppWithCache, "w",
            { { "XDG_CACHE_HOME", "../w/app/.cache" } }, { "w/app|dist" } },
        GuardScanCase { "GarbageHoldingTheXdgDataFolderIsNotOffered",
            [](TempTree &t) {
                // XDG_DATA_HOME lies inside build, so build, which holds it, is not offered even
                // though its name is garbage.
                t.file("w/app/package.json", "{}");
                put(t, "w/app/build/share");
                put(t, "w/app/dist");
            },
            "w", { { "XDG_DATA_HOME", "w/app/build/share" } }, { "w/app|dist" } },
        GuardScanCase { "OrdinaryProjectIsStillOffered",
            [](TempTree &t) {
                // With no XDG variables set, the same build and .cache that other cases withhold
                // are both offered, so nothing is held back by name alone.
                t.file("w/app/package.json", "{}");
                put(t, "w/app/build");
                put(t, "w/app/.cache");
            },
            "w", {}, { "w/app|build", "w/app|.cache" } }),
    [](const auto &info) { return std::string(info.param.name); });

// Catalogue locations and the folders holding them, however the path is spelled.
TEST(ProjectGuard, CatalogueLocationsAndTheirFoldersAreNeverGarbage)
{
    TempTree tree;
    tree.file("home/.cache/pip/wheel", "w");
    tree.dir("home/.npm");
    tree.dir("home/proj/build");
    // alias links to the home folder, so the alias paths below name the same folders spelled
    // another way.
    tree.symlink(tree.path("home"), "alias");
    // No XDG values and no scan roots, so .npm and .cache are protected here only as locations
    // under home.
    const ProjectGuard guard(tree.path("home"), XdgEnvironment {}, {});

    EXPECT_TRUE(guard.isProtectedFolder(tree.path("home/.npm")));
    EXPECT_TRUE(guard.isProtectedFolder(tree.path("home/.cache")));
    // The trailing slash must not change the answer.
    EXPECT_TRUE(guard.isProtectedFolder(tree.path("home/.cache/")));
    EXPECT_TRUE(guard.isProtectedFolder(tree.path("alias/.npm")));
    EXPECT_TRUE(guard.isProtectedFolder(tree.path("alias/.cache")));
    EXPECT_TRUE(guard.isProtectedFolder(tree.path("home")));
    // An ordinary build folder under home is not protected, nor is a folder deep inside the cache:
    // protection covers the listed locations and what holds them, not what lies below them.
    EXPECT_FALSE(guard.isProtectedFolder(tree.path("home/proj/build")));
    EXPECT_FALSE(guard.isProtectedFolder(tree.path("home/.cache/pip/wheel")));
    // home and its alias count as protected projects, while a real project inside home does not.
    EXPECT_TRUE(guard.isProtectedProject(tree.path("home")));
    EXPECT_TRUE(guard.isProtectedProject(tree.path("alias")));
    EXPECT_FALSE(guard.isProtectedProject(tree.path("home/proj")));
}

struct GuardCleanCase
{
    const char *name;
    const char *folder; // relative to the tree, made with one file
    std::vector<std::string> roots; // relative to the tree
    std::map<std::string, std::string> xdg;
    // True when the cleaner must delete the folder, false when it must refuse it by rule.
    bool removed;
};

void PrintTo(const GuardCleanCase &c, std::ostream *os)
{
    *os << c.name;
}

class ProjectGuardClean : public ::testing::TestWithParam<GuardCleanCase>
{
};

// The cleaner applies the same rule again, whatever list it is handed.
TEST_P(ProjectGuardClean, RefusesWhatTheScanWouldNeverOffer)
{
    const GuardCleanCase &c = GetParam();
    TempTree tree;
    // Only this folder and its parents exist on disk; home and the XDG folders exist only when the
    // folder lies inside them.
    put(tree, c.folder);
    CleanerEnvironment environment;
    environment.home = tree.path("home");
    environment.xdg = xdgFor(tree, c.xdg);
    for (const std::string &root : c.roots)
        environment.scanRoots.push_back(tree.path(root));
    const std::string folder = tree.path(c.folder);
    // The item's name is the last path component, e.g. "build" for "<root>/home/build".
    const std::string name = folder.substr(folder.rfind('/') + 1);
    LogCapture log("Cleaner");

    // The item reads as project "p", folder name, folder path and size, the same order
    // FindPromisesWhatDeletingItFrees fills from a find.
    const CleanOutcome outcome
        = CleanerService::deleteProjectGarbage({ "p", name, folder, 5000 }, {}, environment);

    EXPECT_EQ(outcome.isGone(), c.removed);
    EXPECT_EQ(exists(folder), !c.removed);
    // A refusal must carry the RefusedByRule status and exactly one error line naming the folder.
    if (!c.removed) {
        EXPECT_EQ(outcome.status, CleanOutcome::Status::RefusedByRule);
        EXPECT_EQ(log.errors(),
            std::vector<std::string> { "Blocked deletion — protected folder: " + folder });
    }
}

// BuildAboveTheHome scans from the tree root; BuildOfAScanRootProject is deleted because the root
// w/app holds a marker-free build yet is itself a project root; CacheNamedWithDotDot is refused
// because w/app/../app//.cache reduces to w/app/.cache.
INSTANTIATE_TEST_SUITE_P(Folders, ProjectGuardClean,
    ::testing::Values(GuardCleanCase { "BuildInTheHome", "home/build", {}, {}, false },
        GuardCleanCase { "CacheInTheHome", "home/.cache", {}, {}, false },
        GuardCleanCase { "BuildAboveTheHome", "build", { "" }, {}, false },
        GuardCleanCase { "BuildOfAScanRootProject", "w/app/build", { "w/app" }, {}, true },
        GuardCleanCase { "DistInTheXdgStateFolder", "w/state/dist", {},
            { { "XDG_STATE_HOME", "w/state" } }, false },
        GuardCleanCase { "BuildHoldingTheXdgData", "w/app/build", {},
            { { "XDG_DATA_HOME", "w/app/build/share" } }, false },
        GuardCleanCase { "CacheNamedWithDotDot", "w/app/.cache", { "w" },
            { { "XDG_CACHE_HOME", "w/app/../app//.cache" } }, false },
        GuardCleanCase { "BuildOfAProject", "w/app/build", { "w" }, {}, true }),
    [](const auto &info) { return std::string(info.param.name); });

namespace {

// Global installs as `yarn global add serve` and `pnpm add -g cowsay` lay them out: a
// package.json (a marker file) beside the node_modules the tool installs into.
void globalInstalls(TempTree &t)
{
    // yarn keeps a package.json and yarn.lock beside node_modules, so the global folder passes the
    // marker rule like any project.
    t.file("home/.config/yarn/global/package.json", R"({"dependencies":{"serve":"^14.2.1"}})");
    t.file("home/.config/yarn/global/yarn.lock", "# yarn lockfile v1\n");
    put(t, "home/.config/yarn/global/node_modules/serve");
    t.file(
        "home/.local/share/pnpm/global/5/package.json", R"({"dependencies":{"cowsay":"^1.6.0"}})");
    t.file("home/.local/share/pnpm/global/5/pnpm-lock.yaml", "lockfileVersion: '6.0'\n");
    put(t, "home/.local/share/pnpm/global/5/node_modules/.pnpm/cowsay@1.6.0");
    t.symlink(".pnpm/cowsay@1.6.0", "home/.local/share/pnpm/global/5/node_modules/cowsay");
    // An ordinary project under home whose node_modules must still be offered.
    t.file("home/proj/package.json", "{}");
    put(t, "home/proj/node_modules/x");
}

} // namespace

// Deleting them once made `serve` "not found" and `cowsay` fail with "Cannot find module".
TEST(ProjectGuard, GlobalInstallsAreNeverOfferedOrDeleted)
{
    TempTree tree;
    globalInstalls(tree);
    GlobalPackageFolders::Inputs inputs;
    inputs.home = tree.path("home");
    // One shared instance feeds both the scan rules and the cleaner, so both judge by the same
    // folders; only home is set in the inputs.
    const auto globals = std::make_shared<const GlobalPackageFolders>(inputs);
    const std::vector<std::string> roots { tree.path("home") };
    const DeletionRules rules(tree.path("home"), XdgEnvironment {}, roots, globals);
    ScanRecorder<ProjectGarbageFind> recorder;
    CancellationToken token;

    ProjectScanner::scanProjects(
        roots, {}, rules, token, recorder.onItem(), recorder.onProgress(), 2);
    recorder.returned = true;

    std::set<std::string> found;
    for (const ProjectGarbageFind &find : recorder.finds)
        found.insert(find.folderPath.substr(tree.root().size() + 1));
    // Of the three node_modules folders, only the project's is offered.
    EXPECT_EQ(found, std::set<std::string> { "home/proj/node_modules" });

    CleanerEnvironment environment;
    environment.home = tree.path("home");
    environment.scanRoots = roots;
    environment.globalPackages = globals;
    // Each global node_modules is handed straight to the cleaner as if a list had offered it, and
    // must be refused with the global-install error rather than the protected-folder one.
    for (const char *relative : { "home/.config/yarn/global/node_modules",
             "home/.local/share/pnpm/global/5/node_modules" }) {
        const std::string folder = tree.path(relative);
        LogCapture log("Cleaner");
        const CleanOutcome outcome = CleanerService::deleteProjectGarbage(
            { "global", "node_modules", folder, 5000 }, {}, environment);
        EXPECT_EQ(outcome.status, CleanOutcome::Status::RefusedByRule) << relative;
        EXPECT_TRUE(exists(folder)) << relative;
        EXPECT_EQ(log.errors(),
            std::vector<std::string> { "Blocked deletion — a tool's global install: " + folder });
    }
}
