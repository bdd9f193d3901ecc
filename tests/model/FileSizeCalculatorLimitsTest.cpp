/*
 * Tests how FileSizeCalculator's sizing calls end when a walk is stuck, cancelled, or run on the
 * shared worker pool. Observers installed with setWalkObserver see each walk entry and each
 * measured child, letting a test hold a walk at a chosen entry, move LimitClock past the limit, or
 * wait for the caller's cancel. The SizingLimits fixture releases any stuck walk, waits for the
 * pool to go idle, removes the observer and restores the pool budget after each test. Expected
 * totals are built from lstat block counts.
 */
#include "concurrency/LimitClock.h"
#include "concurrency/WorkerPool.h"
#include "model/FileSizeCalculator.h"
#include "support/LogCapture.h"
#include "support/TempTree.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <condition_variable>
#include <functional>
#include <future>
#include <mutex>
#include <thread>

using namespace std::chrono_literals;

namespace {

// Bytes allocated on disk, computed as st_blocks × 512, with symlinks not followed.
std::int64_t allocated(const std::string &path)
{
    struct stat info = {};
    lstat(path.c_str(), &info);
    return static_cast<std::int64_t>(info.st_blocks) * 512;
}

// A one-way signal between the test and a walking thread.
class Latch
{
public:
    void open()
    {
        std::lock_guard guard(m_lock);
        m_open = true;
        m_changed.notify_all();
    }
    void waitOpen()
    {
        std::unique_lock lock(m_lock);
        // The predicate makes a waiter that arrives after open() return at once, and ignores
        // spurious wakeups.
        m_changed.wait(lock, [this] { return m_open; });
    }

private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    bool m_open = false;
};

// Stands for a walk stuck in a slow system call: it holds the walk at one entry, ignoring every
// stop signal, until the test releases it. Once it holds the walk, and `othersToFinish` other
// measurements have been handed back, it moves the limit clock past `limit`: the walk's time runs
// out exactly then, however slowly a loaded machine got it there.
class StuckWalk : public FileSizeCalculator::WalkObserver
{
public:
    StuckWalk(std::string root, DirectoryWalk::Kind kind, std::chrono::milliseconds limit,
        int othersToFinish)
        : m_root(std::move(root))
        , m_kind(kind)
        , m_limit(limit)
        , m_othersToFinish(othersToFinish)
    {
    }
    // Acts only at the root entry of the chosen kind at depth 0; every other entry passes straight
    // through.
    void beforeEntry(const DirectoryWalk::Entry &entry, const CancellationToken &) override
    {
        if (entry.depth != 0 || entry.kind != m_kind || entry.path != m_root)
            return;
        {
            std::unique_lock lock(m_lock);
            // Waits until the required number of other children have been measured, so the limit
            // runs out only after they are counted.
            m_changed.wait(lock, [this] { return m_othersToFinish <= 0; });
        }
        // Jumps the clock one second past the limit, then blocks until the test opens release,
        // ignoring the stop token.
        LimitClock::advance(m_limit + 1s);
        release.waitOpen();
    }
    void measured(const std::string &path, std::int64_t) override
    {
        if (path == m_root)
            return;
        {
            std::lock_guard guard(m_lock);
            // Each measured child other than the root counts down; the notify after unlocking
            // wakes the waiting beforeEntry.
            --m_othersToFinish;
        }
        m_changed.notify_all();
    }
    Latch release;

private:
    std::string m_root;
    DirectoryWalk::Kind m_kind;
    std::chrono::milliseconds m_limit;
    std::mutex m_lock;
    std::condition_variable m_changed;
    int m_othersToFinish;
};

// Waits until the walk's own stop signal is set, polling it as a slow walk would.
void waitForStop(const CancellationToken &stop)
{
    while (!stop.isCancelled())
        std::this_thread::sleep_for(1ms);
}

class SizingLimits : public ::testing::Test
{
protected:
    void TearDown() override
    {
        // The stuck walk must be released before waiting for the pool, since it ignores stop and
        // would otherwise hold a pool thread until waitForIdle times out.
        if (m_stuck)
            m_stuck->release.open();
        // Walks told to stop or abandoned may still be ending; none may outlive the test.
        EXPECT_TRUE(WorkerPool::shared().waitForIdle(60s));
        FileSizeCalculator::setWalkObserver(nullptr);
        // Restores the budget read when the fixture was built, since several tests lower it.
        WorkerPool::shared().setBudget(m_poolLimit);
    }

    std::shared_ptr<StuckWalk> installStuck(const std::string &root, DirectoryWalk::Kind kind,
        std::chrono::milliseconds limit, int othersToFinish = 0)
    {
        m_stuck = std::make_shared<StuckWalk>(root, kind, limit, othersToFinish);
        FileSizeCalculator::setWalkObserver(m_stuck);
        return m_stuck;
    }

