#pragma once

#include <functional>
#include <memory>

class RunTag;

// Where the view model runs engine calls: a bounded set of workers shared by every flow, never a
// thread per call. post() never blocks and never runs the job on the caller's thread; jobs may run
// in any order and at any later time. Each job belongs to a run (a flow's scan or cleaning); once
// the run's flow stops waiting for it, abandon() says so and the job no longer counts against the
// limit, whether it returns soon or sits in a hung system call. Tests use an executor they drive by
// hand.
class Executor
{
public:
    virtual ~Executor() = default;
    virtual void post(std::function<void()> job, std::shared_ptr<RunTag> run) = 0;
    // Any thread; never blocks.
    virtual void abandon(const std::shared_ptr<RunTag> &run) = 0;
};

// The production executor: jobs on the process's one WorkerPool, at most `maxThreads` of them at
// once (the pool's budget when 0), so flows and the engines they call share one thread budget.
// Owned by the application and shared by its windows. A job of an abandoned run, queued or
// running, holds none of the `maxThreads` places. The destructor waits for the jobs of runs not
// abandoned, and at most a moment for the abandoned ones that run to notice their stop signal: a
// job stuck in the kernel keeps its thread until it returns, and the process may end meanwhile.
// A job that has not started by then never starts, so nothing an owner frees after the executor
// is touched by a job that begins later.
class ThreadPoolExecutor : public Executor
{
public:
    explicit ThreadPoolExecutor(int maxThreads = 0);
    ~ThreadPoolExecutor() override;
    ThreadPoolExecutor(const ThreadPoolExecutor &) = delete;
    ThreadPoolExecutor &operator=(const ThreadPoolExecutor &) = delete;

    void post(std::function<void()> job, std::shared_ptr<RunTag> run) override;
    void abandon(const std::shared_ptr<RunTag> &run) override;
    int maxThreads() const { return m_maxThreads; }

private:
    struct State;

    const int m_maxThreads;
    // Shared with the jobs: an abandoned job may return after the executor is gone.
    std::shared_ptr<State> m_state;
};
