/*
 * Checks, with repositories made by the real `git`, that the scans and the cleaner leave alone
 * every folder holding files a repository tracks. Each scan case builds a tree with one of the
 * builder functions, runs the node_modules and project scans over "w", and compares the offered
 * folders, as paths relative to the tree, with the expected sets. The cleaner cases hand one
 * folder straight to `CleanerService`, whatever a scan would have offered, and check the outcome,
 * the folder on disk, the "Cleaner" error log and `git status`. A repository the code cannot read
 * blocks every folder in it, and each scan logs one line about it.
 */
#include "engines/CleanerService.h"
#include "engines/NodeModulesScanner.h"
#include "engines/ProjectScanner.h"
#include "engines/ScanRecorder.h"
#include "support/GitCommand.h"
#include "support/LogCapture.h"
#include "support/TempTree.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <ostream>
#include <set>
#include <string>
#include <vector>

// A build or node_modules folder whose files the project's git repository tracks is the
// project's source: the scans once offered a committed website/build and committed dependencies,
// and the cleaner deleted them. Every repository here is made by the real `git`.

namespace {

// Each folder gets one file of 5000 bytes, so a commit of "." tracks the folder through that file.
void put(TempTree &tree, const std::string &folder)
{
    tree.fileOfSize(folder + "/f.bin", 5000);
}

// `lstat` does not follow a final link, so a link counts as existing even when its target is gone.
bool exists(const std::string &path)
{
    struct stat info
    {
    };
    return ::lstat(path.c_str(), &info) == 0;
}

// Assumes `path` lies under the root and drops the root and its slash: root "/tmp/t" and
// "/tmp/t/w/plain/node_modules" give "w/plain/node_modules".
std::string relativeTo(const TempTree &tree, const std::string &path)
{
    return path.substr(tree.root().size() + 1);
}

// Committed build folders and dependencies next to ignored, untracked and look-alike ones.
void committedFolders(TempTree &t)
{
    t.file("w/site/package.json", "{}");
    // "dist/" is ignored, so the commit of "." leaves it out, and the expected sets offer
    // w/site/dist.
    t.file("w/site/.gitignore", "dist/\n");
    put(t, "w/site/build");
    put(t, "w/site/dist");
    GitCommand::commitRepository(t.path("w/site"), { "." });
    // Made after the commit, target is untracked but not ignored, and is still offered.
    put(t, "w/site/target"); // untracked, not ignored
    t.file("w/vendored/package.json", "{}");
    // Committed with the rest, this node_modules is tracked, so neither scan offers it.
    put(t, "w/vendored/node_modules/left-pad");
    GitCommand::commitRepository(t.path("w/vendored"), { "." });
    // Tracked names that sort around "build/" without being in it.
    t.file("w/alike/package.json", "{}");
    // build.txt and build-old are tracked. The build folder made after the commit must still be
    // offered, so a plain name-prefix match against tracked paths would fail this case.
    t.file("w/alike/build.txt", "b");
    put(t, "w/alike/build-old");
    GitCommand::commitRepository(t.path("w/alike"), { "." });
    put(t, "w/alike/build");
    // There is no repository here at all, so both scans offer this node_modules.
    t.file("w/plain/package.json", "{}");
    put(t, "w/plain/node_modules/x");
}

// A second work tree of a repository, made by `git worktree add` (its ".git" is a file).
void worktree(TempTree &t)
{
    t.file("w/main/package.json", "{}");
    put(t, "w/main/build");
    GitCommand::commitRepository(t.path("w/main"), { "." });
    // The new work tree checks out the committed build, so w/feature/build holds tracked files.
    // Neither it nor w/main/build is offered, and only the untracked dist and node_modules of the
    // feature tree are.
    GitCommand::run(t.path("w/main"), { "worktree", "add", "-q", t.path("w/feature") });
    put(t, "w/feature/dist");
    put(t, "w/feature/node_modules/x");
}

// A submodule (its ".git" a file pointing into the superproject's) with a committed dist.
void submodule(TempTree &t)
{
    t.file("sources/lib/package.json", "{}");
    put(t, "sources/lib/dist");
    GitCommand::commitRepository(t.path("sources/lib"), { "." });
    t.file("w/app/package.json", "{}");
    GitCommand::commitRepository(t.path("w/app"), { "package.json" });
    // The submodule's checkout of lib has its own index, in which dist is tracked. Only the
    // node_modules folders, made afterwards and untracked in both repositories, are offered.
    GitCommand::run(t.path("w/app"), { "submodule", "add", "-q", t.path("sources/lib"), "lib" });
    GitCommand::run(t.path("w/app"), { "commit", "-q", "-m", "lib" });
    put(t, "w/app/lib/node_modules/x");
    put(t, "w/app/node_modules/y");
}

// A ".git" file naming a folder that does not exist: git itself refuses the repository.
void danglingGitFile(TempTree &t)
{
    t.file("w/broken/package.json", "{}");
    put(t, "w/broken/build");
    put(t, "w/broken/node_modules/x");
    // Nothing under w/broken is offered and each scan logs one unreadable line. w/ok has no ".git"
    // at all, so its build is still offered.
    t.file("w/broken/.git", "gitdir: " + t.path("nowhere") + "\n");
    t.file("w/ok/package.json", "{}");
    put(t, "w/ok/build");
}

// A repository whose index is not an index any more.
void corruptIndex(TempTree &t)
{
    t.file("w/broken/package.json", "{}");
    put(t, "w/broken/build");
    put(t, "w/broken/node_modules/x");
    // Only package.json is committed, so build and node_modules would be untracked. Once the index
    // is overwritten, though, the repository cannot be read, and neither folder is offered.
    GitCommand::commitRepository(t.path("w/broken"), { "package.json" });
    t.remove("w/broken/.git/index");
    t.file("w/broken/.git/index", "not an index");
    t.file("w/ok/package.json", "{}");
    put(t, "w/ok/build");
}

struct TrackedCase
{
    const char *name;
    // Builds the case's tree in a fresh `TempTree` before any scan runs.
    void (*build)(TempTree &);
    std::set<std::string> nodeModules; // offered node_modules folders, relative to the tree
    std::set<std::string> projectFolders; // offered project folders, relative to the tree
    int unreadableLines; // error lines per scan about a repository it cannot read
};

void PrintTo(const TrackedCase &c, std::ostream *os)
{
    *os << c.name;
}

class GitTrackedScan : public ::testing::TestWithParam<TrackedCase>
{
};

// Keeps only a category's error lines that begin with the unreadable-repository prefix, so other
// errors in the same category do not change the count.
std::vector<std::string> unreadableLines(const LogCapture &log, const std::string &category)
{
    std::vector<std::string> lines;
    for (const std::string &line : log.errors(category)) {
        if (line.starts_with("Cannot read the git repository at "))
            lines.push_back(line);
    }
    return lines;
}

} // namespace

