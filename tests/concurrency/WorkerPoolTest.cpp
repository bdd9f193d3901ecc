#include "concurrency/WorkerPool.h"
#include "concurrency/TaskGroup.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

using namespace std::chrono_literals;

namespace {

// Counts how many callers are inside at once, and the most ever.
class Concurrency
{
public:
    void enter()
    {
        const int now = ++m_inside;
        int seen = m_most.load();
        while (now > seen && !m_most.compare_exchange_weak(seen, now)) { }
    }
    void leave() { --m_inside; }
    int most() const { return m_most.load(); }

private:
    std::atomic<int> m_inside { 0 };
    std::atomic<int> m_most { 0 };
};

// A little real work, so that jobs overlap without any sleep.
void spin()
{
    volatile std::uint64_t sum = 0;
    for (int i = 0; i < 200000; ++i)
        sum = sum + static_cast<std::uint64_t>(i);
}

// Starts threads until `allowed` have started, then refuses every further one.
WorkerPool::ThreadStarter refusingAfter(int allowed)
{
    auto started = std::make_shared<std::atomic<int>>(0);
    return [started, allowed](std::function<void()> body) {
        if (started->fetch_add(1) >= allowed)
            return false;
        return WorkerPool::systemThreadStarter()(std::move(body));
    };
}

// Runs `body` on a thread of its own and fails the test (rather than hang it) past a minute.
void finishesWithoutDeadlock(const std::function<void()> &body)
{
    auto done = std::async(std::launch::async, body);
    ASSERT_EQ(done.wait_for(60s), std::future_status::ready) << "the pool deadlocked";
    done.get();
}

// Jobs that each wait for jobs they started, two levels deep, as a cache scan waits for the
// sizing of its targets. Returns how many leaf jobs ran.
int nestedWaits(WorkerPool &pool, Concurrency &inside)
{
    std::atomic<int> leaves { 0 };
    TaskGroup outer(pool);
    for (int i = 0; i < 4; ++i) {
        outer.start([&] {
            inside.enter();
            TaskGroup inner(pool);
            for (int j = 0; j < 4; ++j) {
                inner.start([&] {
                    inside.enter();
                    spin();
                    ++leaves;
                    inside.leave();
                });
            }
            inside.leave();
            inner.wait();
        });
    }
    outer.wait();
    return leaves.load();
}

} // namespace

TEST(WorkerPool, RunsAtMostTheBudgetAtOnce)
{
    WorkerPool pool(3);
    Concurrency inside;
    std::atomic<int> items { 0 };
    finishesWithoutDeadlock([&] {
        pool.runParallel(8, [&](int) {
            while (items.fetch_add(1) < 200) {
                inside.enter();
                spin();
                inside.leave();
            }
        });
    });
    EXPECT_GE(items.load(), 200);
    EXPECT_LE(inside.most(), 3);
    EXPECT_LE(pool.counts().peakRunning, 3);
}

TEST(WorkerPool, NestedWaitsGiveTheirSlotBack)
{
    // One slot: every waiting job must hand it on, or the first wait would hold it for ever.
    WorkerPool pool(1);
    Concurrency inside;
    int leaves = 0;
    finishesWithoutDeadlock([&] { leaves = nestedWaits(pool, inside); });
    EXPECT_EQ(leaves, 16);
    EXPECT_EQ(inside.most(), 1);
    EXPECT_EQ(pool.counts().peakRunning, 1);
}

TEST(WorkerPool, RunParallelInsideAJobUsesTheJobsOwnSlot)
{
    WorkerPool pool(2);
    std::atomic<int> items { 0 };
    std::promise<void> done;
    pool.start([&] {
        pool.runParallel(4, [&](int) {
            while (items.fetch_add(1) < 100)
                spin();
        });
        done.set_value();
    });
    ASSERT_EQ(done.get_future().wait_for(60s), std::future_status::ready);
    EXPECT_LE(pool.counts().peakRunning, 2);
    EXPECT_TRUE(pool.waitForIdle(60s));
}

struct RefusalCase
{
    const char *name;
    int threadsAllowed;
};

class WorkerPoolRefusal : public ::testing::TestWithParam<RefusalCase>
{
};

