/*
 * Tests LargeFileScanner::scanLargeFiles against small trees built on disk. The Recorder collects
 * what the item and progress callbacks deliver, from any walking thread, and flags any callback
 * that arrives after the scan has returned. Table-driven cases compare the reported paths with the
 * expected multiset for the rules on size, extensions, folder names, bundles, links and top-level
 * entries. The remaining tests cover the fields of a find, overlapping roots, exclusions, progress
 * events, kernel file systems, cancellation, the log summary of many walks, and running short of
 * file descriptors.
 */
#include "engines/LargeFileScanner.h"
#include "model/LargeFileItem.h"
#include "platform/LogLimiter.h"
#include "support/DescriptorLimit.h"
#include "support/LogCapture.h"
#include "support/TempTree.h"

#include <algorithm>
#include <dirent.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>

namespace {

// Default minimum size in bytes for the scans below.
constexpr std::int64_t MinSize = 1000;

// Each callback takes the one mutex before appending, because several walks may report at once.
// `returned` is set only once the scan call has come back, so any callback that sees it set is
// counted in lateCalls.
struct Recorder
{
    std::mutex mutex;
    std::vector<LargeFileFind> finds;
    std::vector<LargeFileScanner::ScanProgress> progress;
    std::atomic<bool> returned { false };
    std::atomic<int> lateCalls { 0 };

    LargeFileScanner::FindCallback onItem()
    {
        return [this](const LargeFileFind &find) {
            // Checked before the lock is taken. The tests expect lateCalls to stay zero: no
            // callback may run after scanLargeFiles returns.
            if (returned)
                ++lateCalls;
            std::lock_guard lock(mutex);
            finds.push_back(find);
        };
    }
    LargeFileScanner::ProgressCallback onProgress()
    {
        return [this](const LargeFileScanner::ScanProgress &event) {
            if (returned)
                ++lateCalls;
            std::lock_guard lock(mutex);
            progress.push_back(event);
        };
    }