TEST_P(GitTrackedScan, OffersOnlyFoldersHoldingNoTrackedFile)
{
    const TrackedCase &c = GetParam();
    TempTree tree;
    c.build(tree);
    // Stops before scanning if building the tree recorded any failure, so no scan runs over a
    // half-made repository.
    ASSERT_FALSE(::testing::Test::HasFailure());
    // Only "w" is scanned, so the submodule's source under "sources" and its committed dist never
    // reach the scans.
    const std::vector<std::string> roots { tree.path("w") };
    CancellationToken token;
    LogCapture log;

    ScanRecorder<NodeModulesFind> nodeModules;
    NodeModulesScanner::scanNodeModules(roots, {},
        DeletionRules(tree.path("home"), XdgEnvironment {}, roots), token, nodeModules.onItem(),
        nodeModules.onProgress(), 2);
    std::set<std::string> foundNodeModules;
    for (const NodeModulesFind &find : nodeModules.finds)
        foundNodeModules.insert(relativeTo(tree, find.nodeModulesPath));
    EXPECT_EQ(foundNodeModules, c.nodeModules);
    // The scan must report progress exactly once for each node_modules folder it offers.
    EXPECT_EQ(nodeModules.progress.size(), c.nodeModules.size());

    ScanRecorder<ProjectGarbageFind> projects;
    ProjectScanner::scanProjects(roots, {},
        DeletionRules(tree.path("home"), XdgEnvironment {}, roots), token, projects.onItem(),
        projects.onProgress(), 2);
    std::set<std::string> foundFolders;
    for (const ProjectGarbageFind &find : projects.finds)
        foundFolders.insert(relativeTo(tree, find.folderPath));
    EXPECT_EQ(foundFolders, c.projectFolders);

    // Each scan logs its own line about an unreadable repository under its own category, so both
    // counts equal the case's count.
    EXPECT_EQ(unreadableLines(log, "NodeModulesScanner").size(), c.unreadableLines);
    EXPECT_EQ(unreadableLines(log, "ProjectScanner").size(), c.unreadableLines);
}

