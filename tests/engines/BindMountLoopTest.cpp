#include "concurrency/CancellationToken.h"
#include "engines/LargeFileScanner.h"
#include "engines/NodeModulesScanner.h"
#include "engines/ProjectScanner.h"
#include "model/FileSizeCalculator.h"
#include "support/BindMount.h"
#include "support/MountNamespace.h"
#include "support/TempTree.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <mutex>
#include <set>
#include <string>
#include <vector>

using namespace std::chrono_literals;

namespace {

constexpr off_t MiB = 1024 * 1024;

std::int64_t ownBytes(const std::string &path)
{
    struct stat info
    {
    };
    return ::lstat(path.c_str(), &info) == 0 ? static_cast<std::int64_t>(info.st_blocks) * 512 : 0;
}

// A folder that shows itself again one level down ("a/loop" is "a" bind-mounted), the shape
// that made parallel sizing count files twice and the scans list finds twice, plus a second
// copy of one subfolder ("a/twin" is "a/sub"). Built before the mounts, so the expected answers
// come from a tree without them.
class BindMountLoop : public ::testing::Test
{
protected:
    void SetUp() override
    {
        tree.fileOfSize("a/big.bin", 2 * MiB);
        tree.fileOfSize("a/sub/inner.bin", 3 * MiB);
        tree.fileOfSize("a/p/node_modules/x/index.js", 8192);
        tree.file("a/p/package.json", "{}");
        tree.fileOfSize("a/p/target/out.bin", 8192);
        tree.dir("a/loop");
        tree.dir("a/twin");
        CancellationToken token;
        // The mounts hide the two empty folders they cover, and what they show was met before
        // and counts nothing more, not even its own blocks.
        expectedSize = FileSizeCalculator::walkSize(tree.path("a"), nullptr, token)
            - ownBytes(tree.path("a/loop")) - ownBytes(tree.path("a/twin"));
        loop = std::make_unique<BindMount>(tree.path("a"), tree.path("a/loop"));
        if (loop->isMounted())
            twin = std::make_unique<BindMount>(tree.path("a/sub"), tree.path("a/twin"));
    }

    bool mounted(std::string &why) const
    {
        why = loop->isMounted() ? (twin->isMounted() ? "" : twin->error()) : loop->error();
        return why.empty();
    }

    TempTree tree;
    std::int64_t expectedSize = 0;
    // Declared after the tree: unmounted before the tree is removed.
    std::unique_ptr<BindMount> loop;
    std::unique_ptr<BindMount> twin;
};

#define SKIP_WITHOUT_MOUNTS()                                                                      \
    RUN_WHERE_MOUNTING_IS_ALLOWED();                                                               \
    do {                                                                                           \
        std::string why;                                                                           \
        if (!mounted(why))                                                                         \
            GTEST_SKIP() << "needs bind mounts: " << why;                                          \
    } while (false)

} // namespace

TEST_F(BindMountLoop, SizingCountsEveryFolderOnce)
{
    SKIP_WITHOUT_MOUNTS();
    CancellationToken token;
    // The twin's file is in the tree once, whichever path reaches it first.
    EXPECT_EQ(FileSizeCalculator::walkSize(tree.path("a"), nullptr, token), expectedSize);
    EXPECT_EQ(FileSizeCalculator::directorySize(tree.path("a"), token), expectedSize);
    EXPECT_EQ(FileSizeCalculator::sizeWithTimeout(tree.path("a"), 10min, token), expectedSize);
    EXPECT_EQ(
        FileSizeCalculator::parallelDirectorySize(tree.path("a"), 10min, token), expectedSize);
}

TEST_F(BindMountLoop, LargeFileScanListsEachFileOnce)
{
    SKIP_WITHOUT_MOUNTS();
    for (const std::string root : { "", "a" }) {
        std::mutex lock;
        std::vector<std::string> paths;
        CancellationToken token;
        LargeFileScanner::scanLargeFiles(
            MiB, { tree.path(root) }, {}, token,
            [&](const LargeFileFind &find) {
                std::lock_guard guard(lock);
                paths.push_back(find.path.substr(tree.root().size()));
            },
            {}, 4);
        std::sort(paths.begin(), paths.end());
        ASSERT_EQ(paths.size(), 2u) << "root: " << root;
        EXPECT_EQ(paths[0], "/a/big.bin");
        // The twin's copy, or the original: one of them.
        EXPECT_TRUE(paths[1] == "/a/sub/inner.bin" || paths[1] == "/a/twin/inner.bin") << paths[1];
    }
}

TEST_F(BindMountLoop, FolderScansListEachFindOnce)
{
    SKIP_WITHOUT_MOUNTS();
    // The loop made the walk meet the same finds again under a/loop; run it a few times, since
    // which thread meets a folder first varies.
    for (int run = 0; run < 10; ++run) {
        std::mutex lock;
        std::vector<std::string> modules;
        std::vector<std::string> garbage;
        CancellationToken token;
        const DeletionRules rules(tree.path("home"), XdgEnvironment {}, { tree.path("a") });
        NodeModulesScanner::scanNodeModules(
            { tree.path("a") }, {}, rules, token,
            [&](const NodeModulesFind &find) {
                std::lock_guard guard(lock);
                modules.push_back(find.nodeModulesPath);
            },
            {}, 4);
        ProjectScanner::scanProjects(
            { tree.path("a") }, {}, rules, token,
            [&](const ProjectGarbageFind &find) {
                std::lock_guard guard(lock);
                garbage.push_back(find.folderPath);
            },
            {}, 4);
        EXPECT_EQ(modules, std::vector<std::string> { tree.path("a/p/node_modules") });
        EXPECT_EQ(garbage.size(), 2u); // node_modules and target, once each
    }
}
