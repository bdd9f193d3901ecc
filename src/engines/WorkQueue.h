#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

// Number of worker threads for a scan when the caller names none: one per CPU.
int defaultWorkerCount();

// An unbounded first-in first-out queue feeding a fixed set of worker threads, owned by one scan.
// push() never waits for a worker, so the walk that finds work never stalls behind the work it
// found. finish() (also run by the destructor) closes the queue, lets the workers drain it and
// joins them: nothing a worker does happens after it returns. `work` runs on the workers, several
// at once, and must not throw.
template <typename T> class WorkQueue
{
public:
    WorkQueue(int workerCount, std::function<void(T &)> work)
        : m_work(std::move(work))
    {
        const int count = workerCount > 0 ? workerCount : defaultWorkerCount();
        m_workers.reserve(static_cast<std::size_t>(count));
        try {
            for (int i = 0; i < count; ++i)
                m_workers.emplace_back([this] { run(); });
        } catch (const std::system_error &) {
            // Out of threads: fewer workers, or none and push() does the work itself.
        }
    }
    ~WorkQueue() { finish(); }
    WorkQueue(const WorkQueue &) = delete;
    WorkQueue &operator=(const WorkQueue &) = delete;

    void push(T item)
    {
        if (m_workers.empty()) {
            m_work(item);
            return;
        }
        {
            std::lock_guard lock(m_mutex);
            m_items.push_back(std::move(item));
        }
        m_ready.notify_one();
    }

    void finish()
    {
        {
            std::lock_guard lock(m_mutex);
            m_closed = true;
        }
        m_ready.notify_all();
        for (std::thread &worker : m_workers) {
            if (worker.joinable())
                worker.join();
        }
    }

private:
    void run()
    {
        for (;;) {
            T item;
            {
                std::unique_lock lock(m_mutex);
                m_ready.wait(lock, [this] { return m_closed || !m_items.empty(); });
                if (m_items.empty())
                    return;
                item = std::move(m_items.front());
                m_items.pop_front();
            }
            m_work(item);
        }
    }

    std::function<void(T &)> m_work;
    std::mutex m_mutex;
    std::condition_variable m_ready;
    std::deque<T> m_items;
    bool m_closed = false;
    std::vector<std::thread> m_workers;
};
