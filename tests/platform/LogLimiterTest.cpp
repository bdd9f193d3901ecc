#include "platform/LogLimiter.h"
#include "platform/Logging.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

TEST(LogLimiter, LetsTheFirstLinesThroughFromAnyThreadAndSumsUpTheRest)
{
    LogLimiter limiter(300);
    std::atomic<int> admitted { 0 };
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 125'000; ++i)
                if (limiter.admit())
                    ++admitted;
        });
    }
    for (auto &thread : threads)
        thread.join();

    EXPECT_EQ(admitted.load(), 300);
    EXPECT_EQ(limiter.heldBack(), 999'700u);
    LogCapture log("Platform");
    limiter.logSummary(lcPlatform, "unreadable files");
    EXPECT_EQ(log.texts(), std::vector<std::string> { "... and 999,700 more unreadable files" });
}

TEST(LogLimiter, SaysNothingWhenNothingWasHeldBack)
{
    LogLimiter limiter(2);
    EXPECT_TRUE(limiter.admit());
    EXPECT_TRUE(limiter.admit());
    LogCapture log("Platform");
    limiter.logSummary(lcPlatform, "lines");
    EXPECT_TRUE(log.texts().empty());
}

TEST(LogLimiter, GroupsDigitsInThrees)
{
    const std::pair<std::uint64_t, const char *> cases[] = { { 0, "0" }, { 999, "999" },
        { 1000, "1,000" }, { 999'700, "999,700" }, { 1'000'000, "1,000,000" },
        { 18'446'744'073'709'551'615ull, "18,446,744,073,709,551,615" } };
    for (const auto &[count, text] : cases)
        EXPECT_EQ(LogLimiter::grouped(count), text);
}
