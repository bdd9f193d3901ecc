#include "engines/NodeModulesScanner.h"
#include "engines/CleanerService.h"
#include "engines/FindOracle.h"
#include "engines/ScanRecorder.h"
#include "model/NodeModulesItem.h"
#include "support/TempTree.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <map>

namespace {

using Recorder = ScanRecorder<NodeModulesFind>;

void scan(Recorder &recorder, const std::vector<std::string> &roots,
    const std::set<std::string> &excluded = {}, int workers = 3)
{
    CancellationToken token;
    // A home of its own beside the roots: the real one's tool caches play no part.
    const DeletionRules rules(roots.front() + "/../home", XdgEnvironment {}, roots);
    NodeModulesScanner::scanNodeModules(
        roots, excluded, rules, token, recorder.onItem(), recorder.onProgress(), workers);
    recorder.returned = true;
}

std::set<std::string> foundPaths(const Recorder &recorder)
{
    std::set<std::string> paths;
    for (const NodeModulesFind &find : recorder.finds)
        paths.insert(find.nodeModulesPath);
    return paths;
}

// A small deterministic random source, so every run builds the same trees.
class Random
{
public:
    explicit Random(std::uint64_t seed)
        : m_state(seed)
    {
    }
    std::uint64_t below(std::uint64_t n)
    {
        m_state = m_state * 6364136223846793005ULL + 1442695040888963407ULL;
        return (m_state >> 33) % n;
    }

private:
    std::uint64_t m_state;
};

// Folders of every kind the walk decides on: finds, nested finds, skipped names, hidden folders,
// empty finds, and links that must not be followed or reported.
void generate(TempTree &tree, Random &random, const std::string &folder, int depth)
{
    static const std::vector<std::string> names
        = { "src", "lib", "app", "node_modules", "node_modules", ".hidden", ".git", "Library",
              "venv", "Music", "build", "packages", "node_modules_old", "Node_Modules" };
    const int children = static_cast<int>(random.below(4)) + (depth == 0 ? 6 : 1);
    for (int i = 0; i < children && depth < 5; ++i) {
        std::string name = names[random.below(names.size())];
        if (name != "node_modules")
            name += std::to_string(i);
        const std::string child = folder + "/" + name;
        if (name.starts_with("node_modules") || name == "Node_Modules" + std::to_string(i)) {
            const int files = static_cast<int>(random.below(4)); // 0: an empty find
            for (int f = 0; f < files; ++f)
                tree.fileOfSize(child + "/pkg" + std::to_string(f) + "/index.js",
                    static_cast<off_t>(random.below(20000)));
            if (files == 0)
                tree.dir(child);
            if (random.below(3) == 0)
                tree.fileOfSize(child + "/inner/node_modules/deep/x.js", 5000);
        } else {
            tree.dir(child);
            if (random.below(2) == 0)
                tree.fileOfSize(child + "/readme.md", static_cast<off_t>(random.below(3000)));
            // Inside skipped folders too, so a walk that entered them would be caught.
            generate(tree, random, child, depth + 1);
        }
    }
}

class NodeModulesAgainstFind : public ::testing::TestWithParam<std::uint64_t>
{
};

TEST_P(NodeModulesAgainstFind, FindsWhatFindFindsWithSizesNamesAndDates)
{
    TempTree tree;
    Random random(GetParam());
    generate(tree, random, "home", 0);
    tree.fileOfSize("elsewhere/node_modules/a.js", 3000);
    tree.symlink("../elsewhere/node_modules", "home/linked/node_modules");
    tree.symlink("../elsewhere", "home/linkedDir");
    const std::string root = tree.path("home");

    // The same rule for find: report and prune node_modules, prune the skipped names, root
    // excluded from both; links are not followed.
    const auto expectedFound = FindOracle::lines("find " + FindOracle::quote(root)
        + " -mindepth 1 -type d \\( -name node_modules -print "
          "-prune -o "
        + FindOracle::nameTest(NodeModulesScanner::skipNames()) + " -prune \\)");
    ASSERT_FALSE(expectedFound.empty());

    Recorder recorder;
    scan(recorder, { root });

    std::set<std::string> progressProjects;
    for (const auto &[project, count] : recorder.progress)
        progressProjects.insert(project);
    std::set<std::string> expectedProjects;
    std::map<std::string, NodeModulesFind> expectedItems;
    const auto sizes = FindOracle::allocatedBytes(expectedFound);
    const auto dates = FindOracle::mtimeSeconds(expectedFound);
    for (const std::string &path : expectedFound) {
        const std::string project = path.substr(0, path.rfind('/'));
        expectedProjects.insert(project);
        // A folder holding nothing but its own blocks gives no find.
        if (sizes.at(path) > FindOracle::ownBytes(path))
            expectedItems[path] = { project.substr(project.rfind('/') + 1), project, path,
                sizes.at(path), dates.at(path) };
    }
    EXPECT_EQ(recorder.progress.size(), expectedFound.size());
    EXPECT_EQ(progressProjects, expectedProjects);
    // Walking threads report in any order; the counts are 1 to n, each once.
    std::vector<std::int64_t> counts;
    for (const auto &[project, count] : recorder.progress)
        counts.push_back(count);
    std::sort(counts.begin(), counts.end());
    for (std::size_t i = 0; i < counts.size(); ++i)
        EXPECT_EQ(counts[i], static_cast<std::int64_t>(i + 1));

    ASSERT_EQ(recorder.finds.size(), expectedItems.size());
    for (const NodeModulesFind &find : recorder.finds) {
        SCOPED_TRACE(find.nodeModulesPath);
        ASSERT_TRUE(expectedItems.count(find.nodeModulesPath));
        const NodeModulesFind &expected = expectedItems[find.nodeModulesPath];
        EXPECT_EQ(find.projectName, expected.projectName);
        EXPECT_EQ(find.projectPath, expected.projectPath);
        EXPECT_EQ(find.size, expected.size);
        EXPECT_EQ(find.lastModified, expected.lastModified);
        struct stat folder
        {
        };
        ASSERT_EQ(::lstat(find.nodeModulesPath.c_str(), &folder), 0);
        EXPECT_EQ(find.identity, EntryIdentity::fromStat(folder));
    }
    EXPECT_EQ(recorder.lateCalls, 0);
}

INSTANTIATE_TEST_SUITE_P(Seeds, NodeModulesAgainstFind, ::testing::Values(1, 7, 2024),
    [](const auto &info) { return "Seed" + std::to_string(info.param); });

TEST(NodeModulesScanner, RootsAreWalkedInOrderWithCountsStartingAgainPerRoot)
{
    TempTree tree;
    for (const char *path : { "one/a/node_modules/x.js", "one/b/node_modules/x.js",
             "one/c/node_modules/x.js", "two/d/node_modules/x.js" })
        tree.fileOfSize(path, 100);
    tree.dir("two/e/node_modules"); // empty: counted, never delivered
    Recorder recorder;
    scan(recorder, { tree.path("one"), tree.path("two") });
    // Roots one after another; within a root the walking threads report in any order.
    std::vector<std::int64_t> counts;
    for (const auto &[project, count] : recorder.progress)
        counts.push_back(count);
    ASSERT_EQ(counts.size(), 5u);
    std::sort(counts.begin(), counts.begin() + 3);
    std::sort(counts.begin() + 3, counts.end());
    EXPECT_EQ(counts, (std::vector<std::int64_t> { 1, 2, 3, 1, 2 }));
    EXPECT_EQ(foundPaths(recorder),
        (std::set<std::string> { tree.path("one/a/node_modules"), tree.path("one/b/node_modules"),
            tree.path("one/c/node_modules"), tree.path("two/d/node_modules") }));
}

TEST(NodeModulesScanner, RootsAreEnteredWhateverTheirName)
{
    TempTree tree;
    tree.fileOfSize("node_modules/pkg/node_modules/x.js", 100);
    tree.fileOfSize("Library/app/node_modules/x.js", 100);
    Recorder recorder;
    scan(recorder, { tree.path("node_modules"), tree.path("Library") });
    EXPECT_EQ(foundPaths(recorder),
        (std::set<std::string> {
            tree.path("node_modules/pkg/node_modules"), tree.path("Library/app/node_modules") }));
}

TEST(NodeModulesScanner, ExcludedFoldersAreNotEntered)
{
    TempTree tree;
    tree.fileOfSize("work/keep/node_modules/x.js", 100);
    tree.fileOfSize("work/private/app/node_modules/x.js", 100);
    tree.fileOfSize("work/old/node_modules/x.js", 100);
    tree.symlink("work/private", "alias");
    Recorder recorder;
    // One exclusion spelled through a link and one with a trailing "/".
    scan(recorder, { tree.path("work") },
        { tree.path("alias"), tree.path("work/old/node_modules/") });
    EXPECT_EQ(foundPaths(recorder), std::set<std::string> { tree.path("work/keep/node_modules") });
}

TEST(NodeModulesScanner, MissingRootIsSkippedAndTheOthersWalked)
{
    TempTree tree;
    tree.fileOfSize("b/node_modules/x.js", 100);
    Recorder recorder;
    scan(recorder, { tree.path("missing"), tree.path("b") });
    EXPECT_EQ(foundPaths(recorder), std::set<std::string> { tree.path("b/node_modules") });
}

TEST(NodeModulesScanner, CancelledDuringTheWalkStopsAtOnceAndSendsNothingMore)
{
    TempTree tree;
    for (int i = 0; i < 50; ++i)
        tree.fileOfSize("w/p" + std::to_string(i) + "/node_modules/x.js", 4096);
    CancellationToken token;
    Recorder recorder;
    auto progress = recorder.onProgress();
    NodeModulesScanner::scanNodeModules(
        { tree.path("w") }, {},
        DeletionRules(tree.path("home"), XdgEnvironment {}, { tree.path("w") }), token,
        recorder.onItem(),
        [&](const std::string &project, std::int64_t count) {
            progress(project, count);
            token.cancel();
        },
        2);
    recorder.returned = true;
    // Each of the two walking threads stops at its next entry: at most one find each.
    EXPECT_GE(recorder.progress.size(), 1u);
    EXPECT_LE(recorder.progress.size(), 2u);
    EXPECT_LE(recorder.finds.size(), recorder.progress.size());
}

TEST(NodeModulesScanner, CancelledBeforeTheCallWalksNothing)
{
    TempTree tree;
    tree.fileOfSize("w/p/node_modules/x.js", 4096);
    CancellationToken token;
    token.cancel();
    Recorder recorder;
    NodeModulesScanner::scanNodeModules({ tree.path("w") }, {},
        DeletionRules(tree.path("home"), XdgEnvironment {}, { tree.path("w") }), token,
        recorder.onItem(), recorder.onProgress());
    EXPECT_TRUE(recorder.progress.empty());
    EXPECT_TRUE(recorder.finds.empty());
}

TEST(NodeModulesScanner, RecordCarriesTheFind)
{
    const NodeModulesFind find { "web", "/home/a/web", "/home/a/web/node_modules", 8192, 1700000000,
        EntryIdentity { 41, 7 } };
    const auto item = NodeModulesScanner::makeItem(find);
    EXPECT_EQ(item->projectName(), "web");
    EXPECT_EQ(item->projectPath(), "/home/a/web");
    EXPECT_EQ(item->nodeModulesPath(), "/home/a/web/node_modules");
    EXPECT_EQ(item->size(), 8192);
    EXPECT_EQ(item->lastModified(), std::optional<std::int64_t>(1700000000));
    EXPECT_EQ(item->identity(), (EntryIdentity { 41, 7 }));
    EXPECT_FALSE(item->isSelected());
}

} // namespace

