#include "model/DirectoryWalk.h"
#include "concurrency/WorkerPool.h"
#include "model/FileSizeCalculator.h"
#include "model/ParallelWalk.h"
#include "model/VisitedFolders.h"
#include "support/DescriptorLimit.h"
#include "support/TempTree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <thread>

#include <time.h>

namespace {

// `find`'s view of a tree: every path with its type letter, links not followed.
std::multiset<std::string> findEntries(const std::string &root)
{
    const std::string command = "find '" + root + "' -printf '%y %p\\n'";
    std::unique_ptr<FILE, int (*)(FILE *)> pipe(popen(command.c_str(), "r"), &pclose);
    std::multiset<std::string> lines;
    char buffer[8192];
    while (pipe && std::fgets(buffer, sizeof buffer, pipe.get())) {
        std::string line = buffer;
        if (!line.empty() && line.back() == '\n')
            line.pop_back();
        lines.insert(line);
    }
    return lines;
}

char typeLetter(const DirectoryWalk::Entry &entry)
{
    switch (entry.kind) {
    case DirectoryWalk::Kind::Directory:
        return 'd';
    case DirectoryWalk::Kind::File:
        return 'f';
    case DirectoryWalk::Kind::Other:
        return 'l'; // the trees here hold no other kind of entry
    default:
        return '?';
    }
}

// A chain of `depth` nested folders, each with a file, and a side branch every tenth level, so
// the walk comes back to folders whose descriptors it gave back.
std::string buildDeepTree(TempTree &tree, int depth)
{
    std::string relative = "deep";
    for (int level = 0; level < depth; ++level) {
        tree.fileOfSize(relative + "/f" + std::to_string(level), 1000 + level);
        if (level % 10 == 0)
            tree.fileOfSize(relative + "/side/s", 3000);
        relative += "/d";
    }
    tree.dir(relative);
    return tree.path("deep");
}

} // namespace

TEST(DirectoryWalk, ShowsWhatFindShowsWithoutFollowingLinks)
{
    TempTree tree;
    TempTree outside;
    outside.file("secret/inside.txt", "x");
    tree.file("t/a/one.txt", "1");
    tree.file("t/a/b/c/two.txt", "2");
    tree.dir("t/empty");
    tree.symlink(outside.path("secret"), "t/a/to-outside");
    tree.symlink("../a", "t/a/b/loop");
    tree.symlink("missing", "t/dangling");
    for (const std::string &start : { tree.path("t"), tree.path("t") + "/" }) {
        std::multiset<std::string> seen;
        int done = 0;
        DirectoryWalk::walk(start, {}, [&](const DirectoryWalk::Entry &entry) {
            if (entry.kind == DirectoryWalk::Kind::DirectoryDone)
                ++done;
            else
                seen.insert(std::string(1, typeLetter(entry)) + " " + entry.path);
            return DirectoryWalk::Step::Enter;
        });
        EXPECT_EQ(seen, findEntries(start)) << start;
        EXPECT_EQ(done, 5) << start; // t, a, b, c, empty
    }
}

TEST(DirectoryWalk, SkippedFolderIsNotEnteredAndClaimsKeepAFolderToOneWalk)
{
    TempTree tree;
    tree.file("t/keep/x.txt", "x");
    tree.file("t/skip/y.txt", "y");
    VisitedFolders visited;
    DirectoryWalk::Options options;
    options.visited = &visited;
    std::set<std::string> files;
    const auto visit = [&](const DirectoryWalk::Entry &entry) {
        if (entry.kind == DirectoryWalk::Kind::File)
            files.insert(entry.path);
        return entry.name == "skip" ? DirectoryWalk::Step::Skip : DirectoryWalk::Step::Enter;
    };
    EXPECT_TRUE(DirectoryWalk::walk(tree.path("t"), options, visit));
    EXPECT_EQ(files, std::set<std::string> { tree.path("t/keep/x.txt") });
    files.clear();
    // The second walk of the same folder under the same claims enters nothing.
    DirectoryWalk::walk(tree.path("t/keep"), options, visit);
    EXPECT_TRUE(files.empty());
}

TEST(DirectoryWalk, HoldsFewFoldersOpenWhateverTheDepth)
{
    TempTree tree;
    const std::string root = buildDeepTree(tree, 300);
    const int before = DescriptorLimit::openCount();
    int most = 0;
    std::multiset<std::string> seen;
    DirectoryWalk::Options options;
    options.maxOpenFolders = 4;
    DirectoryWalk::walk(root, options, [&](const DirectoryWalk::Entry &entry) {
        if (entry.kind == DirectoryWalk::Kind::File)
            most = std::max(most, DescriptorLimit::openCount() - before);
        if (entry.kind != DirectoryWalk::Kind::DirectoryDone)
            seen.insert(std::string(1, typeLetter(entry)) + " " + entry.path);
        return DirectoryWalk::Step::Enter;
    });
    EXPECT_EQ(seen, findEntries(root));
    EXPECT_LE(most, 4);
    EXPECT_EQ(DescriptorLimit::openCount(), before);
}

