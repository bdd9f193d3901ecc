#pragma once

#include "concurrency/CpuShare.h"
#include "concurrency/DiskWaiters.h"
#include "concurrency/TaskGroup.h"

#include <algorithm>
#include <deque>
#include <functional>
#include <mutex>
#include <vector>

// An unbounded first-in first-out queue whose items are worked off on the shared pool by at most
// `workerCount` jobs at once (0: the pool's budget), owned by one scan. push() never waits, so the
// walk that finds work never stalls behind the work it found; a job runs while items are queued
// and ends when the queue is empty, so no pool thread idles here. finish() (also run by the
// destructor) waits until every pushed item has been worked off: nothing `work` does happens after
// it returns. `work` runs on pool threads, several at once, and must not throw.
// With ExtraWorkers::WhileOnDisk, a job seen waiting on the disk over its last items (CpuShare)
// starts one more job beyond `workerCount` on a slot the pool lends, while items are queued, up
// to DiskWaiters::PerBudgetedThread per worker and within the process's allowance: items that each
// read a little from a cold disk (small folders to measure) keep the disk busy only when many of
// them wait on it at once.
template <typename T> class WorkQueue
{
public:
    enum class ExtraWorkers { None, WhileOnDisk };

    WorkQueue(int workerCount, std::function<void(T &)> work,
        ExtraWorkers extraWorkers = ExtraWorkers::None, WorkerPool &pool = WorkerPool::shared(),
        CpuShare::DiskReads diskReads = CpuShare::threadDiskReads)
        : m_work(std::move(work))
        , m_limit(workerCount > 0 ? workerCount : pool.budget())
        , m_extraLimit(extraWorkers == ExtraWorkers::WhileOnDisk
                  ? m_limit * DiskWaiters::PerBudgetedThread
                  : 0)
        , m_diskReads(std::move(diskReads))
        , m_pool(pool)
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
            m_jobs.start([this] { drain(m_running); });
    }

    // Queues every item before any worker takes one, so that items queued by a worker's own item
    // come after all of these.
    void pushAll(std::vector<T> items)
    {
        int jobs = 0;
        {
            std::lock_guard lock(m_mutex);
            for (T &item : items)
                m_items.push_back(std::move(item));
            jobs = std::min(m_limit - m_running, static_cast<int>(items.size()));
            jobs = std::max(jobs, 0);
            m_running += jobs;
        }
        for (int job = 0; job < jobs; ++job)
            m_jobs.start([this] { drain(m_running); });
    }

    void finish() { m_jobs.wait(); }

private:
    // Works items off until none is queued; `running` is the count the job is one of.
    void drain(int &running)
    {
        CpuShare clock;
        if (m_extraLimit > 0)
            clock.restart(m_diskReads);
        for (;;) {
            T item;
            {
                std::lock_guard lock(m_mutex);
                if (m_items.empty()) {
                    --running;
                    return;
                }
                item = std::move(m_items.front());
                m_items.pop_front();
            }
            m_work(item);
            if (m_extraLimit > 0 && clock.look(m_diskReads) == CpuShare::Stretch::OnDisk)
                admitExtraWorker();
        }
    }

    void admitExtraWorker()
    {
        {
            std::lock_guard lock(m_mutex);
            if (m_items.empty() || m_extraRunning >= m_extraLimit || !DiskWaiters::claim())
                return;
            ++m_extraRunning;
        }
        m_pool.releaseSlot();
        m_jobs.start([this] {
            drain(m_extraRunning);
            m_pool.reclaimSlot();
            DiskWaiters::release();
        });
    }

    std::function<void(T &)> m_work;
    const int m_limit;
    const int m_extraLimit; // 0: no extra workers
    const CpuShare::DiskReads m_diskReads;
    WorkerPool &m_pool; // not owned
    std::mutex m_mutex;
    std::deque<T> m_items; // guarded by m_mutex
    int m_running = 0; // jobs started within m_limit and not yet ended; guarded by m_mutex
    int m_extraRunning = 0; // jobs started on lent slots and not yet ended; guarded by m_mutex
    TaskGroup m_jobs; // declared last: waited for before anything else goes
};
