#include "concurrency/DiskWaiters.h"

#include "concurrency/WorkerPool.h"

#include <atomic>

namespace {

std::atomic<int> alive { 0 };

} // namespace

namespace DiskWaiters {

bool claim()
{
    const int most = PerBudgetedThread * WorkerPool::shared().budget();
    int now = alive.load();
    while (now < most && !alive.compare_exchange_weak(now, now + 1)) { }
    return now < most;
}

void release()
{
    --alive;
}

} // namespace DiskWaiters
