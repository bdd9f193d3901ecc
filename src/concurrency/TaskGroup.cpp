#include "concurrency/TaskGroup.h"

TaskGroup::TaskGroup(WorkerPool &pool)
    : m_pool(pool)
{
}

TaskGroup::~TaskGroup()
{
    wait();
}

void TaskGroup::start(std::function<void()> job)
{
    {
        std::lock_guard lock(m_state->lock);
        ++m_state->pending;
    }
    m_pool.start([state = m_state, job = std::move(job)] {
        job();
        std::lock_guard lock(state->lock);
        if (--state->pending == 0)
            state->ended.notify_all();
    });
}

void TaskGroup::wait()
{
    std::unique_lock lock(m_state->lock);
    WorkerPool::waitUntil(lock, m_state->ended, [this] { return m_state->pending == 0; });
}
