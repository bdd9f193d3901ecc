#include "model/SizeAccumulator.h"
#include "model/OnceGate.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

constexpr int ThreadCount = 8;

template <typename Body> void runTogether(Body body)
{
    std::atomic<bool> go { false };
    std::vector<std::thread> threads;
    for (int i = 0; i < ThreadCount; ++i) {
        threads.emplace_back([&go, &body] {
            while (!go.load())
                std::this_thread::yield();
            body();
        });
    }
    go.store(true);
    for (auto &thread : threads)
        thread.join();
}

} // namespace

TEST(SizeAccumulator, AddsFromManyThreadsWithoutLoss)
{
    SizeAccumulator accumulator;
    runTogether([&accumulator] {
        for (int i = 0; i < 10000; ++i)
            accumulator.add(512);
    });
    EXPECT_EQ(accumulator.value(), std::int64_t { ThreadCount } * 10000 * 512);
}

TEST(OnceGate, ExactlyOneOfManyRacingClaimsSucceeds)
{
    OnceGate gate;
    std::atomic<int> winners { 0 };
    runTogether([&] {
        if (gate.claim())
            ++winners;
    });
    EXPECT_EQ(winners.load(), 1);
    EXPECT_FALSE(gate.claim());
}