class LowDescriptorLimit : public ::testing::TestWithParam<int>
{
};

TEST_P(LowDescriptorLimit, SizesADeepTreeExactly)
{
    TempTree tree;
    const std::string root = buildDeepTree(tree, 200);
    std::int64_t expected = 0;
    {
        CancellationToken token;
        expected = FileSizeCalculator::walkSize(root, nullptr, token);
    }
    ASSERT_GT(expected, 200 * 1000);
    const int threads = GetParam();
    std::int64_t measured = 0;
    {
        // Room for the open files of the process, plus a few per walking thread: far fewer than
        // the tree's depth.
        const DescriptorLimit limit(
            static_cast<rlim_t>(DescriptorLimit::openCount() + 6 * threads));
        ASSERT_TRUE(limit.applied());
        CancellationToken token;
        measured = FileSizeCalculator::walkSize(root, nullptr, token, nullptr, threads);
    }
    EXPECT_EQ(measured, expected);
}

INSTANTIATE_TEST_SUITE_P(Threads, LowDescriptorLimit, ::testing::Values(1, 2),
    [](const auto &info) { return "Threads" + std::to_string(info.param); });

TEST(ParallelWalk, ShowsEveryEntryOnceAtItsTrueDepth)
{
    TempTree tree;
    for (int a = 0; a < 6; ++a) {
        for (int b = 0; b < 6; ++b)
            tree.file("t/a" + std::to_string(a) + "/b" + std::to_string(b) + "/c/file", "x");
    }
    const std::string root = tree.path("t");
    std::mutex lock;
    std::multiset<std::string> seen;
    std::map<std::string, int> depths;
    ParallelWalk::run(root, 4, {}, [&](const DirectoryWalk::Entry &entry, int) {
        std::lock_guard guard(lock);
        if (entry.kind == DirectoryWalk::Kind::DirectoryDone)
            depths[entry.path] = entry.depth;
        else
            seen.insert(std::string(1, typeLetter(entry)) + " " + entry.path);
        return DirectoryWalk::Step::Enter;
    });
    EXPECT_EQ(seen, findEntries(root));
    EXPECT_EQ(depths[root], 0);
    EXPECT_EQ(depths[tree.path("t/a3")], 1);
    EXPECT_EQ(depths[tree.path("t/a3/b2/c")], 3);
    EXPECT_EQ(depths.size(), 1u + 6 + 36 + 36);
}

// A walker that spends its time off the CPU reading from the disk (a cold tree) lets more walkers
// in beyond its CPU budget, which share the tree and give their lent slots back at the end; one
// that is off the CPU without reading (asleep on a lock, or on a loaded machine) or on the CPU
// walks alone. Every entry is still shown once either way. The disk reads are the test's own.
struct WaitCase
{
    const char *name;
    bool sleeps; // each folder costs the walker 1 ms asleep, or 1 ms on its CPU
    bool reads; // ... and counts as a read from the disk
    bool admitsMore;
};

class ParallelWalkWaiting : public ::testing::TestWithParam<WaitCase>
{
};

thread_local long testDiskReads = 0;

TEST_P(ParallelWalkWaiting, AdmitsMoreWalkersOnlyWhileReadingTheDisk)
{
    TempTree tree;
    for (int i = 0; i < 200; ++i)
        tree.file("t/f" + std::to_string(i) + "/file", "x");
    const std::string root = tree.path("t");
    const WaitCase wait = GetParam();
    const auto spend = [wait] {
        if (wait.reads)
            ++testDiskReads;
        if (wait.sleeps) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            return;
        }
        timespec start {}, now {};
        ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &start);
        do
            ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        while ((now.tv_sec - start.tv_sec) * 1'000'000'000L + (now.tv_nsec - start.tv_nsec)
            < 1'000'000L);
    };
    std::mutex lock;
    std::multiset<std::string> seen;
    std::set<int> threads;
    ParallelWalk::Options options;
    options.diskReads = [] { return testDiskReads; };
    ParallelWalk::run(root, 1, options, [&](const DirectoryWalk::Entry &entry, int thread) {
        if (entry.kind == DirectoryWalk::Kind::Directory)
            spend();
        std::lock_guard guard(lock);
        threads.insert(thread);
        if (entry.kind != DirectoryWalk::Kind::DirectoryDone)
            seen.insert(std::string(1, typeLetter(entry)) + " " + entry.path);
        return DirectoryWalk::Step::Enter;
    });
    EXPECT_EQ(seen, findEntries(root));
    EXPECT_EQ(threads.size() > 1, wait.admitsMore);
    EXPECT_LT(*threads.rbegin(), ParallelWalk::walkerCount(1));
    EXPECT_EQ(WorkerPool::shared().counts().lent, 0);
}

INSTANTIATE_TEST_SUITE_P(Walkers, ParallelWalkWaiting,
    ::testing::Values(WaitCase { "ReadingTheDisk", true, true, true },
        WaitCase { "AsleepWithoutReading", true, false, false },
        WaitCase { "OnCpu", false, false, false }),
    [](const auto &info) { return std::string(info.param.name); });
