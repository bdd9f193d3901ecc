#pragma once

#include "concurrency/TaskGroup.h"

#include <deque>
#include <functional>
#include <mutex>

// An unbounded first-in first-out queue whose items are worked off on the shared pool by at most
// `workerCount` jobs at once (0: the pool's budget), owned by one scan. push() never waits, so the
// walk that finds work never stalls behind the work it found; a job runs while items are queued
// and ends when the queue is empty, so no pool thread idles here. finish() (also run by the
// destructor) waits until every pushed item has been worked off: nothing `work` does happens after
// it returns. `work` runs on pool threads, several at once, and must not throw.
template <typename T> class WorkQueue
{
public:
    WorkQueue(
        int workerCount, std::function<void(T &)> work, WorkerPool &pool = WorkerPool::shared())
        : m_work(std::move(work))
        , m_limit(workerCount > 0 ? workerCount : pool.budget())
        , m_jobs(pool)
    {
    }
    ~WorkQueue() { finish(); }
    WorkQueue(const WorkQueue &) = delete;
    WorkQueue &operator=(const WorkQueue &) = delete;

    void push(T item)
    {
        bool startJob = false;
        {
            std::lock_guard lock(m_mutex);
            m_items.push_back(std::move(item));
            if (m_running < m_limit) {
                ++m_running;
                startJob = true;
            }
        }
        // Outside the lock: with no thread to be had, the pool runs the job right here.
        if (startJob)
            m_jobs.start([this] { drain(); });
    }

    void finish() { m_jobs.wait(); }

private:
    void drain()
    {
        for (;;) {
            T item;
            {
                std::lock_guard lock(m_mutex);
                if (m_items.empty()) {
                    --m_running;
                    return;
                }
                item = std::move(m_items.front());
                m_items.pop_front();
            }
            m_work(item);
        }
    }

    std::function<void(T &)> m_work;
    const int m_limit;
    std::mutex m_mutex;
    std::deque<T> m_items; // guarded by m_mutex
    int m_running = 0; // jobs started and not yet ended; guarded by m_mutex
    TaskGroup m_jobs; // declared last: waited for before anything else goes
};
