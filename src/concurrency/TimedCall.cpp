#include "concurrency/TimedCall.h"

#include "concurrency/LimitClock.h"
#include "concurrency/WorkerPool.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>

namespace {

// The limit clock may be moved ahead without a wake-up: the waiter looks at it this often.
constexpr auto ClockPollInterval = std::chrono::milliseconds(20);

enum class Phase { Queued, Running, Returned, Abandoned };

// Shared by the caller and the job, so a job that returns after its caller has gone touches
// nothing freed.
struct Call
{
    std::mutex lock;
    std::condition_variable changed;
    Phase phase = Phase::Queued; // guarded by lock
    LimitClock::TimePoint deadline; // guarded by lock; set as the job starts
};

LimitClock::TimePoint deadlineFrom(LimitClock::TimePoint start, std::chrono::milliseconds limit)
{
    if (limit >= std::chrono::duration_cast<std::chrono::milliseconds>(
            LimitClock::TimePoint::max() - start))
        return LimitClock::TimePoint::max();
    return start + limit;
}

} // namespace

namespace TimedCall {

bool run(std::function<void()> work, std::chrono::milliseconds limit)
{
    const auto call = std::make_shared<Call>();
    WorkerPool::shared().start([call, limit, work = std::move(work)] {
        {
            std::lock_guard guard(call->lock);
            call->phase = Phase::Running;
            call->deadline = deadlineFrom(LimitClock::now(), limit);
        }
        call->changed.notify_all();
        work();
        bool wasAbandoned = false;
        {
            std::lock_guard guard(call->lock);
            wasAbandoned = call->phase == Phase::Abandoned;
            if (!wasAbandoned)
                call->phase = Phase::Returned;
        }
        call->changed.notify_all();
        if (wasAbandoned)
            WorkerPool::shared().reclaimSlot();
    });

    // The job may need the very slot this thread holds.
    const WorkerPool::WaitScope waiting;
    std::unique_lock lock(call->lock);
    for (;;) {
        if (call->phase == Phase::Returned)
            return true;
        const auto now = LimitClock::now();
        if (call->phase == Phase::Running && call->deadline <= now) {
            call->phase = Phase::Abandoned;
            lock.unlock();
            WorkerPool::shared().releaseSlot();
            return false;
        }
        auto wake = now + ClockPollInterval;
        if (call->phase == Phase::Running)
            wake = std::min(wake, call->deadline);
        call->changed.wait_for(lock, wake - now);
    }
}

} // namespace TimedCall