INSTANTIATE_TEST_SUITE_P(Repositories, GitTrackedScan,
    ::testing::Values(
        TrackedCase { "CommittedFoldersAreNotOffered", committedFolders, { "w/plain/node_modules" },
            { "w/site/dist", "w/site/target", "w/alike/build", "w/plain/node_modules" }, 0 },
        TrackedCase { "WorktreeCheckoutIsTracked", worktree, { "w/feature/node_modules" },
            { "w/feature/dist", "w/feature/node_modules" }, 0 },
        TrackedCase { "SubmoduleFilesAreTracked", submodule,
            { "w/app/node_modules", "w/app/lib/node_modules" },
            { "w/app/node_modules", "w/app/lib/node_modules" }, 0 },
        TrackedCase { "DanglingGitFileKeepsItsFolders", danglingGitFile, {}, { "w/ok/build" }, 1 },
        TrackedCase { "CorruptIndexKeepsItsFolders", corruptIndex, {}, { "w/ok/build" }, 1 }),
    [](const auto &info) { return std::string(info.param.name); });

struct TrackedCleanCase
{
    const char *name;
    const char *folder; // relative to the tree
    bool isNodeModules;
    // Whether the cleaner is expected to delete the folder. When it is false, the test also checks
    // the refusal status, that no bytes were freed, the log line and `git status`.
    bool removed;
};

void PrintTo(const TrackedCleanCase &c, std::ostream *os)
{
    *os << c.name;
}

class GitTrackedClean : public ::testing::TestWithParam<TrackedCleanCase>
{
};

// The cleaner reads the index again before it deletes, whatever list it is handed.
TEST_P(GitTrackedClean, RefusesFoldersHoldingTrackedFiles)
{
    const TrackedCleanCase &c = GetParam();
    TempTree tree;
    tree.file("repo/package.json", "{}");
    // The leading "/" ignores only the top-level node_modules, so vendor/node_modules is committed
    // and repo/node_modules stays ignored.
    tree.file("repo/.gitignore", "/node_modules/\n");
    put(tree, "repo/website/build");
    put(tree, "repo/vendor/node_modules/dep");
    GitCommand::commitRepository(tree.path("repo"), { "." });
    put(tree, "repo/dist");
    put(tree, "repo/node_modules/dep");
    ASSERT_FALSE(::testing::Test::HasFailure());
    // Shows that dist is the only untracked folder and that the root node_modules is ignored
    // before anything is deleted.
    ASSERT_EQ(GitCommand::status(tree.path("repo")), "?? dist/\n");
    CleanerEnvironment environment;
    environment.home = tree.path("home");
    const std::string folder = tree.path(c.folder);
    // Takes the last component after the final "/": "repo/website/build/../build" gives "build".
    const std::string name = folder.substr(folder.rfind('/') + 1);
    LogCapture log("Cleaner");

    const CleanOutcome outcome = c.isNodeModules
        ? CleanerService::deleteNodeModules({ "p", folder, 5000 }, {}, environment)
        : CleanerService::deleteProjectGarbage({ "p", name, folder, 5000 }, {}, environment);

    EXPECT_EQ(outcome.isGone(), c.removed);
    EXPECT_EQ(exists(folder), !c.removed);
    if (!c.removed) {
        EXPECT_EQ(outcome.status, CleanOutcome::Status::RefusedByRule);
        EXPECT_EQ(outcome.freedBytes, 0);
        EXPECT_EQ(log.errors(),
            std::vector<std::string> {
                "Blocked deletion — holds files tracked by git: " + folder });
        // An unchanged status means no tracked file was deleted, since a removed tracked file
        // would show as deleted.
        EXPECT_EQ(GitCommand::status(tree.path("repo")), "?? dist/\n");
    }
}

