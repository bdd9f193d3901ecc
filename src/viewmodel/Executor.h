#pragma once

#include <QThreadPool>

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

// The production executor: a thread pool of its own with at most `maxThreads` workers (the CPU
// count when 0). Owned by the application and shared by its windows. Its destructor waits for the
// jobs that are running; a job stuck in the kernel keeps its worker until it returns.
class ThreadPoolExecutor : public Executor
{
public:
    explicit ThreadPoolExecutor(int maxThreads = 0);
    ~ThreadPoolExecutor() override;

    void post(std::function<void()> job) override;
    int maxThreads() const { return m_pool.maxThreadCount(); }

private:
    QThreadPool m_pool;
};
