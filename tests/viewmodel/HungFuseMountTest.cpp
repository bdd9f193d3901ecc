#include "RealEngineHome.h"

#include "concurrency/WorkerPool.h"
#include "support/HungFuse.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

bool noSlotHeldByAStoppedScan()
{
    const WorkerPool::Counts counts = WorkerPool::shared().counts();
    return counts.running == counts.lent;
}

// One flow of a window, and where in a home its scan measures or walks a folder.
struct HungFlowCase
{
    const char *name;
    void (ScannerViewModel::*start)();
    void (ScannerViewModel::*stop)();
    const ScanFlowState &(ScannerViewModelState::*state)() const;
    std::vector<const char *> files; // below the fixture's root, 1 MiB each
    const char *mountAt; // below the fixture's root
};

void PrintTo(const HungFlowCase &value, std::ostream *out)
{
    *out << value.name;
}

void build(RealEngineHome &home, const HungFlowCase &c)
{
    for (const char *file : c.files)
        home.tree.fileOfSize(file, 1024 * 1024);
    home.tree.dir(c.mountAt);
}

} // namespace

class HungFuseMount : public ::testing::TestWithParam<HungFlowCase>
{
};

// A real mount whose reads never return, whose listing gives no entry types, where a window's
// scan walks or measures: the stopped scan's thread stays stuck in the kernel, yet the flow ends
// at once, its slot goes back to the pool, and a second window's scan of a healthy home finishes.
TEST_P(HungFuseMount, AStoppedScanGivesItsSlotBackAndAHealthyScanFinishes)
{
    const HungFlowCase &c = GetParam();
    RealEngineHome stuck;
    build(stuck, c);
    HungFuse mount(stuck.tree.path(c.mountAt), HungFuse::Listing::Untyped);
    if (!mount.isMounted())
        GTEST_SKIP() << mount.error();

    ScannerViewModel &stuckWindow = stuck.viewModel();
    (stuckWindow.*c.start)();
    ASSERT_TRUE(mount.waitForHungCall(60s)) << "the scan never reached the hung mount";
    (stuckWindow.*c.stop)();
    RealEngineHome::waitFor([&] { return !(stuckWindow.*c.state)().isScanning(); });
    RealEngineHome::waitFor(noSlotHeldByAStoppedScan);

    RealEngineHome healthy;
    build(healthy, c);
    ScannerViewModel &healthyWindow = healthy.viewModel();
    (healthyWindow.*c.start)();
    RealEngineHome::waitFor([&] { return !(healthyWindow.*c.state)().isScanning(); });
    RealEngineHome::waitFor(noSlotHeldByAStoppedScan);
}

INSTANTIATE_TEST_SUITE_P(Flows, HungFuseMount,
    ::testing::Values(
        // A cache item measured as one walk: the system logs in the XDG data folder.
        HungFlowCase { "CacheItem", &ScannerViewModel::startCacheScan,
            &ScannerViewModel::stopCacheScan, &ScannerViewModelState::cacheState,
            { "home/.local/share/xorg/Xorg.0.log" }, "home/.local/share/xorg/remote" },
        HungFlowCase { "NodeModules", &ScannerViewModel::startNodeModulesScan,
            &ScannerViewModel::stopNodeModulesScan, &ScannerViewModelState::nmState,
            { "home/Projects/app/node_modules/left-pad/index.js" },
            "home/Projects/app/node_modules/remote" },
        HungFlowCase { "ProjectFolder", &ScannerViewModel::startProjectScan,
            &ScannerViewModel::stopProjectScan, &ScannerViewModelState::projState,
            { "home/Projects/app/package.json", "home/Projects/app/build/out.o" },
            "home/Projects/app/build/remote" },
        HungFlowCase { "LargeFiles", &ScannerViewModel::startLargeFilesScan,
            &ScannerViewModel::stopLargeFilesScan, &ScannerViewModelState::largeFilesState,
            { "home/Projects/notes.bin" }, "home/Projects/remote" },
        HungFlowCase { "Duplicates", &ScannerViewModel::startDuplicateScan,
            &ScannerViewModel::stopDuplicateScan, &ScannerViewModelState::dupState,
            { "home/Projects/a.bin", "home/Projects/b.bin" }, "home/Projects/remote" },
        HungFlowCase { "DiskAnalysis", &ScannerViewModel::startDiskAnalysis,
            &ScannerViewModel::stopDiskAnalysis, &ScannerViewModelState::diskState,
            { "home/Documents/letter.pdf" }, "home/Documents/remote" }),
    [](const auto &info) { return std::string(info.param.name); });