INSTANTIATE_TEST_SUITE_P(Folders, GitTrackedClean,
    ::testing::Values(TrackedCleanCase { "CommittedBuild", "repo/website/build", false, false },
        TrackedCleanCase { "CommittedNodeModules", "repo/vendor/node_modules", true, false },
        TrackedCleanCase {
            "CommittedNodeModulesAsProjectFolder", "repo/vendor/node_modules", false, false },
        // Named with "//", "." or ".." on the way, the folder is still the one the index tracks.
        TrackedCleanCase {
            "CommittedBuildThroughDoubleSlash", "repo/website//build", false, false },
        TrackedCleanCase { "CommittedBuildThroughDot", "repo/website/./build", false, false },
        TrackedCleanCase {
            "CommittedBuildThroughDotDot", "repo/website/build/../build", false, false },
        TrackedCleanCase { "CommittedNodeModulesThroughDotDot",
            "repo/vendor/node_modules/../node_modules", true, false },
        TrackedCleanCase { "UntrackedDist", "repo/dist", false, true },
        TrackedCleanCase { "IgnoredNodeModules", "repo/node_modules", true, true }),
    [](const auto &info) { return std::string(info.param.name); });

namespace {

struct DamageCase
{
    const char *name;
    void (*damage)(TempTree &); // done to the repository "repo" made by git
};

void PrintTo(const DamageCase &c, std::ostream *os)
{
    *os << c.name;
}

class DamagedRepositoryClean : public ::testing::TestWithParam<DamageCase>
{
};

} // namespace

// Whatever list it is handed, the cleaner keeps every folder of a repository it cannot read: it
// cannot tell whether git tracks files in them.
TEST_P(DamagedRepositoryClean, KeepsEveryFolderOfTheRepository)
{
    TempTree tree;
    tree.file("repo/package.json", "{}");
    // Both node_modules and dist are ignored, and the empty status in the next check confirms it,
    // so a readable repository would not block them. Only the damage does.
    tree.file("repo/.gitignore", "node_modules/\ndist/\n");
    put(tree, "repo/src");
    GitCommand::commitRepository(tree.path("repo"), { "." });
    put(tree, "repo/node_modules/dep");
    put(tree, "repo/dist");
    ASSERT_FALSE(::testing::Test::HasFailure());
    ASSERT_EQ(GitCommand::status(tree.path("repo")), "");
    GetParam().damage(tree);
    CleanerEnvironment environment;
    environment.home = tree.path("home");
    const std::string nodeModules = tree.path("repo/node_modules");
    const std::string dist = tree.path("repo/dist");
    // The reason in parentheses depends on the damage, so the error lines are checked only by this
    // prefix and by their "): path" ending.
    const std::string refusal
        = "Blocked deletion — its git repository at " + tree.path("repo") + " cannot be read (";
    LogCapture log("Cleaner");

    const CleanOutcome first
        = CleanerService::deleteNodeModules({ "p", nodeModules, 5000 }, {}, environment);
    const CleanOutcome second
        = CleanerService::deleteProjectGarbage({ "p", "dist", dist, 5000 }, {}, environment);

    for (const CleanOutcome &outcome : { first, second }) {
        EXPECT_EQ(outcome.status, CleanOutcome::Status::RefusedByRule) << outcome.path;
        EXPECT_EQ(outcome.freedBytes, 0);
    }
    EXPECT_TRUE(exists(nodeModules + "/dep/f.bin"));
    EXPECT_TRUE(exists(dist + "/f.bin"));
    const std::vector<std::string> errors = log.errors();
    // One refusal per call, in call order: the node_modules folder first, then dist.
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_TRUE(errors[0].starts_with(refusal) && errors[0].ends_with("): " + nodeModules))
        << errors[0];
    EXPECT_TRUE(errors[1].starts_with(refusal) && errors[1].ends_with("): " + dist)) << errors[1];
}

INSTANTIATE_TEST_SUITE_P(Damages, DamagedRepositoryClean,
    ::testing::Values(DamageCase { "IndexOverwritten",
                          [](TempTree &t) {
                              // Replaces the index with a few bytes of text that carry no index
                              // header.
                              t.remove("repo/.git/index");
                              t.file("repo/.git/index", "not an index");
                          } },
        DamageCase { "IndexCutShort",
            [](TempTree &t) { ASSERT_EQ(::truncate(t.path("repo/.git/index").c_str(), 20), 0); } }),
    [](const auto &info) { return std::string(info.param.name); });
