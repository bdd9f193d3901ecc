#include "concurrency/CancellationToken.h"
#include "concurrency/WorkerPool.h"
#include "engines/LargeFileScanner.h"
#include "engines/NodeModulesScanner.h"
#include "support/TempTree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace std::chrono_literals;

namespace {

// What the two scans report, sorted: their order depends on the threads.
struct Answers
{
    std::vector<std::pair<std::string, std::int64_t>> modules; // path, allocated bytes
    std::vector<std::pair<std::string, std::int64_t>> largeFiles; // path, length

    bool operator==(const Answers &) const = default;
};

// Many projects, so both scans ask for far more workers than the budget allows.
void buildTree(TempTree &tree)
{
    for (int project = 0; project < 24; ++project) {
        const std::string name = "projects/p" + std::to_string(project);
        tree.file(name + "/package.json", "{}");
        for (int package = 0; package < 6; ++package)
            tree.fileOfSize(name + "/node_modules/pkg" + std::to_string(package) + "/index.js",
                4096 * (package + 1));
        tree.fileOfSize(name + "/src/notes.txt", 1000);
        if (project % 4 == 0)
            tree.fileOfSize(
                name + "/media/video" + std::to_string(project) + ".mov", (1 << 20) + project);
    }
}

void runNodeModules(const TempTree &tree, Answers &answers)
{
    std::mutex lock;
    CancellationToken token;
    NodeModulesScanner::scanNodeModules({ tree.path("projects") }, {},
        DeletionRules(tree.path("home"), XdgEnvironment {}, { tree.path("projects") }), token,
        [&](const NodeModulesFind &find) {
            std::lock_guard guard(lock);
            answers.modules.emplace_back(find.nodeModulesPath, find.size);
        },
        {});
    std::sort(answers.modules.begin(), answers.modules.end());
}

void runLargeFiles(const TempTree &tree, Answers &answers)
{
    std::mutex lock;
    CancellationToken token;
    LargeFileScanner::scanLargeFiles(1 << 20, { tree.path("projects") }, {}, token,
        [&](const LargeFileFind &find) {
            std::lock_guard guard(lock);
            answers.largeFiles.emplace_back(find.path, find.size);
        },
        {});
    std::sort(answers.largeFiles.begin(), answers.largeFiles.end());
}

// Where the two flows are started from: plain threads of their own, or jobs of the shared pool
// as the view model starts them.
enum class Callers { OwnThreads, PoolJobs };

class SharedPoolFlows : public ::testing::TestWithParam<Callers>
{
protected:
    void TearDown() override
    {
        EXPECT_TRUE(WorkerPool::shared().waitForIdle(60s));
        WorkerPool::shared().setBudget(m_budget);
    }

    int m_budget = WorkerPool::shared().budget();
};

} // namespace

TEST_P(SharedPoolFlows, TwoScansAtOnceMatchTheirAnswersAloneWithinTheBudget)
{
    TempTree tree;
    buildTree(tree);
    WorkerPool &pool = WorkerPool::shared();
    pool.setBudget(3);

    Answers alone;
    runNodeModules(tree, alone);
    runLargeFiles(tree, alone);
    ASSERT_EQ(alone.modules.size(), 24u);
    ASSERT_EQ(alone.largeFiles.size(), 6u);

    pool.resetPeak();
    Answers together;
    const std::vector<std::function<void()>> flows
        = { [&] { runNodeModules(tree, together); }, [&] { runLargeFiles(tree, together); } };
    std::vector<std::future<void>> done;
    for (const auto &flow : flows) {
        if (GetParam() == Callers::OwnThreads) {
            done.push_back(std::async(std::launch::async, flow));
        } else {
            auto finished = std::make_shared<std::promise<void>>();
            done.push_back(finished->get_future());
            pool.start([flow, finished] {
                flow();
                finished->set_value();
            });
        }
    }
    for (auto &flow : done)
        ASSERT_EQ(flow.wait_for(60s), std::future_status::ready) << "a flow never finished";

    EXPECT_EQ(together, alone);
    EXPECT_LE(pool.counts().peakRunning, 3);
}

INSTANTIATE_TEST_SUITE_P(Callers, SharedPoolFlows,
    ::testing::Values(Callers::OwnThreads, Callers::PoolJobs),
    [](const auto &info) { return info.param == Callers::OwnThreads ? "OwnThreads" : "PoolJobs"; });