    // Paths relative to `base`, each as often as it was reported.
    std::multiset<std::string> relativePaths(const std::string &base) const
    {
        std::multiset<std::string> paths;
        // Cuts `base` and the separator after it, so `base` must prefix every find. For example,
        // base /t/r and a find at /t/r/top/a.bin give top/a.bin. It reads finds without the lock,
        // so call it only after the scan has returned.
        for (const LargeFileFind &find : finds)
            paths.insert(find.path.substr(base.size() + 1));
        return paths;
    }
};

// Runs one whole scan on the calling thread with a fresh token. `walks` is forwarded as the
// scanner's last argument.
void scan(Recorder &recorder, const std::vector<std::string> &roots,
    const std::set<std::string> &excluded = {}, std::int64_t minSize = MinSize, int walks = 3)
{
    CancellationToken token;
    LargeFileScanner::scanLargeFiles(
        minSize, roots, excluded, token, recorder.onItem(), recorder.onProgress(), walks);
    // Set after the call returns, so callbacks made during the scan never count as late.
    recorder.returned = true;
}

// One tree shape. `build` adds files under r, where r/top already exists, and `expected` lists
// each reported path relative to r as often as it must appear.
struct RuleCase
{
    const char *name;
    void (*build)(TempTree &);
    std::multiset<std::string> expected; // relative to the tree's "r" folder
};

void PrintTo(const RuleCase &c, std::ostream *os)
{
    *os << c.name;
}

class LargeFileRules : public ::testing::TestWithParam<RuleCase>
{
};

TEST_P(LargeFileRules, ReportsWhatTheRulesAdmit)
{
    TempTree tree;
    // Most cases put their files under r/top, because entries lying directly in r are filtered by
    // rules of their own, as TopLevelEntriesLeftOut shows.
    tree.dir("r/top");
    GetParam().build(tree);
    Recorder recorder;
    scan(recorder, { tree.path("r") });
    EXPECT_EQ(recorder.relativePaths(tree.path("r")), GetParam().expected);
    EXPECT_EQ(recorder.lateCalls, 0);
}

INSTANTIATE_TEST_SUITE_P(Trees, LargeFileRules,
    ::testing::Values(RuleCase { "AtAndAroundTheMinimum",
                          [](TempTree &t) {
                              // Exactly MinSize is reported and MinSize - 1 is not, so the minimum
                              // is inclusive.
                              t.fileOfSize("r/top/exact.bin", MinSize);
                              t.fileOfSize("r/top/below.bin", MinSize - 1);
                              t.fileOfSize("r/top/above.bin", MinSize + 1);
                              t.sparseFile("r/top/sparse.img", 1 << 20); // logical length counts
                          },
                          { "top/exact.bin", "top/above.bin", "top/sparse.img" } },
        RuleCase { "SkippedExtensionsInAnyCase",
            [](TempTree &t) {
                // Extensions are skipped whatever their case, so .LOG goes like .log. Only the
                // last extension counts, so archive.tar.gz stays, and a name that is only a
                // leading dot has no extension.
                t.fileOfSize("r/top/report.LOG", 5000);
                t.fileOfSize("r/top/lib.so", 5000);
                t.fileOfSize("r/top/data.sqlite-wal", 5000);
                t.fileOfSize("r/top/noextension", 5000);
                t.fileOfSize("r/top/.log", 5000); // hidden file, no extension
                t.fileOfSize("r/top/archive.tar.gz", 5000);
            },
            { "top/noextension", "top/.log", "top/archive.tar.gz" } },
        RuleCase { "SkippedFolderNamesMatchExactly",
            [](TempTree &t) {
                // Skipped folder names match exactly: build and Build are skipped, while BUILD and
                // builds are entered.
                for (const char *folder : { "build", "Build", "target", "Caches", "vendor",
                         ".hidden", "NODE_MODULES", "Node_Modules" })
                    t.fileOfSize(std::string("r/top/") + folder + "/big.bin", 5000);
                t.fileOfSize("r/top/BUILD/big.bin", 5000);
                t.fileOfSize("r/top/builds/big.bin", 5000);
            },
            { "top/BUILD/big.bin", "top/builds/big.bin" } },
        RuleCase { "BundlesAreNotEntered",
            [](TempTree &t) {
                // The bundle suffix is matched with its case, so X.App is entered. Tool.framework,
                // lying directly in r, is not entered either.
                for (const char *bundle :
                    { "X.app", "X.appex", "X.xpc", "X.framework", "X.dSYM", "X.bundle" })
                    t.fileOfSize(std::string("r/top/") + bundle + "/big.bin", 5000);
                t.fileOfSize("r/top/X.App/big.bin", 5000);
                t.fileOfSize("r/Tool.framework/big.bin", 5000);
            },
            { "top/X.App/big.bin" } },
        RuleCase { "LinksAreNeverFollowed",
            [](TempTree &t) {
                // The link to a file, the link to a folder inside r/top and the link directly in r
                // are all left unfollowed, so the file outside r never appears.
                t.fileOfSize("outside/big.bin", 5000);
                t.symlink("../../outside/big.bin", "r/top/link.bin");
                t.symlink("../../outside", "r/top/linkdir");
                t.symlink("../outside", "r/linked");
            },
            {} },
        RuleCase { "HardLinksAreTwoPathsEachOnce",
            [](TempTree &t) {
                // Two names for one inode are both reported, each once.
                t.fileOfSize("r/top/a.bin", 5000);
                t.hardLink("r/top/a.bin", "r/top/sub/b.bin");
            },
            { "top/a.bin", "top/sub/b.bin" } },
        RuleCase { "TopLevelEntriesLeftOut",
            [](TempTree &t) {
                // Files directly in r with these names are left out even though they are plain
                // files; kept.iso passes.
                for (const char *entry :
                    { ".dotfile", "Library", "node_Modules", "Old.app", "build" })
                    t.fileOfSize(std::string("r/") + entry, 5000);
                t.fileOfSize("r/kept.iso", 5000);
            },
            { "kept.iso" } }),
    [](const auto &info) { return std::string(info.param.name); });

// A file lying directly in a granted folder is where a walk starts; it is still named by its own
// name, which a row cut short at the right would otherwise lose first.
TEST(LargeFileScanner, TopLevelFileIsNamedByItsOwnName)
{
    TempTree tree;
    tree.fileOfSize("r/disk.img", 4096);
    tree.fileOfSize("r/media/movie.mov", 8192);
    // A fixed mtime, so that lastModified can be compared exactly.
    tree.setMtime("r/media/movie.mov", 1500000000);
    Recorder recorder;
    scan(recorder, { tree.path("r") });
    ASSERT_EQ(recorder.finds.size(), 2u);
    // Keyed by path, because walks may report in any order.
    std::map<std::string, LargeFileFind> byPath;
    for (const LargeFileFind &find : recorder.finds)
        byPath[find.path] = find;
    EXPECT_EQ(byPath.at(tree.path("r/disk.img")).name, "disk.img");
    const LargeFileFind &movie = byPath.at(tree.path("r/media/movie.mov"));
    EXPECT_EQ(movie.name, "movie.mov");
    EXPECT_EQ(movie.size, 8192);
    EXPECT_EQ(movie.lastModified, 1500000000);
    EXPECT_EQ(movie.identity.size, 8192);
    // The inode is only checked to be set, since its value depends on the file system.
    EXPECT_NE(movie.identity.inode, 0u);

    // The item built from the find must carry the same path and identity, with the mtime as an
    // optional.
    const auto item = LargeFileScanner::makeItem(movie);
    EXPECT_EQ(item->path(), movie.path);
    EXPECT_EQ(item->lastModified(), std::optional<std::int64_t>(1500000000));
    EXPECT_EQ(item->identity(), movie.identity);
}

TEST(LargeFileScanner, OverlappingRootsReportEachPathOnce)
{
    TempTree tree;
    tree.fileOfSize("r/a/one.bin", 5000);
    tree.fileOfSize("r/a/b/two.bin", 5000);
    Recorder recorder;
    // The same folder is spelled three ways: r, a folder inside it, and r with a trailing slash.
    // The multiset would show any file reported twice.
    scan(recorder, { tree.path("r"), tree.path("r/a"), tree.path("r/") });
    EXPECT_EQ(recorder.relativePaths(tree.path("r")),
        (std::multiset<std::string> { "a/one.bin", "a/b/two.bin" }));
}

TEST(LargeFileScanner, ExcludedFoldersAndFilesAreLeftOut)
{
    TempTree tree;
    tree.fileOfSize("r/keep/a.bin", 5000);
    tree.fileOfSize("r/keep/private/b.bin", 5000);
    tree.fileOfSize("r/keep/c.bin", 5000);
    tree.fileOfSize("r/gone/d.bin", 5000);
    // alias links to r/keep, so the exclusion alias/private/ names r/keep/private through a link
    // and with a trailing slash.
    tree.symlink("r/keep", "alias");
    Recorder recorder;
    scan(recorder, { tree.path("r") },
        { tree.path("alias/private/"), tree.path("r/keep/c.bin"), tree.path("r/gone") });
    EXPECT_EQ(recorder.relativePaths(tree.path("r")), std::multiset<std::string> { "keep/a.bin" });
}

TEST(LargeFileScanner, EveryTopLevelEntrySendsOneFinalProgressEvent)
{
    TempTree tree;
    for (const char *entry : { "a", "b", "c", "d" })
        tree.fileOfSize(std::string("r/") + entry + "/x.bin", 5000);
    Recorder recorder;
    // Two walks, so entries finish in any order; the checks below do not rely on that order.
    scan(recorder, { tree.path("r") }, {}, MinSize, 2);
    std::multiset<std::string> finishedEntries;
    double lastFraction = 0;
    for (const auto &event : recorder.progress) {
        // Events naming a .bin file come from finds. The others are the final events of the
        // top-level entries a, b, c and d.
        if (event.currentPath.ends_with(".bin"))
            continue;
        finishedEntries.insert(event.currentPath.substr(tree.path("r").size() + 1));
        // The maximum is kept rather than the last value, because entries finish out of order;
        // after all four it must be exactly 1.
        lastFraction = std::max(lastFraction, event.fraction);
    }
    EXPECT_EQ(finishedEntries, (std::multiset<std::string> { "a", "b", "c", "d" }));
    EXPECT_DOUBLE_EQ(lastFraction, 1.0);
    EXPECT_EQ(recorder.progress.size(), 8u); // one per find, one per finished entry
    // The last event delivered carries the total of 4 finds.
    EXPECT_EQ(recorder.progress.back().foundCount, 4);
}

TEST(LargeFileScanner, RootsWithoutEntriesSendNothing)
{
    TempTree tree;
    // The only entry of r is hidden and the missing root has none, so no find and no progress
    // event may be sent.
    tree.fileOfSize("r/.hidden/x.bin", 5000);
    Recorder recorder;
    scan(recorder, { tree.path("r"), tree.path("missing") });
    EXPECT_TRUE(recorder.finds.empty());
    EXPECT_TRUE(recorder.progress.empty());
}

TEST(LargeFileScanner, KernelViewsAreNeverWalkedUnderTheSystemRoot)
{
    // "/" with every real top-level entry excluded: only the kernel and device views remain,
    // where /proc/kcore and /sys files would pass any minimum.
    std::set<std::string> excluded;
    DIR *dir = ::opendir("/");
    ASSERT_NE(dir, nullptr);
    while (const dirent *entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name != "proc" && name != "sys" && name != "dev" && name != "run")
            excluded.insert("/" + name);
    }
    ::closedir(dir);
    Recorder recorder;
    // A minimum of one byte, so any file the walk reached would be reported.
    scan(recorder, { "/" }, excluded, 1);
    for (const LargeFileFind &find : recorder.finds)
        ADD_FAILURE() << "reported " << find.path;
    // The recorder is reused, so finds must still be empty after both scans. Naming /proc and /sys
    // as roots must report nothing as well.
    scan(recorder, { "/proc", "/sys" }, {}, 1);
    EXPECT_TRUE(recorder.finds.empty());
}

