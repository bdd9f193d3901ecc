/*
 * Tests the candidate walk by building small trees of sparse files, links and folders in a
 * TempTree, walking one item through DuplicateScanner::indexTree with a fresh WalkContext, and
 * comparing the records with an expected list. The walk helper turns each record's absolute path
 * into one relative to the tree root and sorts the list, so a case's expectation does not depend
 * on the order the walk visits entries. It also reads how many candidates the SizeAccumulator
 * counted. Parameterised cases cover pruning, size and extension rules and links. Separate tests
 * check the record's fields, exclusions, a cancelled walk and WalkRules::listTopLevel.
 */
#include "analysis/DuplicateCandidateWalk.h"
#include "DuplicateTestSupport.h"
#include "concurrency/CancellationToken.h"
#include "engines/WalkRules.h"
#include "model/SizeAccumulator.h"
#include "support/TempTree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>

namespace {

using DirEntry = WalkRules::ListedEntry;

// Outcome of one walk: paths for comparison, the records in the order indexTree appended them, and
// the value the accumulator reached.
struct Walk
{
    std::vector<std::string> paths; // relative to the tree, sorted
    std::vector<FileRecord> records;
    std::int64_t counted = 0;
};

// Each call gets its own token, accumulator, counter and output, so walks never share state. When
// cancelled is true the token is cancelled before indexTree runs, so the walk starts already
// stopped.
Walk walk(const TempTree &tree, const std::string &item, const PathSet &excluded = {},
    bool cancelled = false)
{
    CancellationToken token;
    if (cancelled)
        token.cancel();
    SizeAccumulator candidates;
    std::atomic<std::int64_t> completed { 0 };
    // A default-constructed callback, because these tests watch no progress.
    const DuplicateScanner::ProgressCallback progress;
    const DuplicateScanner::WalkContext context { excluded, token, candidates, completed, 1,
        progress };
    std::deque<FileRecord> out;
    DuplicateScanner::indexTree(tree.path(item), context, out);
    Walk result;
    for (const FileRecord &record : out) {
        // Strips the root and the separator after it. With root /tmp/t, the record /tmp/t/a/x.bin
        // becomes a/x.bin. This assumes every record lies under the root.
        result.paths.push_back(record.path.substr(tree.root().size() + 1));
        result.records.push_back(record);
    }
    std::sort(result.paths.begin(), result.paths.end());
    result.counted = candidates.value();
    return result;
}

// One tree shape. The build function creates the tree, item is the path walked relative to the
// root, and expected lists the sorted relative paths of the records.
struct WalkCase
{
    const char *name;
    void (*build)(TempTree &tree);
    const char *item; // the work item walked
    std::vector<std::string> expected;
    // Prints only the case name, so a gtest failure names the case instead of dumping the struct.
    friend void PrintTo(const WalkCase &c, std::ostream *out) { *out << c.name; }
};

class CandidateWalk : public ::testing::TestWithParam<WalkCase>
{
};

TEST_P(CandidateWalk, RecordsExactlyTheCandidateFiles)
{
    TempTree tree;
    GetParam().build(tree);

    const Walk result = walk(tree, GetParam().item);

    EXPECT_EQ(result.paths, GetParam().expected);
    // Each recorded candidate must be counted exactly once, so the accumulator's value has to
    // equal the number of expected paths.
    EXPECT_EQ(result.counted, static_cast<std::int64_t>(GetParam().expected.size()));
}

// The last lambda names each test after its case name, so the names must be unique and valid as
// gtest identifiers.
INSTANTIATE_TEST_SUITE_P(Trees, CandidateWalk,
    ::testing::Values(
        WalkCase { "HiddenFileDeepInsideIsACandidate",
            [](TempTree &t) { t.sparseFile("a/b/.data.bin", 2 * MiB); }, "a", { "a/b/.data.bin" } },
        WalkCase { "HiddenAndToolFoldersArePruned",
            [](TempTree &t) {
                // Of these five 5 MiB files only keep/x.bin is expected. The hidden folder, a
                // build folder one level down, the mixed-case Node_Modules and the .bundle folder
                // are all expected to be pruned.
                t.sparseFile("a/.cache/x.bin", 5 * MiB);
                t.sparseFile("a/sub/build/x.bin", 5 * MiB);
                t.sparseFile("a/Node_Modules/x.bin", 5 * MiB);
                t.sparseFile("a/X.bundle/x.bin", 5 * MiB);
                t.sparseFile("a/keep/x.bin", 5 * MiB);
            },
            "a", { "a/keep/x.bin" } },
        WalkCase { "FileNamedLikeAToolFolderIsACandidate",
            [](TempTree &t) { t.sparseFile("a/build", 3 * MiB); }, "a", { "a/build" } },
        WalkCase { "WalkRootWithASkippedNameIsStillWalked",
            [](TempTree &t) { t.sparseFile("build/x.bin", 3 * MiB); }, "build", { "build/x.bin" } },
        WalkCase { "BundleRootYieldsNothing",
            [](TempTree &t) { t.sparseFile("Tool.framework/x.bin", 3 * MiB); }, "Tool.framework",
            {} },
        WalkCase { "BundleSuffixIsCaseSensitive",
            [](TempTree &t) { t.sparseFile("a/Thing.App/x.bin", 3 * MiB); }, "a",
            { "a/Thing.App/x.bin" } },
        WalkCase { "MinimumSizeIsOneMebibyte",
            [](TempTree &t) {
                // Only the file of exactly one MiB is expected. One byte less is not, and neither
                // is an empty file, so the bound is inclusive.
                t.sparseFile("a/exact.bin", MiB);
                t.sparseFile("a/short.bin", MiB - 1);
                t.file("a/empty.bin");
            },
            "a", { "a/exact.bin" } },
        WalkCase { "SkippedExtensionsIgnoreCase",
            [](TempTree &t) {
                // Upper- and mixed-case names of these extensions are still expected to be
                // skipped, while archive.tar and the file named only .log stay candidates.
                t.sparseFile("a/LIBFOO.DYLIB", 5 * MiB);
                t.sparseFile("a/x.Sqlite-Wal", 5 * MiB);
                t.sparseFile("a/archive.tar", 5 * MiB);
                t.sparseFile("a/.log", 5 * MiB);
            },
            "a", { "a/.log", "a/archive.tar" } },
        WalkCase { "LinksAreNeverFollowed",
            [](TempTree &t) {
                // The real file lies outside a. Neither the file link nor the folder link may lead
                // the walk to it, so nothing is expected.
                t.sparseFile("other/real.bin", 10 * MiB);
                t.symlink("../other/real.bin", "a/link.bin");
                t.symlink("../other", "a/dirlink");
            },
            "a", {} },
        WalkCase { "LinkAsWorkItemIsNotRecorded",
            [](TempTree &t) {
                t.sparseFile("other/real.bin", 10 * MiB);
                // The link itself is the walked item, and it is not recorded even though its
                // target is a 10 MiB regular file.
                t.symlink("other/real.bin", "link.bin");
            },
            "link.bin", {} }),
    [](const auto &info) { return std::string(info.param.name); });

TEST(CandidateWalkRecords, KeepWhatTheWalkSawAndLeaveTheNameToTheReport)
{
    TempTree tree;
    tree.sparseFile("x.bin", 2 * MiB);
    // A nonzero nanosecond part checks that the record keeps sub-second precision and not just
    // whole seconds.
    tree.setMtime("x.bin", 1'650'000'000, 123'456'789);
    struct stat info
    {
    };
    // This lstat is taken after setMtime, so it is the identity the record must match.
    ASSERT_EQ(::lstat(tree.path("x.bin").c_str(), &info), 0);

    const Walk result = walk(tree, "x.bin");

    ASSERT_EQ(result.records.size(), 1u);
    const FileRecord &record = result.records[0];
    EXPECT_EQ(record.path, tree.path("x.bin"));
    // A walked file's name is its last component like any other's, filled in when reported.
    EXPECT_TRUE(record.name.empty());
    // The identity the walk records must equal one built from lstat of the same file.
    EXPECT_EQ(record.identity(), FileIdentity::fromStat(info));
    EXPECT_EQ(record.mtimeNanoseconds, 123'456'789);
}

TEST(CandidateWalkRecords, ExcludedFolderIsPrunedButNotItsNamesakes)
{
    TempTree tree;
    tree.sparseFile("a/skip/x.bin", 2 * MiB);
    tree.sparseFile("a/skipper/x.bin", 2 * MiB);
    tree.sparseFile("a/one.bin", 2 * MiB);

    // An excluded folder and an excluded file are both passed. The folder skipper shares skip's
    // leading characters yet must survive, so the exclusion matches whole paths, not string
    // prefixes.
    const Walk result = walk(tree, "a", { tree.path("a/skip"), tree.path("a/one.bin") });

    EXPECT_EQ(result.paths, std::vector<std::string> { "a/skipper/x.bin" });
}

TEST(CandidateWalkRecords, StoppedWalkRecordsNothingAndCountsNothing)
{
    TempTree tree;
    tree.sparseFile("a/x.bin", 2 * MiB);
    // The log is captured to check that a stopped walk reports nothing.
    LogCapture log("DuplicateScanner");

    // Cancelled before the walk starts, so the result must have no paths, a count of 0 and no log
    // lines.
    const Walk result = walk(tree, "a", {}, true);

    EXPECT_TRUE(result.paths.empty());
    EXPECT_EQ(result.counted, 0);
    EXPECT_TRUE(log.texts().empty());
}

TEST(CandidateListing, DropsHiddenToolAndAppEntriesAndTakesTheTypeFromTheListing)
{
    TempTree tree;
    tree.file(".hidden");
    tree.dir(".hdir");
    tree.file("build");
    tree.dir("vendor");
    tree.dir("Node_Modules");
    tree.dir("Foo.app");
    tree.dir("Foo.App");
    tree.file("normal.bin");
    tree.dir("dir");
    tree.symlink("dir", "dirlink");
    tree.dir("excluded");

    // Expected result: Foo.App stays because the suffix match is case sensitive, and dirlink is
    // reported as not a folder because its type comes from the link itself. The hidden entries,
    // build, vendor, Node_Modules, Foo.app and the excluded folder are dropped.
    auto entries = WalkRules::listTopLevel(tree.root(), { tree.path("excluded") });

    std::sort(entries.begin(), entries.end(),
        [](const DirEntry &a, const DirEntry &b) { return a.path < b.path; });
    std::vector<std::pair<std::string, bool>> seen;
    for (const DirEntry &entry : entries)
        seen.emplace_back(entry.path.substr(tree.root().size() + 1), entry.isDir);
    EXPECT_EQ(seen,
        (std::vector<std::pair<std::string, bool>> {
            { "Foo.App", true }, { "dir", true }, { "dirlink", false }, { "normal.bin", false } }));
    // A root that does not exist gives an empty list rather than a failure.
    EXPECT_TRUE(WalkRules::listTopLevel(tree.path("missing"), {}).empty());
}

} // namespace
