#include "engines/SplitWalk.h"
#include "engines/FindOracle.h"
#include "support/TempTree.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <mutex>

namespace {

// Wide and deep enough that idle threads are handed folders at several depths.
void buildTree(TempTree &tree)
{
    for (int a = 0; a < 6; ++a) {
        for (int b = 0; b < 5; ++b) {
            const std::string folder = "t/a" + std::to_string(a) + "/b" + std::to_string(b);
            tree.file(folder + "/c/d/e/file");
            tree.file(folder + "/skip" + std::to_string(b) + "/hidden/file");
        }
    }
    tree.symlink("../t/a0", "t/linked");
}

class SplitWalkThreads : public ::testing::TestWithParam<int>
{
};

TEST_P(SplitWalkThreads, VisitsEveryFolderOnceAndNothingBelowASkippedOne)
{
    TempTree tree;
    buildTree(tree);
    const std::string root = tree.path("t");
    std::mutex mutex;
    std::multiset<std::string> visited;
    int roots = 0;
    CancellationToken token;
    const auto outcome = SplitWalk::run(
        root, GetParam(), token,
        [&](const DirectoryWalk::Entry &entry, bool isRoot) {
            std::lock_guard lock(mutex);
            visited.insert(entry.path);
            roots += isRoot ? 1 : 0;
            return entry.name.starts_with("skip") ? SplitWalk::Step::Skip : SplitWalk::Step::Enter;
        },
        [](const char *, int) { ADD_FAILURE() << "unexpected access error"; });
    EXPECT_FALSE(outcome.cancelled);
    EXPECT_EQ(roots, 1);
    const auto expected = FindOracle::lines(
        "find " + FindOracle::quote(root) + " -type d -print -name 'skip*' -prune");
    EXPECT_EQ(visited, std::multiset<std::string>(expected.begin(), expected.end()));
}

INSTANTIATE_TEST_SUITE_P(Counts, SplitWalkThreads, ::testing::Values(1, 2, 8),
    [](const auto &info) { return "Threads" + std::to_string(info.param); });

TEST(SplitWalk, StopsAtTheTokenAndSaysSo)
{
    TempTree tree;
    buildTree(tree);
    CancellationToken token;
    std::atomic<int> visits { 0 };
    const auto outcome = SplitWalk::run(
        tree.path("t"), 4, token,
        [&](const DirectoryWalk::Entry &, bool) {
            if (++visits == 3)
                token.cancel();
            return SplitWalk::Step::Enter;
        },
        [](const char *, int) {});
    EXPECT_TRUE(outcome.cancelled);
    EXPECT_LE(visits.load(), 3 + 4); // each thread stops at its next entry
}

TEST(SplitWalk, MissingRootIsReportedNotWalked)
{
    TempTree tree;
    CancellationToken token;
    int visits = 0;
    std::vector<int> errors;
    const SplitWalk::Outcome outcome = SplitWalk::run(
        tree.path("missing"), 2, token,
        [&](const DirectoryWalk::Entry &, bool) {
            ++visits;
            return SplitWalk::Step::Enter;
        },
        [&](const char *, int error) { errors.push_back(error); });
    // A missing root is handed back as an entry without stat data.
    EXPECT_EQ(visits, 0);
    EXPECT_EQ(errors, std::vector<int> { ENOENT });
    EXPECT_FALSE(outcome.cancelled);
}

} // namespace