TEST(LargeFileScanner, CancelledScanStartsNoFurtherWalkAndSendsNothingMore)
{
    TempTree tree;
    for (int i = 0; i < 20; ++i)
        tree.fileOfSize("r/e" + std::to_string(i) + "/x.bin", 5000);
    CancellationToken token;
    Recorder recorder;
    auto onItem = recorder.onItem();
    LargeFileScanner::scanLargeFiles(
        MinSize, { tree.path("r") }, {}, token,
        [&](const LargeFileFind &find) {
            onItem(find);
            // Cancelled inside the first find's callback, with a single walk, so that walk is the
            // only one that can still send events.
            token.cancel();
        },
        recorder.onProgress(), 1);
    recorder.returned = true;
    EXPECT_EQ(recorder.finds.size(), 1u);
    // The find's own event and the final event of its entry, which fraction shows unfinished.
    ASSERT_EQ(recorder.progress.size(), 2u);
    // One of twenty entries finished: 1 / 20 = 0.05.
    EXPECT_DOUBLE_EQ(recorder.progress.back().fraction, 1.0 / 20);
}

} // namespace

// Every file of a flat folder is a walk of its own: without a limit each logs its own line.
TEST(LargeFileScannerLog, PerWalkLinesBeyondTheFirstFewHundredAreSummedUp)
{
    // 1000 one-byte files directly in r. Each is a walk of its own and none reaches the minimum,
    // so only the log is checked.
    TempTree tree;
    for (int i = 0; i < 1000; ++i)
        tree.file("r/f" + std::to_string(i), "x");
    LogCapture log("LargeFileScanner");
    Recorder recorder;

    scan(recorder, { tree.path("r") });

    // The summary counts the walks beyond the limit: 1000 walks minus the DefaultLimit lines
    // already logged must come to 800.
    EXPECT_EQ(log.startingWith("Walk of ").size(), LogLimiter::DefaultLimit);
    EXPECT_EQ(log.startingWith("... and "),
        std::vector<std::string> { "... and 800 more walks complete" });
}

