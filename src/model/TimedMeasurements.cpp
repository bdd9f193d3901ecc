#include "model/TimedMeasurements.h"

#include "concurrency/LimitClock.h"
#include "concurrency/WorkerPool.h"
#include "model/FileSizeCalculator.h"
#include "model/SizeAccumulator.h"
#include "platform/ByteCountFormatter.h"
#include "platform/Logging.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>

using Clock = std::chrono::steady_clock;

namespace TimedMeasurementsDetail {

enum class State { Queued, Running, Finished, Abandoned, Dropped };

struct Child
{
    std::string path;
    SizeAccumulator accumulator;
    CancellationToken stop;
    // Guarded by Group::lock.
    State state = State::Queued;
    Clock::time_point deadline;
    std::int64_t result = 0;
};

struct Group
{
    explicit Group(std::size_t count)
        : children(count)
    {
    }

    std::mutex lock;
    std::condition_variable changed;
    std::vector<Child> children; // never resized once jobs are queued
    std::vector<std::size_t> running; // started and not yet settled
    std::vector<std::size_t> finished; // results not yet taken by the caller
    std::chrono::milliseconds limit { 0 };
    std::shared_ptr<VisitedFolders> visited;
    int threadsPerWalk = 1;
};

} // namespace TimedMeasurementsDetail

using namespace TimedMeasurementsDetail;

namespace {

// How often a waiting caller looks at its token; walks poll theirs before every entry.
constexpr auto TokenPollInterval = std::chrono::milliseconds(20);

Clock::time_point deadlineFrom(Clock::time_point start, std::chrono::milliseconds limit)
{
    if (limit
        >= std::chrono::duration_cast<std::chrono::milliseconds>(Clock::time_point::max() - start))
        return Clock::time_point::max();
    return start + limit;
}

void eraseIndex(std::vector<std::size_t> &list, std::size_t index)
{
    list.erase(std::remove(list.begin(), list.end(), index), list.end());
}

void runChild(const std::shared_ptr<Group> &group, std::size_t index)
{
    Child &child = group->children[index];
    {
        std::lock_guard guard(group->lock);
        if (child.state != State::Queued)
            return;
        child.state = State::Running;
        child.deadline = deadlineFrom(LimitClock::now(), group->limit);
        group->running.push_back(index);
    }
    group->changed.notify_all();

    const std::int64_t result = FileSizeCalculator::measurePath(child.path, child.accumulator,
        child.stop, group->visited.get(), group->threadsPerWalk);

    bool wasAbandoned = false;
    {
        std::lock_guard guard(group->lock);
        if (child.state == State::Running) {
            child.state = State::Finished;
            child.result = result;
            eraseIndex(group->running, index);
            group->finished.push_back(index);
        } else {
            wasAbandoned = child.state == State::Abandoned;
        }
    }
    group->changed.notify_all();
    if (wasAbandoned)
        WorkerPool::shared().reclaimSlot();
    else if (const auto observer = FileSizeCalculator::currentWalkObserver())
        observer->measured(child.path, result);
}

} // namespace

TimedMeasurements::TimedMeasurements(const std::vector<std::string> &paths,
    std::chrono::milliseconds limit, std::shared_ptr<VisitedFolders> visited, int threadsPerWalk)
    : m_limit(limit)
{
    if (paths.empty())
        return;
    m_group = std::make_shared<Group>(paths.size());
    m_group->limit = limit;
    m_group->visited = std::move(visited);
    m_group->threadsPerWalk = threadsPerWalk;
    for (std::size_t i = 0; i < paths.size(); ++i)
        m_group->children[i].path = paths[i];
    for (std::size_t i = 0; i < paths.size(); ++i)
        WorkerPool::shared().start([group = m_group, i] { runChild(group, i); });
}

TimedMeasurements::~TimedMeasurements()
{
    if (!m_group)
        return;
    std::vector<std::size_t> abandoned;
    {
        std::lock_guard guard(m_group->lock);
        for (std::size_t i = 0; i < m_group->children.size(); ++i) {
            Child &child = m_group->children[i];
            child.stop.cancel();
            if (child.state == State::Queued)
                child.state = State::Dropped;
            else if (child.state == State::Running) {
                child.state = State::Abandoned;
                abandoned.push_back(i);
            }
        }
        m_group->running.clear();
    }
    for (std::size_t i = 0; i < abandoned.size(); ++i)
        WorkerPool::shared().releaseSlot();
}

std::int64_t TimedMeasurements::wait(const CancellationToken &token, OnCancel onCancel)
{
    std::int64_t sum = 0;
    if (!m_group)
        return sum;

    // A pool thread waiting here lets the walks it queued (or anyone's) run in its slot.
    const WorkerPool::WaitScope waiting;
    Group &group = *m_group;
    std::size_t open = group.children.size();
    bool cancelled = false;
    std::vector<std::size_t> expired;
    std::unique_lock lock(group.lock);
    while (open > 0) {
        for (std::size_t index : group.finished)
            sum += group.children[index].result;
        open -= group.finished.size();
        group.finished.clear();
        if (open == 0)
            break;

        if (!cancelled && token.isCancelled()) {
            cancelled = true;
            for (Child &child : group.children) {
                child.stop.cancel();
                if (child.state == State::Queued) {
                    child.state = State::Dropped;
                    --open;
                }
            }
            // The destructor abandons whatever still runs.
            if (onCancel == OnCancel::KeepFinishedOnly || open == 0)
                break;
        }

        const auto now = LimitClock::now();
        for (std::size_t index : group.running) {
            if (group.children[index].deadline <= now)
                expired.push_back(index);
        }
        if (!expired.empty()) {
            for (std::size_t index : expired) {
                group.children[index].state = State::Abandoned;
                eraseIndex(group.running, index);
            }
            open -= expired.size();
            m_timedOut = true;
            lock.unlock();
            for (std::size_t index : expired) {
                Child &child = group.children[index];
                child.stop.cancel();
                const std::int64_t partial = child.accumulator.value();
                qCCritical(lcFileSizeCalculator,
                    "Timeout scanning child (%lds): %s — returning partial %s",
                    static_cast<long>(
                        std::chrono::duration_cast<std::chrono::seconds>(m_limit).count()),
                    child.path.c_str(), qUtf8Printable(formatByteCount(partial)));
                sum += partial;
                WorkerPool::shared().releaseSlot();
            }
            expired.clear();
            lock.lock();
            continue;
        }

        auto wake = cancelled ? Clock::time_point::max() : now + TokenPollInterval;
        for (std::size_t index : group.running)
            wake = std::min(wake, group.children[index].deadline);
        if (wake == Clock::time_point::max())
            group.changed.wait(lock);
        else
            group.changed.wait_for(lock, wake - now); // the limit clock may run ahead
    }
    return sum;
}
