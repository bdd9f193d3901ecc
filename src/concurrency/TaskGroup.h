#pragma once

#include "concurrency/WorkerPool.h"

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

// Jobs started on a WorkerPool that one caller waits for together: wait() (also run by the
// destructor) returns once every job started so far has returned, including jobs those jobs
// started. A pool thread that waits gives its slot back meanwhile. The jobs must not throw.
class TaskGroup
{
public:
    explicit TaskGroup(WorkerPool &pool = WorkerPool::shared());
    ~TaskGroup();
    TaskGroup(const TaskGroup &) = delete;
    TaskGroup &operator=(const TaskGroup &) = delete;

    void start(std::function<void()> job);
    void wait();

private:
    struct State
    {
        std::mutex lock;
        std::condition_variable ended;
        int pending = 0;
    };

    WorkerPool &m_pool; // not owned; outlives the group
    std::shared_ptr<State> m_state = std::make_shared<State>();
};