// 200 files three folders deep under 20 top-level folders: walkers together want more folders
// open at once than a low descriptor limit leaves. They take turns where they can; a folder that
// still finds no descriptor is returned as an issue and logged, so no file is lost without a word.
TEST(LargeFileScannerDescriptors, LosesNoFileSilentlyUnderALowLimit)
{
    TempTree tree;
    std::multiset<std::string> expected;
    for (int top = 0; top < 20; ++top) {
        for (int sub = 0; sub < 10; ++sub) {
            const std::string relative
                = "t" + std::to_string(top) + "/s" + std::to_string(sub) + "/deep/f.bin";
            // Twice the minimum, so every file is reported if its folder can be read.
            tree.fileOfSize("r/" + relative, 2 * MinSize);
            expected.insert(relative);
        }
    }
    LogCapture log("LargeFileScanner");
    Recorder recorder;
    std::vector<WalkIssue> issues;
    {
        // Twelve descriptors above those already open, to be shared by 8 walks going three folders
        // deep under 20 top-level folders.
        const DescriptorLimit limit(static_cast<rlim_t>(DescriptorLimit::openCount() + 12));
        ASSERT_TRUE(limit.applied());
        CancellationToken token;
        issues = LargeFileScanner::scanLargeFiles(
            MinSize, { tree.path("r") }, {}, token, recorder.onItem(), recorder.onProgress(), 8);
    }
    const std::multiset<std::string> found = recorder.relativePaths(tree.path("r"));
    for (const std::string &relative : expected) {
        if (found.count(relative))
            continue;
        const std::string path = tree.path("r/" + relative);
        const bool isReported = std::any_of(issues.begin(), issues.end(),
            [&path](const WalkIssue &issue) { return path.rfind(issue.path + "/", 0) == 0; });
        EXPECT_TRUE(isReported) << relative << " was neither found nor reported";
    }
    // Errors are logged exactly when issues are returned: both are empty, or neither is.
    EXPECT_EQ(log.errors().empty(), issues.empty());
}

