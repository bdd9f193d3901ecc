#include "viewmodel/Executor.h"

#include "concurrency/WorkerPool.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <vector>

namespace {

// How long quitting gives abandoned jobs to see their stop signal and return; one stuck in the
// kernel is left behind after it.
constexpr std::chrono::milliseconds AbandonedJobGrace { 1000 };

} // namespace

struct ThreadPoolExecutor::State
{
    struct Job
    {
        std::function<void()> work;
        std::shared_ptr<RunTag> run;
        bool isCounted = false; // holds one of the `limit` places
        bool isAbandoned = false; // its run was abandoned: it holds no place, queued or running
        bool hasStarted = false; // its work began on a pool thread
    };
    using Jobs = std::vector<std::shared_ptr<Job>>;

    // Under `lock`: moves queued jobs to running, those of abandoned runs at once and the others
    // while places are free; returns them to be handed to the pool once the lock is released.
    Jobs takeStartable()
    {
        Jobs startable;
        for (auto job = queued.begin(); job != queued.end();) {
            if (!(*job)->isAbandoned && counted >= limit) {
                ++job;
                continue;
            }
            if (!(*job)->isAbandoned) {
                (*job)->isCounted = true;
                ++counted;
            }
            running.push_back(*job);
            startable.push_back(std::move(*job));
            job = queued.erase(job);
        }
        return startable;
    }

    static void launch(const std::shared_ptr<State> &state, const Jobs &jobs)
    {
        for (const std::shared_ptr<Job> &job : jobs) {
            WorkerPool::shared().start(
                [state, job] {
                    bool starts = false;
                    bool lendsSlot = false;
                    {
                        std::lock_guard guard(state->lock);
                        // Once the executor is gone nothing starts: whatever the work would
                        // touch may be gone with it.
                        starts = !state->isClosed;
                        job->hasStarted = starts;
                        lendsSlot = starts && job->isAbandoned;
                    }
                    // Nobody waits for it: should it hang, its slot is lent as its run's others.
                    if (lendsSlot)
                        WorkerPool::shared().abandon(job->run);
                    if (starts) {
                        job->work();
                        job->work = nullptr; // what it holds goes before the executor hears of it
                    }
                    Jobs next;
                    {
                        std::lock_guard guard(state->lock);
                        std::erase(state->running, job);
                        if (job->isCounted)
                            --state->counted;
                        if (!state->isClosed)
                            next = state->takeStartable();
                    }
                    state->changed.notify_all();
                    launch(state, next);
                },
                job->run);
        }
    }

    int limit = 1;
    std::mutex lock;
    std::condition_variable changed;
    std::deque<std::shared_ptr<Job>> queued;
    Jobs running; // handed to the pool and not yet returned, abandoned or not
    int counted = 0; // running jobs that hold one of the `limit` places
    bool isClosed = false; // the executor is gone: no job starts any more
};

ThreadPoolExecutor::ThreadPoolExecutor(int maxThreads)
    : m_maxThreads(maxThreads > 0 ? maxThreads : WorkerPool::shared().budget())
    , m_state(std::make_shared<State>())
{
    m_state->limit = m_maxThreads;
}

ThreadPoolExecutor::~ThreadPoolExecutor()
{
    std::vector<std::function<void()>> unstarted;
    {
        std::unique_lock guard(m_state->lock);
        // Jobs of abandoned runs that have not started never will; the others are waited for.
        std::erase_if(m_state->queued, [&](const std::shared_ptr<State::Job> &job) {
            if (job->isAbandoned)
                unstarted.push_back(std::move(job->work));
            return job->isAbandoned;
        });
        m_state->changed.wait(
            guard, [this] { return m_state->queued.empty() && m_state->counted == 0; });
        // What is still handed to the pool belongs to abandoned runs: a job not yet started is
        // dropped here, so none starts after the executor, and a running one gets a moment.
        m_state->isClosed = true;
        for (const std::shared_ptr<State::Job> &job : m_state->running) {
            if (!job->hasStarted)
                unstarted.push_back(std::move(job->work));
        }
        m_state->changed.wait_for(guard, AbandonedJobGrace, [this] {
            return std::none_of(m_state->running.begin(), m_state->running.end(),
                [](const std::shared_ptr<State::Job> &job) { return job->hasStarted; });
        });
    }
    // What the dropped jobs hold goes here, outside the lock.
    unstarted.clear();
}

void ThreadPoolExecutor::post(std::function<void()> job, std::shared_ptr<RunTag> run)
{
    State::Jobs startable;
    {
        std::lock_guard guard(m_state->lock);
        auto queued = std::make_shared<State::Job>();
        queued->work = std::move(job);
        queued->run = std::move(run);
        m_state->queued.push_back(std::move(queued));
        startable = m_state->takeStartable();
    }
    State::launch(m_state, startable);
}

void ThreadPoolExecutor::abandon(const std::shared_ptr<RunTag> &run)
{
    if (!run)
        return;
    State::Jobs startable;
    {
        std::lock_guard guard(m_state->lock);
        for (const std::shared_ptr<State::Job> &job : m_state->running) {
            if (job->run != run)
                continue;
            job->isAbandoned = true;
            if (job->isCounted) {
                job->isCounted = false;
                --m_state->counted;
            }
        }
        // Its queued jobs still run, to see their stop signal and return, but hold no place: a
        // hung one must neither keep another run's job waiting nor hold up quitting.
        for (const std::shared_ptr<State::Job> &job : m_state->queued) {
            if (job->run == run)
                job->isAbandoned = true;
        }
        startable = m_state->takeStartable();
    }
    m_state->changed.notify_all();
    WorkerPool::shared().abandon(run);
    State::launch(m_state, startable);
}
