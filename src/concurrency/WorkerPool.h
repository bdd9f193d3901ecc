#pragma once

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>

// Marks the jobs of one run of a caller (a flow's scan, say): a job started with a tag, and every
// job started from inside it in turn, carries it, so the caller can abandon them all at once
// (WorkerPool::abandon). Its counts belong to the one pool it is used with, under that pool's lock.
class RunTag
{
    friend class WorkerPool;
    int held = 0; // slots held by threads running its jobs
    int lent = 0; // slots of its jobs that abandon() gave back while they still run
};

// The process's one set of worker threads and its one thread budget: at most budget() threads
// run work at once, whichever engine or flow queued it. A thread holds a slot of the budget while
// it runs a job (or, for a caller from outside, while it works inside runParallel); a thread that
// must wait (for other jobs, for work to appear) gives its slot back first through WaitScope or
// waitUntil, so nested waits neither deadlock nor push the running count above the budget.
// A job its caller abandoned (stuck in the kernel on a hung mount) lends its slot: another thread
// may run in its place, up to maxLentSlots such places for the whole pool, so a hung disk costs
// threads, never the budget, and never more than that many threads.
// Threads are started on demand and stay for later work. When the system refuses a thread and
// no idle one can take the queued work, the thread that queued it (or that gives its slot back)
// runs it itself: that one rule is the only handling of refusal. Any thread may call anything.
// The shared pool lives for the whole process; tests may build their own.
class WorkerPool
{
public:
    // Starts a thread that runs `body` and returns true, or returns false when the system
    // refuses one. Tests inject a starter that refuses.
    using ThreadStarter = std::function<bool(std::function<void()> body)>;

    // The most slots that abandoned jobs may lend at once; past it an abandoned job keeps its
    // slot until it returns.
    static constexpr int DefaultMaxLentSlots = 512;

    explicit WorkerPool(int budget, ThreadStarter starter = systemThreadStarter(),
        int maxLentSlots = DefaultMaxLentSlots);
    // Waits for the queued jobs and the threads to end: only for pools a test owns.
    ~WorkerPool();
    WorkerPool(const WorkerPool &) = delete;
    WorkerPool &operator=(const WorkerPool &) = delete;

    // Budget: the CPUs the process may use. Never destroyed: a walk stuck in a system call at
    // exit must not hold up the process.
    static WorkerPool &shared();
    static ThreadStarter systemThreadStarter();

    int budget() const;
    void setBudget(int budget);
    void setThreadStarter(ThreadStarter starter);

    // Queues `job`; it runs on a pool thread once a slot is free. It carries the tag of the job
    // the calling thread runs, if any.
    void start(std::function<void()> job);
    // The same, carrying `run` (null: no tag).
    void start(std::function<void()> job, std::shared_ptr<RunTag> run);
    // Nobody waits for the jobs carrying `run` any more: each slot they hold now is lent, and
    // given back as the thread holding it lets go of it. Queued jobs still run; they are expected
    // to see their stop signal and return. Any thread; never blocks; may be called again.
    void abandon(const std::shared_ptr<RunTag> &run);

    // Runs `work(index)` for index 0 on the calling thread and for 1..count-1 on pool threads as
    // slots allow, and returns once every started call has returned. Calls that had not started
    // when index 0 returned never start, so `work` must pull its items from shared state (then
    // all of it gets done on however many threads ran). A caller from outside the pool waits for
    // a slot before it works.
    void runParallel(int count, const std::function<void(int)> &work);

    // Gives the calling thread's slot back for its lifetime and takes one again at its end
    // (waiting for it when the budget is full). Hold no lock when it ends. Does nothing on a
    // thread that holds no slot.
    class WaitScope
    {
    public:
        WaitScope();
        ~WaitScope();
        WaitScope(const WaitScope &) = delete;
        WaitScope &operator=(const WaitScope &) = delete;

    private:
        WorkerPool *m_pool; // not owned: the pool whose slot was given back, if any
    };

    // cv.wait(lock, ready) that gives the calling thread's slot back while it waits; the slot is
    // taken again with `lock` released, so no two locks are ever held at once.
    static void waitUntil(std::unique_lock<std::mutex> &lock, std::condition_variable &changed,
        const std::function<bool()> &ready);

    // A running job was abandoned by its caller (a walk stuck in a slow system call): one more
    // job may run in its place until reclaimSlot() is called as it ends.
    void releaseSlot();
    void reclaimSlot();

    // Blocks until no job is queued or running, at most `timeout`; true when the pool is idle.
    // For orderly ends (a test's teardown), never for a pool thread.
    bool waitForIdle(std::chrono::milliseconds timeout);

    struct Counts
    {
        int threads = 0; // alive, whatever they do
        int running = 0; // holding a slot now
        int peakRunning = 0; // most ever holding a slot at once since resetPeak()
        int refusedThreads = 0; // starts the system refused
        int lent = 0; // slots of running jobs lent to others (abandoned or released)
    };
    Counts counts() const;
    void resetPeak();

    // True on a thread of any WorkerPool.
    static bool isPoolThread();

private:
    void run();
    struct Queued
    {
        std::function<void()> job;
        std::shared_ptr<RunTag> run;
    };

    int allowed() const { return m_budget + std::min(m_released, m_maxLent); }
    int freeSlots() const { return allowed() - m_running - m_resuming; }
    void takeSlotLocked(std::unique_lock<std::mutex> &lock);
    void takeSlot();
    void giveBackSlot();
    // Counts a slot as held, or given up, by the calling thread and its run.
    void holdLocked();
    void letGoLocked();
    // Starts threads while queued work could run and no idle thread is there to take it. False
    // when the system refused one.
    bool spawnIfNeeded();
    // After a refusal: runs queued jobs on the calling thread while slots are free and no idle
    // thread can take them. Called with the lock held; returns with it held.
    void runStranded(std::unique_lock<std::mutex> &lock);

    mutable std::mutex m_lock;
    std::condition_variable m_changed; // every change of the counts below
    std::deque<Queued> m_queue;
    ThreadStarter m_starter;
    int m_budget;
    const int m_maxLent;
    int m_released = 0; // slots lent by abandoned running jobs
    int m_running = 0; // threads holding a slot
    int m_resuming = 0; // threads waiting to take a slot back after a wait
    int m_peakRunning = 0;
    int m_threads = 0;
    int m_idle = 0; // pool threads waiting for a job
    int m_jobs = 0; // jobs queued or running
    int m_refused = 0;
    bool m_stopping = false;
};