    TempTree tree;
    std::shared_ptr<StuckWalk> m_stuck;
    int m_poolLimit = WorkerPool::shared().budget();
};

struct StuckCase
{
    const char *name;
    DirectoryWalk::Kind
        stuckAt; // the root's pre-order (nothing counted yet) or post-order (everything counted)
    off_t fileSize;
    bool expectFile; // whether the file's bytes had reached the accumulator
};

void PrintTo(const StuckCase &value, std::ostream *out)
{
    *out << value.name;
}

} // namespace

class StuckSizing : public SizingLimits, public ::testing::WithParamInterface<StuckCase>
{
};

TEST_P(StuckSizing, ReturnsAtTheLimitWithWhatReachedTheAccumulator)
{
    const StuckCase &c = GetParam();
    tree.fileOfSize("blob.bin", c.fileSize);
    // With a 1h limit the timeout can't come from real time; the observer advances LimitClock, so
    // the limit expires as soon as the walk is held.
    installStuck(tree.root(), c.stuckAt, 1h);
    LogCapture log("com.wrenfold.Pebblemark.FileSizeCalculator");
    CancellationToken token;

    const std::int64_t result = FileSizeCalculator::sizeWithTimeout(tree.root(), 1h, token);

    // The root folder's own blocks are counted before the file, in the same portion.
    EXPECT_EQ(result, c.expectFile ? allocated(tree.root()) + allocated(tree.path("blob.bin")) : 0);
    // Exactly one timeout line is logged, with the limit shown in seconds: 1h appears as 3600s.
    EXPECT_EQ(
        log.startingWith("Timeout scanning child (3600s): " + tree.root() + " — returning partial ")
            .size(),
        1u);
}