// Whether the system refuses every thread or only the later ones, all work still gets done and
// nothing waits for ever: the pool's one refusal rule runs stranded work on the thread at hand.
TEST_P(WorkerPoolRefusal, AllWorkIsDoneWhenThreadsAreRefused)
{
    WorkerPool pool(4, refusingAfter(GetParam().threadsAllowed));
    Concurrency inside;
    std::atomic<int> items { 0 };
    int leaves = 0;
    std::atomic<int> started { 0 };
    finishesWithoutDeadlock([&] {
        pool.runParallel(6, [&](int) {
            while (items.fetch_add(1) < 50)
                spin();
        });
        leaves = nestedWaits(pool, inside);
        TaskGroup plain(pool);
        for (int i = 0; i < 10; ++i)
            plain.start([&] { ++started; });
        plain.wait();
    });
    EXPECT_GE(items.load(), 50);
    EXPECT_EQ(leaves, 16);
    EXPECT_EQ(started.load(), 10);
    EXPECT_LE(pool.counts().peakRunning, 4);
    EXPECT_GT(pool.counts().refusedThreads, 0);
}

INSTANTIATE_TEST_SUITE_P(Starters, WorkerPoolRefusal,
    ::testing::Values(RefusalCase { "EveryThreadRefused", 0 }, RefusalCase { "AfterOne", 1 }),
    [](const auto &info) { return std::string(info.param.name); });

TEST(WorkerPool, AnAbandonedJobLendsItsSlot)
{
    WorkerPool pool(1);
    std::promise<void> release;
    auto released = release.get_future().share();
    std::atomic<bool> stuckStarted { false };
    pool.start([&, released] {
        stuckStarted = true;
        released.wait(); // stands for a walk stuck in a system call
        pool.reclaimSlot();
    });
    while (!stuckStarted)
        std::this_thread::yield();
    pool.releaseSlot();
    std::promise<void> ran;
    pool.start([&] { ran.set_value(); });
    EXPECT_EQ(ran.get_future().wait_for(60s), std::future_status::ready);
    release.set_value();
    EXPECT_TRUE(pool.waitForIdle(60s));
}

namespace {

// Stands for a read on a hung mount: whoever waits on it stays until the test opens it.
struct HungRead
{
    std::promise<void> open;
    std::shared_future<void> opened = open.get_future().share();
};

void waitUntilTrue(const std::atomic<bool> &flag)
{
    while (!flag)
        std::this_thread::yield();
}

} // namespace

TEST(WorkerPoolAbandon, AnAbandonedRunLendsTheSlotsOfItsJobsAndOfTheJobsTheyStarted)
{
    WorkerPool pool(1);
    HungRead hung;
    std::atomic<bool> helperStuck { false };
    const auto run = std::make_shared<RunTag>();
    pool.start(
        [&, opened = hung.opened] {
            // A walk that hands a folder to a helper and waits for it: the helper carries the
            // run's tag without being told.
            TaskGroup walk(pool);
            walk.start([&, opened] {
                helperStuck = true;
                opened.wait();
            });
            walk.wait();
        },
        run);
    waitUntilTrue(helperStuck);
    pool.abandon(run);
    EXPECT_EQ(pool.counts().lent, 1);

    std::promise<void> ran;
    pool.start([&] { ran.set_value(); });
    EXPECT_EQ(ran.get_future().wait_for(60s), std::future_status::ready);
    hung.open.set_value();
    EXPECT_TRUE(pool.waitForIdle(60s));
    EXPECT_EQ(pool.counts().lent, 0);
    EXPECT_EQ(pool.counts().running, 0);
}

TEST(WorkerPoolAbandon, LendsNoMoreSlotsThanItsCap)
{
    WorkerPool pool(1, WorkerPool::systemThreadStarter(), 2);
    HungRead hung;
    for (int i = 0; i < 3; ++i) {
        std::atomic<bool> stuck { false };
        const auto run = std::make_shared<RunTag>();
        pool.start(
            [&stuck, opened = hung.opened] {
                stuck = true;
                opened.wait();
            },
            run);
        waitUntilTrue(stuck);
        pool.abandon(run);
    }
    // The budget and both loans are held by the three stuck jobs: a fourth waits its turn.
    std::atomic<bool> fourthRan { false };
    pool.start([&] { fourthRan = true; });
    EXPECT_EQ(pool.counts().running, 3);
    EXPECT_FALSE(fourthRan);
    hung.open.set_value();
    EXPECT_TRUE(pool.waitForIdle(60s));
    EXPECT_TRUE(fourthRan);
    EXPECT_EQ(pool.counts().lent, 0);
}
