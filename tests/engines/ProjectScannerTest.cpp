/*
 * Runs ProjectScanner::scanProjects on built trees and checks what it reports: which garbage
 * folders of which projects are found, the size, date and identity a find carries, progress counts
 * per root, how cancellation stops the walk, and that a find's size equals what the cleaner then
 * frees. Each scan gets DeletionRules from guardFor and a ScanRecorder that collects the finds and
 * progress calls. Finds are compared as "project|folder" strings relative to the tree root.
 */
#include "engines/ProjectScanner.h"
#include "engines/CleanerService.h"
#include "engines/FindOracle.h"
#include "engines/ScanRecorder.h"
#include "model/ProjectGarbageItem.h"
#include "support/TempTree.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>

namespace {

// Protects a home folder the trees below do not use, so only the tree's own shape decides.
DeletionRules guardFor(const TempTree &tree, const std::vector<std::string> &roots)
{
    // The scan roots are handed on so the rules know them as well.
    return DeletionRules(tree.path("home"), XdgEnvironment {}, roots);
}

using Recorder = ScanRecorder<ProjectGarbageFind>;

struct ProjectCase
{
    const char *name;
    void (*build)(TempTree &);
    std::vector<std::string> excluded; // relative to the tree
    std::set<std::string> expected; // "project|folder", relative to the tree
    // Empty selects the default root w.
    const char *root = ""; // relative to the tree
};

void PrintTo(const ProjectCase &c, std::ostream *os)
{
    *os << c.name;
}

void put(TempTree &t, const std::string &folder)
{
    t.fileOfSize(folder + "/f.bin", 5000);
}

class ProjectFinds : public ::testing::TestWithParam<ProjectCase>
{
};

TEST_P(ProjectFinds, ReportsGarbageFoldersOfRecognisedProjects)
{
    const ProjectCase &c = GetParam();
    TempTree tree;
    // w is made first so the default root exists even when a case builds nothing in it.
    tree.dir("w");
    c.build(tree);
    std::set<std::string> excluded;
    for (const std::string &relative : c.excluded)
        excluded.insert(tree.path(relative));
    Recorder recorder;
    CancellationToken token;
    // *c.root tests for an empty string: "" selects w, anything else is used as given.
    const std::vector<std::string> roots { tree.path(*c.root ? c.root : "w") };
    ProjectScanner::scanProjects(
        roots, excluded, guardFor(tree, roots), token, recorder.onItem(), recorder.onProgress(), 2);
    recorder.returned = true;

    // A multiset keeps duplicates, so a folder reported twice fails the comparison.
    std::multiset<std::string> found;
    const std::size_t prefix = tree.root().size() + 1;
    for (const ProjectGarbageFind &find : recorder.finds) {
        found.insert(find.projectPath.substr(prefix) + "|" + find.folderName);
        // Each find's path must be its project path plus its folder name, and its project name the
        // last part of the project path.
        EXPECT_EQ(find.folderPath, find.projectPath + "/" + find.folderName);
        EXPECT_EQ(find.projectName, find.projectPath.substr(find.projectPath.rfind('/') + 1));
    }
    EXPECT_EQ(found, std::multiset<std::string>(c.expected.begin(), c.expected.end()));
}

INSTANTIATE_TEST_SUITE_P(Trees, ProjectFinds,
    ::testing::Values(ProjectCase { "EveryGarbageFolderOfAProjectOnce",
                          [](TempTree &t) {
                              t.file("w/app/package.json");
                              // The node_modules nested inside node_modules is not reported again,
                              // and src is not garbage.
                              put(t, "w/app/node_modules/pkg/node_modules");
                              put(t, "w/app/dist");
                              put(t, "w/app/.cache");
                              put(t, "w/app/src");
                          },
                          {}, { "w/app|node_modules", "w/app|dist", "w/app|.cache" } },
        ProjectCase { "CacheAloneIsPrunedBeforeItsParentIsExamined",
            [](TempTree &t) {
                t.file("w/app/package.json");
                put(t, "w/app/.cache");
            },
            {}, {} },
        ProjectCase { "GarbageOfANonProjectIsNeitherReportedNorEntered",
            [](TempTree &t) {
                // build lies under a folder with no marker, so it is not reported and its inner
                // project is not reached either.
                put(t, "w/stuff/build/inner/dist");
                t.file("w/stuff/build/inner/package.json");
            },
            {}, {} },
        ProjectCase { "ProjectInsideAProject",
            [](TempTree &t) {
                t.file("w/mono/package.json");
                put(t, "w/mono/node_modules");
                t.file("w/mono/packages/lib/package.json");
                put(t, "w/mono/packages/lib/dist");
            },
            {}, { "w/mono|node_modules", "w/mono/packages/lib|dist" } },
        ProjectCase { "EnvWithPython3IsAVirtualEnvironment",
            [](TempTree &t) {
                t.file("w/tool/requirements.txt");
                // put makes bin/python3 a folder holding a file, which counts as a venv marker.
                put(t, "w/tool/env/bin/python3");
            },
            {}, { "w/tool|env" } },
        ProjectCase { "EnvWithoutMarkerIsEnteredNotReported",
            [](TempTree &t) {
                t.file("w/tool/setup.py");
                // env has no marker, so it is not garbage and the scan goes inside it, finding the
                // inner Cargo project's target.
                put(t, "w/tool/env/lib");
                t.file("w/tool/env/inner/Cargo.toml");
                put(t, "w/tool/env/inner/target");
            },
            {}, { "w/tool/env/inner|target" } },
        ProjectCase { "CapitalisedBuildIsNotGarbage",
            [](TempTree &t) {
                t.file("w/app/Makefile");
                put(t, "w/app/Build");
                put(t, "w/app/build");
            },
            {}, { "w/app|build" } },
        ProjectCase { "LinkNamedLikeGarbageIsNotReported",
            [](TempTree &t) {
                t.file("w/app/package.json");
                put(t, "w/elsewhere/node_modules");
                // The link is named node_modules but is not reported, and its target lies in a
                // folder with no marker.
                t.symlink("../elsewhere/node_modules", "w/app/node_modules");
                put(t, "w/app/dist");
            },
            {}, { "w/app|dist" } },
        ProjectCase { "XcodeProjectMarksAProject",
            [](TempTree &t) {
                t.dir("w/ios/App.xcodeproj");
                put(t, "w/ios/build");
            },
            {}, { "w/ios|build" } },
        ProjectCase { "ExcludedSiblingIsNeverOffered",
            [](TempTree &t) {
                t.file("w/app/package.json");
                put(t, "w/app/node_modules");
                put(t, "w/app/dist");
                // The exclusions list target with a trailing slash, which must still match.
                put(t, "w/app/target");
            },
            { "w/app/node_modules", "w/app/target/" }, { "w/app|dist" } },
        ProjectCase { "ExcludedProjectIsNotEntered",
            [](TempTree &t) {
                t.file("w/app/package.json");
                put(t, "w/app/dist");
            },
            { "w/app" }, {} },
        ProjectCase { "SkippedToolFolderIsNotEntered",
            [](TempTree &t) {
                // .idea is skipped as a tool folder, so the project inside it is not reached.
                t.file("w/.idea/p/package.json");
                put(t, "w/.idea/p/dist");
            },
            {}, {} },
        ProjectCase { "RootNamedLikeGarbageIsEnteredNotReported",
            [](TempTree &t) {
                t.file("w/build/app/go.mod");
                put(t, "w/build/app/target");
                // The root is w/build; the package.json in w lies above it, so the root is not
                // treated as garbage of w but entered.
                t.file("w/package.json");
            },
            {}, { "w/build/app|target" }, "w/build" },
        ProjectCase { "EmptyGarbageFolderGivesNoRecord",
            [](TempTree &t) {
                t.file("w/app/pyproject.toml");
                // .venv is empty and gives no find, while the non-empty __pycache__ does.
                t.dir("w/app/.venv");
                put(t, "w/app/__pycache__");
            },
            {}, { "w/app|__pycache__" } }),
    [](const auto &info) { return std::string(info.param.name); });

TEST(ProjectScanner, FindCarriesSizeDateAndIdentityOfTheFolder)
{
    TempTree tree;
    tree.file("w/app/Cargo.toml");
    // target holds 70000 and 9000 bytes on two levels; the size must equal FindOracle's
    // allocated-byte count, so it measures blocks, not the 79000 logical bytes.
    tree.fileOfSize("w/app/target/debug/a.o", 70000);
    tree.fileOfSize("w/app/target/b.rlib", 9000);
    // Set after the files exist, since creating them would change the folder's time again.
    tree.setMtime("w/app/target", 1600000000);
    Recorder recorder;
    CancellationToken token;
    ProjectScanner::scanProjects({ tree.path("w") }, {}, guardFor(tree, { tree.path("w") }), token,
        recorder.onItem(), recorder.onProgress());
    ASSERT_EQ(recorder.finds.size(), 1u);
    const ProjectGarbageFind &find = recorder.finds.front();
    EXPECT_EQ(find.projectName, "app");
    EXPECT_EQ(find.projectPath, tree.path("w/app"));
    EXPECT_EQ(find.folderName, "target");
    EXPECT_EQ(find.folderPath, tree.path("w/app/target"));
    EXPECT_EQ(find.size, FindOracle::allocatedBytes(tree.path("w/app/target")));
    EXPECT_EQ(find.lastModified, std::optional<std::int64_t>(1600000000));
    struct stat folder
    {
    };
    ASSERT_EQ(::lstat(tree.path("w/app/target").c_str(), &folder), 0);
    // Identity is taken from lstat of the folder itself, not any link target.
    EXPECT_EQ(find.identity, EntryIdentity::fromStat(folder));
    ASSERT_EQ(recorder.progress.size(), 1u);
    // One progress call for the single garbage folder, with count 1.
    EXPECT_EQ(recorder.progress.front(), std::make_pair(tree.path("w/app"), std::int64_t { 1 }));

    // The item built from a find must carry its path, size, date and identity unchanged.
    const auto item = ProjectScanner::makeItem(find);
    EXPECT_EQ(item->folderPath(), find.folderPath);
    EXPECT_EQ(item->size(), find.size);
    EXPECT_EQ(item->lastModified(), find.lastModified);
    EXPECT_EQ(item->identity(), find.identity);
}

TEST(ProjectScanner, CountsStartAgainInEachRoot)
{
    TempTree tree;
    // Root a holds three garbage folders (p1/dist, p1/build, p2/dist) and root b one, so counts
    // run 1 to 3 in a and start at 1 in b.
    for (const char *project : { "a/p1", "a/p2", "b/p3" }) {
        tree.file(std::string(project) + "/package.json");
        tree.fileOfSize(std::string(project) + "/dist/x", 100);
    }
    tree.dir("a/p1/build"); // empty: counted, no record
    Recorder recorder;
    CancellationToken token;
    const std::vector<std::string> roots { tree.path("a"), tree.path("b") };
    ProjectScanner::scanProjects(
        roots, {}, guardFor(tree, roots), token, recorder.onItem(), recorder.onProgress());
    std::vector<std::int64_t> counts;
    for (const auto &[project, count] : recorder.progress)
        counts.push_back(count);
    ASSERT_EQ(counts.size(), 4u);
    // Only the first three are sorted, because root b's report comes after all of root a's.
    std::sort(counts.begin(), counts.begin() + 3); // walking threads report in any order
    EXPECT_EQ(counts, (std::vector<std::int64_t> { 1, 2, 3, 1 }));
    // Three finds, not four: the empty build is counted but recorded nowhere.
    EXPECT_EQ(recorder.finds.size(), 3u);
}

TEST(ProjectScanner, CancelledDuringTheWalkStopsAtOnceAndSendsNothingMore)
{
    TempTree tree;
    // Forty projects with two garbage folders each leave plenty of work for cancellation to cut
    // short.
    for (int i = 0; i < 40; ++i) {
        const std::string project = "w/p" + std::to_string(i);
        tree.file(project + "/package.json");
        tree.fileOfSize(project + "/dist/x", 4096);
        tree.fileOfSize(project + "/build/x", 4096);
    }
    CancellationToken token;
    Recorder recorder;
    auto progress = recorder.onProgress();
    ProjectScanner::scanProjects(
        { tree.path("w") }, {}, guardFor(tree, { tree.path("w") }), token, recorder.onItem(),
        [&](const std::string &project, std::int64_t count) {
            progress(project, count);
            // Each progress report cancels the token, so no walker should send a second one.
            token.cancel();
        },
        2);
    recorder.returned = true;
    // Each walking thread, and a project's listing, stops at its next entry.
    EXPECT_GE(recorder.progress.size(), 1u);
    EXPECT_LE(recorder.progress.size(), 2u);
    // Finds may not outnumber progress reports.
    EXPECT_LE(recorder.finds.size(), recorder.progress.size());
}

} // namespace