// What a find promises is what deleting it frees: its folders' own blocks count, a link's own
// block (a long target, as a package manager's links into its store have) counts, and a file with
// another name outside it (a package store's hard link) counts nothing, since it stays.
TEST(NodeModulesScanner, FindPromisesWhatDeletingItFrees)
{
    TempTree tree;
    tree.file("w/app/package.json", "{}");
    const std::string store = "../.pnpm/some-rather-long-package-name@12.3.4_peer-dependency@5.6.7/"
                              "node_modules/some-rather-long-package-name";
    for (int i = 0; i < 8; ++i)
        tree.symlink(store + std::to_string(i), "w/app/node_modules/pkg" + std::to_string(i));
    tree.symlink(store + "/bin/cli.js", "w/app/node_modules/.bin/cli");
    tree.fileOfSize("w/app/node_modules/left-pad/index.js", 200'000);
    tree.fileOfSize("store/left-pad/lib.js", 204'800);
    tree.hardLink("store/left-pad/lib.js", "w/app/node_modules/left-pad/lib.js");
    tree.fileOfSize("w/app/node_modules/.bin/tool", 50'000);
    tree.hardLink("w/app/node_modules/.bin/tool", "w/app/node_modules/tool/cli.js");
    Recorder recorder;
    scan(recorder, { tree.path("w") });
    ASSERT_EQ(recorder.finds.size(), 1u);
    const NodeModulesFind &find = recorder.finds.front();

    CleanerEnvironment environment;
    environment.home = tree.path("home");
    const CleanOutcome outcome = CleanerService::deleteNodeModules(
        { find.projectName, find.nodeModulesPath, find.size, find.identity }, {}, environment);
    ASSERT_TRUE(outcome.isGone());
    EXPECT_EQ(find.size, outcome.freedBytes);
}

// yarn's unplugged packages (the layout yarn 4 writes, times included) go by their project and
// its own files' date, not by yarn's package key and the fixed 1984 time of what yarn unpacks.
TEST(NodeModulesScanner, YarnUnpluggedPackageGoesByItsProject)
{
    constexpr time_t Yarn1984 = 456789000;
    constexpr time_t Edited = 1765000000;
    TempTree tree;
    const std::string key = "w/shop/.yarn/unplugged/cowsay-npm-1.6.0-4991c1c046";
    tree.fileOfSize(key + "/node_modules/cowsay/index.js", 20'000);
    tree.setMtime(key + "/node_modules/cowsay/index.js", Yarn1984);
    tree.setMtime(key + "/node_modules/cowsay", Yarn1984);
    tree.setMtime(key + "/node_modules", Yarn1984);
    tree.file("w/shop/package.json", "{}");
    tree.file("w/shop/yarn.lock", "");
    tree.setMtime("w/shop/package.json", Edited - 100);
    tree.setMtime("w/shop/yarn.lock", Edited);
    tree.setMtime("w/shop/.yarn", Edited - 50);
    tree.setMtime("w/shop", Edited - 200);
    Recorder recorder;
    scan(recorder, { tree.path("w") });
    ASSERT_EQ(recorder.finds.size(), 1u);
    const NodeModulesFind &find = recorder.finds.front();
    EXPECT_EQ(find.projectName, "shop");
    EXPECT_EQ(find.lastModified, std::optional<std::int64_t>(Edited));
    // The row still points at the unplugged package, so that two of them stay apart.
    EXPECT_EQ(find.nodeModulesPath, tree.path(key + "/node_modules"));
    EXPECT_EQ(find.projectPath, tree.path(key));
}
