#include "model/SizingPool.h"

#include <QThread>

#include <algorithm>
#include <system_error>
#include <thread>

namespace {
thread_local bool onPoolThread = false;
}

SizingPool &SizingPool::shared()
{
    // Never destroyed: a walk stuck in a system call at exit must not hold up the process.
    static SizingPool *pool = new SizingPool(QThread::idealThreadCount());
    return *pool;
}

SizingPool::SizingPool(int limit)
    : m_limit(std::max(1, limit))
{
}

void SizingPool::setThreadLimit(int limit)
{
    std::unique_lock lock(m_lock);
    m_limit = std::max(1, limit);
    spawnIfNeeded(lock);
    m_wake.notify_all();
}

int SizingPool::threadLimit() const
{
    std::lock_guard lock(m_lock);
    return m_limit;
}

bool SizingPool::isPoolThread()
{
    return onPoolThread;
}

void SizingPool::start(std::function<void()> job)
{
    std::unique_lock lock(m_lock);
    m_queue.push_back(std::move(job));
    if (!spawnIfNeeded(lock) && m_threads == 0) {
        // The system refuses a thread and none is left to take the work: do it here rather than
        // leave a caller waiting for ever for a job no thread will run.
        std::deque<std::function<void()>> stranded;
        stranded.swap(m_queue);
        lock.unlock();
        for (std::function<void()> &queued : stranded)
            queued();
        return;
    }
    m_wake.notify_one();
}

void SizingPool::releaseSlot()
{
    std::unique_lock lock(m_lock);
    ++m_released;
    spawnIfNeeded(lock);
}

void SizingPool::reclaimSlot()
{
    std::lock_guard lock(m_lock);
    --m_released;
    // An idle thread over the limit notices and leaves.
    m_wake.notify_all();
}

bool SizingPool::waitForIdle(std::chrono::milliseconds timeout)
{
    std::unique_lock lock(m_lock);
    return m_idleChanged.wait_for(lock, timeout, [this] { return m_busy == 0 && m_queue.empty(); });
}

bool SizingPool::spawnIfNeeded(std::unique_lock<std::mutex> &)
{
    // Only while no idle thread can take the queued work.
    const int waiting = static_cast<int>(m_queue.size()) - m_idle;
    for (int i = 0; i < waiting && m_threads < allowedThreads(); ++i) {
        ++m_threads;
        ++m_idle; // counted idle until it takes its first job
        try {
            std::thread([this] { run(); }).detach();
        } catch (const std::system_error &) {
            // Out of threads: the threads there are take the work in turn.
            --m_threads;
            --m_idle;
            return false;
        }
    }
    return true;
}

void SizingPool::run()
{
    onPoolThread = true;
    std::unique_lock lock(m_lock);
    for (;;) {
        m_wake.wait(lock, [this] { return !m_queue.empty() || m_threads > allowedThreads(); });
        if (m_threads > allowedThreads()) {
            --m_threads;
            --m_idle;
            return;
        }
        auto job = std::move(m_queue.front());
        m_queue.pop_front();
        --m_idle;
        ++m_busy;
        lock.unlock();
        job();
        job = nullptr; // whatever the job holds goes before the next wait
        lock.lock();
        ++m_idle;
        --m_busy;
        if (m_busy == 0 && m_queue.empty())
            m_idleChanged.notify_all();
    }
}
