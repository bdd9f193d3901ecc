#include "analysis/DuplicateScanner.h"
#include "concurrency/CancellationToken.h"
#include "concurrency/WorkerPool.h"
#include "support/BindMount.h"
#include "support/MountNamespace.h"
#include "support/TempTree.h"
#include "support/ThreadWithoutAccessOverride.h"

#include <gtest/gtest.h>

#include <chrono>

using namespace std::chrono_literals;

namespace {

constexpr off_t MiB = 1024 * 1024;

std::vector<std::vector<std::string>> groupPaths(
    const std::vector<DuplicateScanner::Group> &groups, const TempTree &tree)
{
    std::vector<std::vector<std::string>> paths;
    for (const DuplicateScanner::Group &group : groups) {
        paths.emplace_back();
        for (const FileRecord &file : group.files)
            paths.back().push_back(file.path.substr(tree.root().size()));
    }
    return paths;
}

} // namespace

// A folder that shows itself again below (a bind-mount loop) is walked once: its files are not
// their own duplicates, and each real pair is one group of two.
TEST(DuplicateWalkSafety, BindMountLoopIsWalkedOnce)
{
    RUN_WHERE_MOUNTING_IS_ALLOWED();
    TempTree tree;
    tree.fileOfSize("home/docs/a.bin", 2 * MiB, 'a');
    tree.fileOfSize("home/docs/deep/b.bin", 2 * MiB, 'a');
    tree.fileOfSize("home/solo.bin", 2 * MiB, 's');
    tree.dir("home/docs/loop");
    tree.dir("home/again");
    BindMount loop(tree.path("home/docs"), tree.path("home/docs/loop"));
    BindMount again(tree.path("home"), tree.path("home/again"));
    if (!loop.isMounted() || !again.isMounted())
        GTEST_SKIP() << "needs bind mounts: " << loop.error() << again.error();

    for (const std::string root : { "home", "home/docs" }) {
        CancellationToken token;
        const auto groups
            = DuplicateScanner::scan({ tree.path(root) }, {}, {}, token, nullptr, { 4, nullptr });
        EXPECT_EQ(groupPaths(groups, tree),
            (std::vector<std::vector<std::string>> {
                { "/home/docs/a.bin", "/home/docs/deep/b.bin" } }))
            << "root: " << root;
    }
}

// An unreadable folder comes back beside the groups; the rest of the tree is still compared.
TEST(DuplicateWalkSafety, ReturnsTheUnreadableFolderBesideTheGroups)
{
    TempTree tree;
    tree.fileOfSize("home/docs/a.bin", 2 * MiB, 'a');
    tree.fileOfSize("home/docs/b.bin", 2 * MiB, 'a');
    tree.fileOfSize("home/docs/locked/c.bin", 2 * MiB, 'a');
    tree.chmod("home/docs/locked", 0);
    const int budget = WorkerPool::shared().budget();
    WorkerPool::shared().setBudget(1); // every walk on the thread without the override

    std::vector<DuplicateScanner::Group> groups;
    std::vector<WalkIssue> issues;
    const std::string failure = runWithoutAccessOverride([&] {
        CancellationToken token;
        groups = DuplicateScanner::scan(
            { tree.path("home") }, {}, {}, token, nullptr, { 4, nullptr }, &issues);
    });
    tree.chmod("home/docs/locked", 0755);
    EXPECT_TRUE(WorkerPool::shared().waitForIdle(60s));
    WorkerPool::shared().setBudget(budget);
    if (!failure.empty())
        GTEST_SKIP() << failure;

    EXPECT_EQ(groupPaths(groups, tree),
        (std::vector<std::vector<std::string>> { { "/home/docs/a.bin", "/home/docs/b.bin" } }));
    ASSERT_EQ(issues.size(), 1u);
    EXPECT_EQ(issues[0].path, tree.path("home/docs/locked"));
    EXPECT_EQ(issues[0].error, std::errc::permission_denied);
}