INSTANTIATE_TEST_SUITE_P(Cases, StuckSizing,
    ::testing::Values(
        StuckCase { "StuckBeforeCounting", DirectoryWalk::Kind::Directory, 12 << 20, false },
        // Counted bytes below 10 MiB are still pending in the walk, not handed over.
        StuckCase {
            "StuckWithLessThanAPortion", DirectoryWalk::Kind::DirectoryDone, 1 << 20, false },
        StuckCase {
            "StuckAfterAWholePortion", DirectoryWalk::Kind::DirectoryDone, 12 << 20, true }),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(SizingLimits, ParallelFormAddsTheStuckChildsPartToTheFinishedOnes)
{
    tree.fileOfSize("fast/f.bin", 65536);
    tree.fileOfSize("stuck/blob.bin", 12 << 20);
    tree.fileOfSize("plain.bin", 4096);
    // The limit passes once the fast child is measured; it needs a thread beside the stuck one.
    installStuck(tree.path("stuck"), DirectoryWalk::Kind::DirectoryDone, 1h, 1);
    // Budget 2 lets the fast child run and be measured on a second thread while the stuck child's
    // thread is held.
    WorkerPool::shared().setBudget(2);
    CancellationToken token;

    // The total covers the root, the fast child and the loose file fully, plus the stuck child's
    // 12 MiB because it was held after counting a whole portion.
    EXPECT_EQ(FileSizeCalculator::parallelDirectorySize(tree.root(), 1h, token),
        allocated(tree.root()) + allocated(tree.path("fast")) + allocated(tree.path("fast/f.bin"))
            + allocated(tree.path("stuck")) + allocated(tree.path("stuck/blob.bin"))
            + allocated(tree.path("plain.bin")));
}

namespace {

// Holds the walk after its first finished subfolder until the caller's cancel reaches it.
class StopAfterFirstFolder : public FileSizeCalculator::WalkObserver
{
public:
    void beforeEntry(const DirectoryWalk::Entry &entry, const CancellationToken &stop) override
    {
        // Acts once, at the end of the first finished depth-1 folder, recording which folder it
        // was, then holds the walk until the caller cancels.
        if (entry.depth != 1 || entry.kind != DirectoryWalk::Kind::DirectoryDone || m_done)
            return;
        m_done = true;
        finishedFolder = entry.path;
        reached.open();
        waitForStop(stop);
    }
    std::string finishedFolder;
    Latch reached;

private:
    bool m_done = false;
};

struct CancelForm
{
    const char *name;
    std::function<std::int64_t(const std::string &, const CancellationToken &)> measure;
};

void PrintTo(const CancelForm &value, std::ostream *out)
{
    *out << value.name;
}

} // namespace

class CancelledSizing : public SizingLimits, public ::testing::WithParamInterface<CancelForm>
{
};

TEST_P(CancelledSizing, CallerGetsTheWalksPartialTotal)
{
    tree.fileOfSize("a/f.bin", 65536);
    tree.fileOfSize("b/f.bin", 131072);
    auto observer = std::make_shared<StopAfterFirstFolder>();
    FileSizeCalculator::setWalkObserver(observer);
    CancellationToken token;

    // Measuring runs on its own thread so the test can wait for the observer and then cancel.
    auto result
        = std::async(std::launch::async, [&] { return GetParam().measure(tree.root(), token); });
    observer->reached.waitOpen();
    token.cancel();

    // The partial total is the root's blocks plus the one finished subfolder and its file,
    // whichever of a and b finished first; the other subfolder adds nothing.
    EXPECT_EQ(result.get(),
        allocated(tree.root()) + allocated(observer->finishedFolder)
            + allocated(observer->finishedFolder + "/f.bin"));
}

INSTANTIATE_TEST_SUITE_P(Forms, CancelledSizing,
    ::testing::Values(CancelForm { "DirectorySize",
                          [](const std::string &path, const CancellationToken &token) {
                              return FileSizeCalculator::directorySize(path, token);
                          } },
        CancelForm { "SizeWithTimeout",
            [](const std::string &path, const CancellationToken &token) {
                return FileSizeCalculator::sizeWithTimeout(path, 10min, token);
            } }),
    [](const auto &info) { return std::string(info.param.name); });

namespace {

// Holds the "slow" child's walk until it is told to stop; counts the children handed back.
class SlowChild : public FileSizeCalculator::WalkObserver
{
public:
    explicit SlowChild(std::string slowRoot)
        : m_slowRoot(std::move(slowRoot))
    {
    }
    void beforeEntry(const DirectoryWalk::Entry &entry, const CancellationToken &stop) override
    {
        if (entry.depth == 0 && entry.kind == DirectoryWalk::Kind::Directory
            && entry.path == m_slowRoot) {
            slowStarted.open();
            waitForStop(stop);
        }
    }
    void measured(const std::string &path, std::int64_t) override
    {
        std::lock_guard guard(m_lock);
        // Counts only children other than the slow one; the second of them opens fastDone.
        if (path != m_slowRoot && ++m_handedBack == 2)
            fastDone.open();
    }
    Latch slowStarted;
    Latch fastDone;

private:
    std::string m_slowRoot;
    std::mutex m_lock;
    int m_handedBack = 0;
};

} // namespace

TEST_F(SizingLimits, CancelledParallelCallerKeepsTheFinishedChildren)
{
    // Budget 3 lets the slow child and both fast ones run at once.
    WorkerPool::shared().setBudget(3);
    tree.fileOfSize("fast1/f.bin", 16384);
    tree.fileOfSize("fast2/f.bin", 32768);
    tree.fileOfSize("slow/f.bin", 65536);
    auto observer = std::make_shared<SlowChild>(tree.path("slow"));
    FileSizeCalculator::setWalkObserver(observer);
    CancellationToken token;

    auto result = std::async(std::launch::async,
        [&] { return FileSizeCalculator::parallelDirectorySize(tree.root(), 10min, token); });
    observer->slowStarted.waitOpen();
    observer->fastDone.waitOpen();
    // Cancelling only after the slow walk is held and both fast children are measured fixes the
    // result: the slow child was held before counting anything, so it adds nothing.
    token.cancel();

    EXPECT_EQ(result.get(),
        allocated(tree.root()) + allocated(tree.path("fast1")) + allocated(tree.path("fast1/f.bin"))
            + allocated(tree.path("fast2")) + allocated(tree.path("fast2/f.bin")));
}

TEST_F(SizingLimits, PoolThreadsNeverWaitForTheirOwnPool)
{
    for (const char *name : { "a/x.bin", "b/y.bin", "c/d/z.bin" })
        tree.fileOfSize(name, 10000);
    CancellationToken token;
    const std::int64_t expected = FileSizeCalculator::walkSize(tree.root(), nullptr, token);
    // With budget 1 the pool's one thread is running the caller below; if sizing waited for a free
    // pool slot it would never get one, and the 60s wait reports that as a deadlock.
    WorkerPool::shared().setBudget(1);

    std::promise<std::pair<std::int64_t, std::int64_t>> measured;
    WorkerPool::shared().start([&] {
        CancellationToken inner;
        // Both the single-walk and the parallel forms must match the plain walk's total.
        measured.set_value({ FileSizeCalculator::sizeWithTimeout(tree.root(), 10min, inner),
            FileSizeCalculator::parallelDirectorySize(tree.root(), 10min, inner) });
    });
    auto future = measured.get_future();
    ASSERT_EQ(future.wait_for(60s), std::future_status::ready) << "the pool deadlocked";
    EXPECT_EQ(future.get(), std::make_pair(expected, expected));
}

TEST_F(SizingLimits, ConcurrentCallersShareTheBoundedPool)
{
    for (int i = 0; i < 12; ++i)
        tree.fileOfSize("child" + std::to_string(i) + "/f.bin", 4096 * (i + 1));
    CancellationToken token;
    const std::int64_t expected = FileSizeCalculator::walkSize(tree.root(), nullptr, token);
    // Six callers share a budget of 2, and each must still get the full total rather than a
    // partial size.
    WorkerPool::shared().setBudget(2);

    std::vector<std::future<std::int64_t>> callers;
    for (int i = 0; i < 6; ++i)
        callers.push_back(std::async(std::launch::async,
            [&] { return FileSizeCalculator::parallelDirectorySize(tree.root(), 10min, token); }));
    for (auto &caller : callers)
        EXPECT_EQ(caller.get(), expected);
}
