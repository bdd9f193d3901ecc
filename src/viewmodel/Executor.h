#pragma once

#include "concurrency/WorkQueue.h"

#include <functional>

// Where the view model runs engine calls: a bounded set of workers shared by every flow, never a
// thread per call. post() never blocks and never runs the job on the caller's thread; jobs may run
// in any order and at any later time. Tests use an executor they drive by hand.
class Executor
{
public:
    virtual ~Executor() = default;
    virtual void post(std::function<void()> job) = 0;
};

// The production executor: jobs on the process's one WorkerPool, at most `maxThreads` of them at
// once (the pool's budget when 0), so flows and the engines they call share one thread budget.
// Owned by the application and shared by its windows. Its destructor waits for the jobs posted;
// a job stuck in the kernel keeps its thread until it returns.
class ThreadPoolExecutor : public Executor
{
public:
    explicit ThreadPoolExecutor(int maxThreads = 0);
    ~ThreadPoolExecutor() override;

    void post(std::function<void()> job) override;
    int maxThreads() const { return m_maxThreads; }

private:
    const int m_maxThreads;
    WorkQueue<std::function<void()>> m_jobs; // declared last: waited for first
};
