#include "concurrency/WorkQueue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

// Items pushed from several threads, and items pushed by the work itself, are each worked off
// once before finish() returns, by at most the queue's own worker count at once.
TEST(WorkQueue, WorksOffEveryItemOnceWithinItsWorkerCount)
{
    WorkerPool pool(4);
    std::mutex lock;
    std::vector<int> seen;
    std::atomic<int> inside { 0 };
    std::atomic<int> most { 0 };
    {
        WorkQueue<int> *self = nullptr;
        WorkQueue<int> queue(
            2,
            [&](int &item) {
                const int now = ++inside;
                int previous = most.load();
                while (now > previous && !most.compare_exchange_weak(previous, now)) { }
                {
                    std::lock_guard guard(lock);
                    seen.push_back(item);
                }
                if (item < 100)
                    self->push(item + 1000);
                --inside;
            },
            WorkQueue<int>::ExtraWorkers::None, pool);
        self = &queue;
        std::atomic<int> next { 0 };
        pool.runParallel(3, [&](int) {
            for (int i = next++; i < 100; i = next++)
                queue.push(i);
        });
        queue.finish();
        std::lock_guard guard(lock);
        EXPECT_EQ(seen.size(), 200u);
    }
    std::sort(seen.begin(), seen.end());
    EXPECT_TRUE(std::adjacent_find(seen.begin(), seen.end()) == seen.end());
    EXPECT_LE(most.load(), 2);
}

struct ExtraCase
{
    const char *name;
    bool reads; // each item waits 1 ms and counts as a read from the disk, or only waits
    bool admitsMore;
};

class WorkQueueExtraWorkers : public ::testing::TestWithParam<ExtraCase>
{
};

thread_local long testDiskReads = 0;

// Items that wait on the disk are worked off by more jobs than the worker count, on slots the
// pool lends and gives back; items that only wait (a loaded machine) never are.
TEST_P(WorkQueueExtraWorkers, AdmitsMoreOnlyWhileItemsReadTheDisk)
{
    const ExtraCase extra = GetParam();
    WorkerPool pool(1);
    std::atomic<int> done { 0 };
    std::atomic<int> inside { 0 };
    std::atomic<int> most { 0 };
    {
        WorkQueue<int> queue(
            1,
            [&](int &) {
                const int now = ++inside;
                int previous = most.load();
                while (now > previous && !most.compare_exchange_weak(previous, now)) { }
                if (extra.reads)
                    ++testDiskReads;
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                --inside;
                ++done;
            },
            WorkQueue<int>::ExtraWorkers::WhileOnDisk, pool, [] { return testDiskReads; });
        for (int i = 0; i < 200; ++i)
            queue.push(i);
        queue.finish();
    }
    EXPECT_EQ(done.load(), 200);
    EXPECT_EQ(most.load() > 1, extra.admitsMore);
    EXPECT_LE(most.load(), 1 + DiskWaiters::PerBudgetedThread);
    EXPECT_EQ(pool.counts().lent, 0);
}

INSTANTIATE_TEST_SUITE_P(Jobs, WorkQueueExtraWorkers,
    ::testing::Values(ExtraCase { "ReadingTheDisk", true, true },
        ExtraCase { "WaitingWithoutReading", false, false }),
    [](const auto &info) { return std::string(info.param.name); });
