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

} // namespace

// A real mount whose reads never return, in the folder a window scans: the stopped scan's thread
// stays stuck in the kernel, yet its slot goes back to the pool, and a second window's scan of a
// healthy folder finishes.
TEST(HungFuseMount, AStoppedScanGivesItsSlotBackAndAHealthyScanFinishes)
{
    RealEngineHome stuck;
    stuck.tree.dir("home/Projects/remote");
    stuck.tree.fileOfSize("home/Projects/notes.bin", 1024 * 1024);
    HungFuse mount(QB_HUNG_FUSE, stuck.tree.path("home/Projects/remote"));
    if (!mount.isMounted())
        GTEST_SKIP() << mount.error();

    ScannerViewModel &stuckWindow = stuck.viewModel();
    stuckWindow.startLargeFilesScan();
    ASSERT_TRUE(mount.waitForHungCall(60s)) << "the scan never reached the hung mount";
    stuckWindow.stopLargeFilesScan();
    RealEngineHome::waitFor([&] { return !stuckWindow.isLargeFilesScanning(); });
    RealEngineHome::waitFor(noSlotHeldByAStoppedScan);

    RealEngineHome healthy;
    healthy.tree.fileOfSize("home/Downloads/image.iso", 1024 * 1024);
    ScannerViewModel &healthyWindow = healthy.viewModel();
    healthyWindow.startLargeFilesScan();
    RealEngineHome::waitFor([&] { return !healthyWindow.isLargeFilesScanning(); });
    RealEngineHome::waitFor(noSlotHeldByAStoppedScan);
}
