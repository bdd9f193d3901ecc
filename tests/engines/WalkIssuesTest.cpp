#include "concurrency/CancellationToken.h"
#include "concurrency/WorkerPool.h"
#include "engines/LargeFileScanner.h"
#include "engines/NodeModulesScanner.h"
#include "engines/ProjectScanner.h"
#include "support/TempTree.h"
#include "support/ThreadWithoutAccessOverride.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>

using namespace std::chrono_literals;

namespace {

struct ScanCase
{
    const char *name;
    std::function<std::vector<WalkIssue>(const std::string &root)> scan;
};

void PrintTo(const ScanCase &value, std::ostream *out)
{
    *out << value.name;
}

class WalkIssuesOf : public ::testing::TestWithParam<ScanCase>
{
protected:
    void TearDown() override
    {
        tree.chmod("root/locked", 0755);
        EXPECT_TRUE(WorkerPool::shared().waitForIdle(60s));
        WorkerPool::shared().setBudget(m_budget);
    }

    TempTree tree;
    int m_budget = WorkerPool::shared().budget();
};

} // namespace

// An unreadable folder is handed back beside the results, with its path and the reason, for the
// screens to show; the rest of the tree is still scanned.
TEST_P(WalkIssuesOf, ReturnsTheUnreadableFolderWithItsError)
{
    tree.fileOfSize("root/open/node_modules/x/a.js", 4096);
    tree.fileOfSize("root/open/big.mov", 2 << 20);
    tree.fileOfSize("root/locked/inner/big.mov", 2 << 20);
    tree.chmod("root/locked", 0);
    // A budget of one keeps every walk on the thread without the override.
    WorkerPool::shared().setBudget(1);

    std::vector<WalkIssue> issues;
    const std::string failure
        = runWithoutAccessOverride([&] { issues = GetParam().scan(tree.path("root")); });
    if (!failure.empty())
        GTEST_SKIP() << failure;

    ASSERT_EQ(issues.size(), 1u);
    EXPECT_EQ(issues[0].path, tree.path("root/locked"));
    EXPECT_EQ(issues[0].error, std::errc::permission_denied);
}

INSTANTIATE_TEST_SUITE_P(Scans, WalkIssuesOf,
    ::testing::Values(ScanCase { "LargeFiles",
                          [](const std::string &root) {
                              CancellationToken token;
                              return LargeFileScanner::scanLargeFiles(
                                  1 << 20, { root }, {}, token, {}, {});
                          } },
        ScanCase { "NodeModules",
            [](const std::string &root) {
                CancellationToken token;
                const DeletionRules rules(root + "/../home", XdgEnvironment {}, { root });
                return NodeModulesScanner::scanNodeModules({ root }, {}, rules, token, {}, {});
            } },
        ScanCase { "Projects",
            [](const std::string &root) {
                CancellationToken token;
                const DeletionRules rules(root + "/../home", XdgEnvironment {}, { root });
                return ProjectScanner::scanProjects({ root }, {}, rules, token, {}, {});
            } }),
    [](const auto &info) { return std::string(info.param.name); });
