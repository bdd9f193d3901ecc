#include "concurrency/ProcessorCount.h"

#include <gtest/gtest.h>

#include <sched.h>

#include <thread>

// The count follows the affinity mask, not the machine: a process pinned to one CPU gets a budget
// of one, whatever the machine holds.
TEST(ProcessorCount, FollowsTheAffinityMask)
{
    int result = 0;
    int pinnedTo = -1;
    // On a thread of its own, so the test's own mask is never narrowed.
    std::thread([&] {
        cpu_set_t mask;
        CPU_ZERO(&mask);
        if (::sched_getaffinity(0, sizeof mask, &mask) != 0)
            return;
        for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
            if (CPU_ISSET(cpu, &mask)) {
                pinnedTo = cpu;
                break;
            }
        }
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(pinnedTo, &one);
        if (::sched_setaffinity(0, sizeof one, &one) != 0)
            return;
        result = allowedProcessorCount();
    }).join();
    ASSERT_GE(pinnedTo, 0);
    EXPECT_EQ(result, 1);
    EXPECT_GE(allowedProcessorCount(), 1);
}
