#include "concurrency/TimedCall.h"
#include "concurrency/LimitClock.h"
#include "concurrency/WorkerPool.h"

#include <gtest/gtest.h>

#include <future>
#include <memory>

using namespace std::chrono_literals;

TEST(TimedCall, GivesWhatTheWorkReturned)
{
    EXPECT_EQ(TimedCall::run<int>([] { return 42; }, 1h), 42);
    EXPECT_TRUE(TimedCall::run([] {}, 1h));
}

// Work that never returns by itself (a call stuck in the kernel, here a wait for the test): the
// caller goes on once the limit passes, and the stuck job's slot is lent to other work until it
// returns.
TEST(TimedCall, GoesOnPastTheLimitAndLendsTheStuckJobsSlot)
{
    WorkerPool &pool = WorkerPool::shared();
    ASSERT_TRUE(pool.waitForIdle(60s));
    const int lentBefore = pool.counts().lent;
    auto started = std::make_shared<std::promise<void>>();
    auto release = std::make_shared<std::promise<void>>();
    std::shared_future<void> released = release->get_future().share();
    std::future<std::optional<int>> calling = std::async(std::launch::async, [&] {
        return TimedCall::run<int>(
            [started, released] {
                started->set_value();
                released.wait();
                return 42;
            },
            1h);
    });
    started->get_future().wait();
    LimitClock::advance(1h + 1s);

    ASSERT_EQ(calling.wait_for(60s), std::future_status::ready)
        << "the caller waited past the limit";
    EXPECT_EQ(calling.get(), std::nullopt);
    EXPECT_EQ(pool.counts().lent, lentBefore + 1);
    release->set_value();
    ASSERT_TRUE(pool.waitForIdle(60s));
    EXPECT_EQ(pool.counts().lent, lentBefore);
}
