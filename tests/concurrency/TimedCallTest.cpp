#include "concurrency/TimedCall.h"
#include "concurrency/LimitClock.h"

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
// caller goes on once the limit passes, and later calls are not held up behind it.
TEST(TimedCall, GoesOnPastTheLimitWhileTheWorkIsStuck)
{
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
    EXPECT_EQ(TimedCall::run<int>([] { return 7; }, 1h), 7) << "a call waited behind the stuck one";
    release->set_value();
}
