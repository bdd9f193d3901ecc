#include "concurrency/CancellationToken.h"

#include <gtest/gtest.h>

#include <thread>

TEST(CancellationToken, StaysCancelledOnceCancelledFromAnotherThread)
{
    CancellationToken token;
    EXPECT_FALSE(token.isCancelled());
    std::thread([&] { token.cancel(); }).join();
    EXPECT_TRUE(token.isCancelled());
    token.cancel();
    EXPECT_TRUE(token.isCancelled());
}
