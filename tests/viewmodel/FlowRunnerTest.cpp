#include "ViewModelFakes.h"

#include "viewmodel/FlowRunner.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <string>
#include <vector>

namespace {

// A runner over a hand-driven executor, recording what reaches the GUI thread.
class FlowRunnerTest : public ::testing::Test
{
protected:
    // Starts a run whose worker sends `events` and then returns.
    FlowRunner::Run start(Lane lane, std::vector<std::string> events)
    {
        const FlowRunner::Run run = runner->begin(lane);
        runner->run(
            run,
            [this, events](const FlowRunner::Events &out) {
                for (const std::string &event : events)
                    out.post([this, event] { applied.push_back(event); });
            },
            [this, generation = run.generation] { released.push_back(generation); });
        return run;
    }

    QObject receiver;
    ManualExecutor executor;
    std::unique_ptr<FlowRunner> runner = std::make_unique<FlowRunner>(&receiver, &executor);
    std::vector<std::string> applied;
    std::vector<quint64> released;
};

TEST_F(FlowRunnerTest, EventsOfTheCurrentRunArriveInOrder)
{
    start(Lane::NodeModulesScan, { "item a", "item b", "finish" });
    executor.runAll();
    EXPECT_TRUE(applied.empty()) << "nothing is applied on the worker";
    deliverPosted();
    EXPECT_EQ(applied, (std::vector<std::string> { "item a", "item b", "finish" }));
    EXPECT_EQ(released.size(), 1u);
}

TEST_F(FlowRunnerTest, EventsQueuedBeforeAStopAndSentAfterItAreDropped)
{
    const FlowRunner::Run first = start(Lane::LargeFileScan, { "queued" });
    executor.runAll();
    runner->stop(Lane::LargeFileScan);
    EXPECT_TRUE(first.token->isCancelled());
    deliverPosted();

    const FlowRunner::Run second = start(Lane::LargeFileScan, { "late" });
    runner->stop(Lane::LargeFileScan);
    executor.runAll();
    deliverPosted();
    EXPECT_TRUE(applied.empty());
    EXPECT_EQ(released, (std::vector<quint64> { first.generation, second.generation }));
}

TEST_F(FlowRunnerTest, ASupersededRunFinishingDuringANewerOneIsDropped)
{
    const FlowRunner::Run old = start(Lane::DuplicateScan, { "old group", "old finish" });
    start(Lane::DuplicateScan, { "new group", "new finish" });
    EXPECT_TRUE(old.token->isCancelled());
    // The old worker returns while the new one is still at work.
    executor.runNext(0);
    deliverPosted();
    EXPECT_TRUE(applied.empty());
    executor.runNext(0);
    deliverPosted();
    EXPECT_EQ(applied, (std::vector<std::string> { "new group", "new finish" }));
    EXPECT_EQ(released.size(), 2u);
}

TEST_F(FlowRunnerTest, LanesDoNotDisturbEachOther)
{
    start(Lane::CacheScan, { "cache" });
    start(Lane::ProjectScan, { "project" });
    runner->stop(Lane::CacheScan);
    executor.runAll();
    deliverPosted();
    EXPECT_EQ(applied, (std::vector<std::string> { "project" }));
}

TEST_F(FlowRunnerTest, ShutdownReleasesAbandonedRunsOnceAndDropsTheirLateResults)
{
    const FlowRunner::Run stuck = start(Lane::DiskAnalysis, { "late result" });
    start(Lane::CacheScan, { "queued" });
    executor.runNext(1);
    runner->shutdown();
    EXPECT_TRUE(stuck.token->isCancelled());
    EXPECT_EQ(released.size(), 2u);
    EXPECT_EQ(runner->pendingReleases(), 0u);
    // The stuck worker comes back after all.
    executor.runAll();
    deliverPosted();
    EXPECT_TRUE(applied.empty());
    EXPECT_EQ(released.size(), 2u);
}

TEST(FlowRunnerThreads, StopReturnsWhileAWorkerIsStuckAndItsLateResultIsDropped)
{
    std::promise<void> kernelReturns;
    std::shared_future<void> gate = kernelReturns.get_future().share();
    std::promise<void> workerDone;
    std::atomic<int> applied { 0 };
    int released = 0;
    std::shared_ptr<CancellationToken> token;
    {
        ThreadPoolExecutor executor(2);
        {
            QObject receiver;
            FlowRunner runner(&receiver, &executor);
            const FlowRunner::Run run = runner.begin(Lane::DiskAnalysis);
            token = run.token;
            runner.run(
                run,
                [gate, &applied, &workerDone](const FlowRunner::Events &out) {
                    gate.wait(); // a read that does not return until the test says
                    out.post([&applied] { ++applied; });
                    workerDone.set_value();
                },
                [&released] { ++released; });
            runner.stop(Lane::DiskAnalysis);
            EXPECT_TRUE(token->isCancelled());
        } // the view model's side is gone while the worker is still stuck
        EXPECT_EQ(released, 1);
        kernelReturns.set_value();
        // The worker finishes without the GUI thread ever running an event.
        workerDone.get_future().wait();
    }
    deliverPosted();
    EXPECT_EQ(applied.load(), 0);
    EXPECT_EQ(released, 1);
}

// Access begun for a run is ended exactly once, however the run ends.
TEST(ScopedAccess, EveryBeginHasItsEnd)
{
    ViewModelHarness harness;
    ScannerViewModel &viewModel = harness.viewModel();
    harness.grant("a");
    harness.grant("b");
    harness.grant("refused");
    harness.bookmarks.failAccess.insert(harness.tree.path("refused"));
    harness.grantDisk(harness.tree.root());
    const int diskHolds = harness.bookmarks.accessCount(harness.tree.root());

    const ScopedAccessToken token = viewModel.beginScopedAccess();
    EXPECT_EQ(token.rootURL, harness.tree.root());
    EXPECT_EQ(token.folderURLs,
        (std::vector<std::string> { harness.tree.path("a"), harness.tree.path("b") }));
    EXPECT_EQ(harness.bookmarks.accessCount(harness.tree.path("a")), 1);
    viewModel.endScopedAccess(token);

    // Runs that end normally, stopped, superseded, and one never back before teardown.
    QObject receiver;
    FlowRunner runner(&receiver, &harness.executor);
    auto runWithAccess = [&](Lane lane) {
        runner.run(
            runner.begin(lane), [](const FlowRunner::Events &) {},
            [&viewModel, token = viewModel.beginScopedAccess()] {
                viewModel.endScopedAccess(token);
            });
    };
    runWithAccess(Lane::CacheScan);
    runWithAccess(Lane::NodeModulesScan);
    runner.stop(Lane::NodeModulesScan);
    runWithAccess(Lane::ProjectScan);
    runWithAccess(Lane::ProjectScan);
    runWithAccess(Lane::LargeFileScan);
    for (int i = 0; i < 4; ++i)
        harness.executor.runNext();
    deliverPosted();
    EXPECT_EQ(harness.bookmarks.accessCount(harness.tree.path("a")), 1) << "one run still out";
    runner.shutdown();
    harness.executor.runAll();
    deliverPosted();

    EXPECT_EQ(harness.bookmarks.accessCount(harness.tree.path("a")), 0);
    EXPECT_EQ(harness.bookmarks.accessCount(harness.tree.path("b")), 0);
    EXPECT_EQ(harness.bookmarks.accessCount(harness.tree.root()), diskHolds);
}

} // namespace