// With no descriptor to spare and no other walk to wait for, the folder is reported, never
// dropped without a word.
TEST(LargeFileScannerDescriptors, SaysSoWhenAFolderCannotBeOpened)
{
#if defined(__SANITIZE_ADDRESS__)
    // The sanitizers' pointer checks open a pipe of their own, which this test leaves no room for.
    GTEST_SKIP() << "needs every descriptor but one taken, which the sanitizer runtime cannot bear";
#endif
    TempTree tree;
    tree.fileOfSize("r/t/inner/f.bin", 2 * MinSize);
    tree.fileOfSize("r/t/g.bin", 2 * MinSize);
    LogCapture log("LargeFileScanner");
    Recorder recorder;
    std::vector<WalkIssue> issues;
    {
        // Exactly one descriptor left: enough to list the root, then to read one folder at a time.
        const DescriptorLimit limit(static_cast<rlim_t>(DescriptorLimit::openCount() + 8));
        ASSERT_TRUE(limit.applied());
        std::vector<int> held;
        // Duplicates descriptor 0 until dup fails, taking every free descriptor. Closing the last
        // one then leaves exactly one free.
        for (int fd = ::dup(0); fd >= 0; fd = ::dup(0))
            held.push_back(fd);
        ASSERT_FALSE(held.empty());
        ::close(held.back());
        held.pop_back();
        CancellationToken token;
        // With a single walk there is no other walk to wait for. The expected result is that g.bin
        // in r/t is found and r/t/inner is the one issue.
        issues = LargeFileScanner::scanLargeFiles(
            MinSize, { tree.path("r") }, {}, token, recorder.onItem(), recorder.onProgress(), 1);
        // Released before the block ends, so that later tests get their descriptors back.
        for (int fd : held)
            ::close(fd);
    }
    EXPECT_EQ(recorder.relativePaths(tree.path("r")), std::multiset<std::string> { "t/g.bin" });
    ASSERT_EQ(issues.size(), 1u);
    EXPECT_EQ(issues.front().path, tree.path("r/t/inner"));
    // Exactly one critical line, naming the folder and the errno of the failed open.
    EXPECT_EQ(log.errors(),
        std::vector<std::string> { "Cannot open: " + tree.path("r/t/inner") + " (errno=24)" });
}
