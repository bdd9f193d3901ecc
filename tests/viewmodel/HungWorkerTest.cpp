#include "ViewModelFakes.h"

#include "concurrency/WorkerPool.h"

#include <QTest>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>

using namespace std::chrono_literals;

namespace {

// Every scan of every flow walks into a mount whose reads never return while `isHung` holds: a
// scan that has not been stopped by the time it starts blocks until the test opens `hungRead`,
// whatever its token says meanwhile, as a thread inside the kernel would. Thread-safe: the scans
// of several flows run at once on the real pool.
class HungMountScans : public ScanEngines
{
public:
    std::vector<CacheCategoryData> scanCaches(const ScanRoots &, const PathSet &,
        const ScannerService::ProgressCallback &, const CancellationToken &token) override
    {
        readMount(token);
        return {};
    }
    void scanNodeModules(const ScanRoots &, const PathSet &, const CancellationToken &token,
        const NodeModulesScanner::FindCallback &,
        const NodeModulesScanner::ProgressCallback &) override
    {
        readMount(token);
    }
    void scanProjects(const ScanRoots &, const PathSet &, const CancellationToken &token,
        const ProjectScanner::FindCallback &, const ProjectScanner::ProgressCallback &) override
    {
        readMount(token);
    }
    void scanLargeFiles(std::int64_t, const ScanRoots &, const PathSet &,
        const CancellationToken &token, const LargeFileScanner::FindCallback &,
        const LargeFileScanner::ProgressCallback &) override
    {
        readMount(token);
    }
    std::vector<DuplicateScanner::Group> scanDuplicates(const ScanRoots &, const PathSet &,
        const DuplicateScanner::ProgressCallback &, const CancellationToken &token) override
    {
        readMount(token);
        return {};
    }
    DiskSpaceInfo analyzeDisk(const ScanRoots &, const PathSet &, const CancellationToken &token,
        const DiskSpaceService::ProgressCallback &) override
    {
        readMount(token);
        return {};
    }

    std::atomic<bool> isHung { true };
    std::promise<void> hungRead;
    std::atomic<int> stuck { 0 };

private:
    void readMount(const CancellationToken &token)
    {
        // A walk polls its token before each entry; past that poll only the kernel decides.
        if (!isHung || token.isCancelled())
            return;
        ++stuck;
        m_opened.wait();
        --stuck;
    }

    std::shared_future<void> m_opened = hungRead.get_future().share();
};

} // namespace

TEST(HungMount, StoppedScansGiveTheirThreadsBackAndQuittingLeavesThemBehind)
{
    const auto scans = std::make_shared<HungMountScans>();
    auto executor = std::make_unique<ThreadPoolExecutor>();
    {
        ViewModelHarness harness;
        harness.otherScans = scans;
        harness.realExecutor = executor.get();
        harness.grant("home");
        ScannerViewModel &vm = harness.viewModel();

        // Each scan is stopped once it is stuck in the mount, so every round leaves six more
        // threads there.
        const auto stuckThenStop = [&](void (ScannerViewModel::*start)(),
                                       void (ScannerViewModel::*stop)()) {
            const int before = scans->stuck;
            (vm.*start)();
            const bool isStuck = QTest::qWaitFor([&] { return scans->stuck > before; }, 60'000);
            (vm.*stop)();
            return isStuck;
        };
        for (int round = 0; round < 40; ++round) {
            ASSERT_TRUE(
                stuckThenStop(&ScannerViewModel::startCacheScan, &ScannerViewModel::stopCacheScan))
                << "round " << round << ": no thread left for the scan";
            ASSERT_TRUE(stuckThenStop(
                &ScannerViewModel::startNodeModulesScan, &ScannerViewModel::stopNodeModulesScan));
            ASSERT_TRUE(stuckThenStop(
                &ScannerViewModel::startProjectScan, &ScannerViewModel::stopProjectScan));
            ASSERT_TRUE(stuckThenStop(
                &ScannerViewModel::startLargeFilesScan, &ScannerViewModel::stopLargeFilesScan));
            ASSERT_TRUE(stuckThenStop(
                &ScannerViewModel::startDuplicateScan, &ScannerViewModel::stopDuplicateScan));
            ASSERT_TRUE(stuckThenStop(
                &ScannerViewModel::startDiskAnalysis, &ScannerViewModel::stopDiskAnalysis));
        }
        EXPECT_EQ(scans->stuck, 240);

        // A healthy folder, in the same window: its scan finishes although many threads are
        // still stuck in the hung mount.
        scans->isHung = false;
        vm.startLargeFilesScan();
        EXPECT_TRUE(QTest::qWaitFor([&] { return !vm.isLargeFilesScanning(); }, 60'000));
        EXPECT_TRUE(QTest::qWaitFor(
            [] {
                const WorkerPool::Counts counts = WorkerPool::shared().counts();
                return counts.running == counts.lent;
            },
            60'000))
            << "a stopped scan still holds a pool slot";
    } // the window closes with its stuck scans abandoned

    // Quitting: the executor goes while threads are still stuck, without waiting for them.
    auto quit = std::async(std::launch::async, [&] { executor.reset(); });
    EXPECT_EQ(quit.wait_for(60s), std::future_status::ready) << "quitting waited for a hung read";
    scans->hungRead.set_value();
    quit.wait();
    EXPECT_TRUE(WorkerPool::shared().waitForIdle(60s));
    EXPECT_EQ(WorkerPool::shared().counts().lent, 0);
}
