#include "concurrency/WorkQueue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <mutex>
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
            pool);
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
