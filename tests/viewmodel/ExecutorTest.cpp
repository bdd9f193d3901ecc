#include "viewmodel/Executor.h"
#include "concurrency/WorkerPool.h"

#include <QTest>

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <memory>

using namespace std::chrono_literals;

namespace {

// A call into the kernel that returns only when the test says, whatever stop signal is given.
class Gate
{
public:
    void wait() const { m_opened.wait(); }
    void open() { m_open.set_value(); }

private:
    std::promise<void> m_open;
    std::shared_future<void> m_opened = m_open.get_future().share();
};

// The shared pool's budget for one test; everything queued on it has ended when it goes.
class PoolBudget
{
public:
    explicit PoolBudget(int budget) { WorkerPool::shared().setBudget(budget); }
    ~PoolBudget()
    {
        EXPECT_TRUE(WorkerPool::shared().waitForIdle(60s));
        WorkerPool::shared().setBudget(m_before);
    }

private:
    int m_before = WorkerPool::shared().budget();
};

bool poolRuns(int jobs)
{
    return QTest::qWaitFor([&] { return WorkerPool::shared().counts().running == jobs; }, 60'000);
}

} // namespace

// A job handed to the pool but not yet started when its executor goes (the pool busy with other
// work) never starts: what it would touch may be gone with the executor's owner.
TEST(ThreadPoolExecutor, AJobNotStartedWhenTheExecutorGoesNeverStarts)
{
    PoolBudget budget(1);
    const auto busy = std::make_shared<Gate>();
    WorkerPool::shared().start([busy] { busy->wait(); });
    ASSERT_TRUE(poolRuns(1));
    const auto started = std::make_shared<std::atomic<bool>>(false);
    {
        ThreadPoolExecutor executor(1);
        const auto run = std::make_shared<RunTag>();
        executor.post([started] { *started = true; }, run);
        executor.abandon(run); // the window closed mid-scan
    } // quitting
    busy->open();
    EXPECT_TRUE(WorkerPool::shared().waitForIdle(60s));
    EXPECT_FALSE(*started) << "a job started after its executor was gone";
}

// Stopping a scan whose job hangs in the kernel while another of its jobs waits for a place: the
// waiting one holds no place once it runs (it hangs too), so another run's job still runs, and
// quitting does not wait for either.
TEST(ThreadPoolExecutor, QueuedJobsOfAnAbandonedRunHoldNoPlaceAndNeverHoldUpQuitting)
{
    PoolBudget budget(4);
    // Shared with the jobs: the budget's end waits for them, but they may still be returning.
    const auto kernel = std::make_shared<Gate>();
    const auto stuck = std::make_shared<std::atomic<int>>(0);
    const auto otherRan = std::make_shared<std::atomic<bool>>(false);
    auto executor = std::make_unique<ThreadPoolExecutor>(1);
    const auto hung = std::make_shared<RunTag>();
    for (int i = 0; i < 2; ++i) {
        executor->post(
            [kernel, stuck] {
                ++*stuck;
                kernel->wait();
            },
            hung);
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return *stuck == 1; }, 60'000));
    executor->abandon(hung);
    executor->post([otherRan] { *otherRan = true; }, std::make_shared<RunTag>());
    EXPECT_TRUE(QTest::qWaitFor([&] { return otherRan->load(); }, 60'000))
        << "a job of an abandoned run kept another run's job waiting";

    auto quit = std::async(std::launch::async, [&] { executor.reset(); });
    const bool quitAlone = quit.wait_for(60s) == std::future_status::ready;
    kernel->open();
    quit.wait();
    EXPECT_TRUE(quitAlone) << "quitting waited for a job that hangs";
}
