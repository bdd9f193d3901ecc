#include "concurrency/TimedCall.h"

#include "concurrency/LimitClock.h"
#include "concurrency/WorkerPool.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>

namespace {

// The limit clock may be moved ahead without a wake-up: the waiter looks at it this often.
constexpr auto ClockPollInterval = std::chrono::milliseconds(20);

enum class Phase { Queued, Running, Returned, Abandoned };

// Shared by the caller and the work, so work that returns after its caller has gone touches
// nothing freed.
struct Call
{
    std::mutex lock;
    std::condition_variable changed;
    Phase phase = Phase::Queued; // guarded by lock
    LimitClock::TimePoint deadline; // guarded by lock; set as the work starts
};

// The threads that run the calls: started as calls need them and kept, never destroyed (one may
// sit in the kernel when the process ends). Each call gets a thread of its own at once, so a call
// never waits behind another, stuck or not.
struct Helpers
{
    std::mutex lock;
    std::condition_variable queued;
    std::deque<std::function<void()>> jobs; // guarded by lock
    int idle = 0; // threads waiting for a job; guarded by lock
};

Helpers &helpers()
{
    static Helpers *const shared = new Helpers;
    return *shared;
}

void serve(Helpers &pool)
{
    std::unique_lock lock(pool.lock);
    for (;;) {
        ++pool.idle;
        pool.queued.wait(lock, [&] { return !pool.jobs.empty(); });
        --pool.idle;
        std::function<void()> job = std::move(pool.jobs.front());
        pool.jobs.pop_front();
        lock.unlock();
        job();
        job = nullptr;
        lock.lock();
    }
}

void hand(std::function<void()> job)
{
    Helpers &pool = helpers();
    {
        std::lock_guard guard(pool.lock);
        // Every queued job has an idle thread of its own to take it, or gets a new one.
        if (pool.idle > static_cast<int>(pool.jobs.size())) {
            pool.jobs.push_back(std::move(job));
            pool.queued.notify_one();
            return;
        }
    }
    // Shared, so that a refused thread leaves the job to the fallback.
    const auto shared = std::make_shared<std::function<void()>>(std::move(job));
    try {
        std::thread([&pool, shared] {
            (*shared)();
            *shared = nullptr;
            serve(pool);
        }).detach();
    } catch (const std::system_error &) {
        // The system refused a thread: the shared pool's rule for that applies.
        WorkerPool::shared().start([shared] { (*shared)(); });
    }
}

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
    hand([call, limit, work = std::move(work)] {
        {
            std::lock_guard guard(call->lock);
            call->phase = Phase::Running;
            call->deadline = deadlineFrom(LimitClock::now(), limit);
        }
        work();
        std::lock_guard guard(call->lock);
        if (call->phase == Phase::Running) {
            call->phase = Phase::Returned;
            call->changed.notify_all();
        }
    });

    std::unique_lock lock(call->lock);
    for (;;) {
        if (call->phase == Phase::Returned)
            return true;
        const auto now = LimitClock::now();
        if (call->phase == Phase::Running && call->deadline <= now) {
            call->phase = Phase::Abandoned;
            return false;
        }
        auto wake = now + ClockPollInterval;
        if (call->phase == Phase::Running)
            wake = std::min(wake, call->deadline);
        call->changed.wait_for(lock, wake - now);
    }
}

} // namespace TimedCall