// What a find promises is what deleting it frees: its folders' own blocks count, a link's own
// block (a long target) counts, and a file with another name outside it counts nothing, since it
// stays.
TEST(ProjectScanner, FindPromisesWhatDeletingItFrees)
{
    TempTree tree;
    tree.file("w/app/Cargo.toml");
    // Each link's target is the a.o path with 80 x's appended, so it is long and names nothing
    // that exists; these links must still count their own blocks.
    for (int i = 0; i < 8; ++i)
        tree.symlink(tree.path("w/app/target/debug/deps/a.o") + std::string(80, 'x'),
            "w/app/target/debug/link" + std::to_string(i));
    tree.fileOfSize("w/app/target/debug/deps/a.o", 200'000);
    tree.fileOfSize("w/app/keep/artifact.bin", 204'800);
    // artifact.bin's first name lies outside target, so deleting target leaves the file in place
    // and must count none of its blocks.
    tree.hardLink("w/app/keep/artifact.bin", "w/app/target/release/artifact.bin");
    tree.fileOfSize("w/app/target/b.rlib", 50'000);
    // b.rlib has both names inside target, so deleting target frees its blocks once, and the size
    // must count them once.
    tree.hardLink("w/app/target/b.rlib", "w/app/target/debug/b.rlib");
    Recorder recorder;
    CancellationToken token;
    ProjectScanner::scanProjects({ tree.path("w") }, {}, guardFor(tree, { tree.path("w") }), token,
        recorder.onItem(), recorder.onProgress());
    ASSERT_EQ(recorder.finds.size(), 1u);
    const ProjectGarbageFind &find = recorder.finds.front();

    CleanerEnvironment environment;
    environment.home = tree.path("home");
    environment.scanRoots = { tree.path("w") };
    // The item is built from the find's own fields, identity included, so the cleaner deletes
    // exactly the folder that was scanned.
    const CleanOutcome outcome = CleanerService::deleteProjectGarbage(
        { find.projectName, find.folderName, find.folderPath, find.size, find.identity }, {},
        environment);
    ASSERT_TRUE(outcome.isGone());
    // The promised size must equal the bytes the deletion reports as freed.
    EXPECT_EQ(find.size, outcome.freedBytes);
}
