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
    };
    using Jobs = std::vector<std::shared_ptr<Job>>;

    // Under `lock`: moves queued jobs to running while places are free; returns them to be
    // handed to the pool once the lock is released.
    Jobs takeStartable()
    {
        Jobs startable;
        while (counted < limit && !queued.empty()) {
            std::shared_ptr<Job> job = std::move(queued.front());
            queued.pop_front();
            job->isCounted = true;
            ++counted;
            running.push_back(job);
            startable.push_back(std::move(job));
        }
        return startable;
    }

    static void launch(const std::shared_ptr<State> &state, const Jobs &jobs)
    {
        for (const std::shared_ptr<Job> &job : jobs) {
            WorkerPool::shared().start(
                [state, job] {
                    job->work();
                    job->work = nullptr; // what the job holds goes before the executor hears of it
                    Jobs next;
                    {
                        std::lock_guard guard(state->lock);
                        std::erase(state->running, job);
                        if (job->isCounted)
                            --state->counted;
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
    Jobs running; // started and not yet returned, abandoned or not
    int counted = 0; // running jobs that hold one of the `limit` places
};

ThreadPoolExecutor::ThreadPoolExecutor(int maxThreads)
    : m_maxThreads(maxThreads > 0 ? maxThreads : WorkerPool::shared().budget())
    , m_state(std::make_shared<State>())
{
    m_state->limit = m_maxThreads;
}

ThreadPoolExecutor::~ThreadPoolExecutor()
{
    std::unique_lock guard(m_state->lock);
    m_state->changed.wait(
        guard, [this] { return m_state->queued.empty() && m_state->counted == 0; });
    m_state->changed.wait_for(
        guard, AbandonedJobGrace, [this] { return m_state->running.empty(); });
}

void ThreadPoolExecutor::post(std::function<void()> job, std::shared_ptr<RunTag> run)
{
    State::Jobs startable;
    {
        std::lock_guard guard(m_state->lock);
        m_state->queued.push_back(
            std::make_shared<State::Job>(State::Job { std::move(job), std::move(run), false }));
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
            if (job->run == run && job->isCounted) {
                job->isCounted = false;
                --m_state->counted;
            }
        }
        startable = m_state->takeStartable();
    }
    m_state->changed.notify_all();
    WorkerPool::shared().abandon(run);
    State::launch(m_state, startable);
}
