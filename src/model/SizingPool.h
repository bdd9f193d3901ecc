#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>

// The threads that run the walks of the time-limited and parallel sizing. Its jobs only walk and
// never wait for other work, so a caller on any other thread may block on their results without
// deadlock. At most threadLimit() jobs run at once (the CPU count unless set). A caller that gives
// up on a running job (a walk stuck in a slow system call) releases its slot, so one more thread
// may run until that job ends: stuck walks never starve the queue. Lives for the whole process.
class SizingPool
{
public:
    static SizingPool &shared();

    void setThreadLimit(int limit);
    int threadLimit() const;

    // Queues `job`; it runs on a pool thread as soon as one is free, or here at once when the
    // system refuses every thread.
    void start(std::function<void()> job);
    // A running job was abandoned by its caller: let another thread run in its place.
    void releaseSlot();
    // An abandoned job has ended: its extra thread goes away once idle.
    void reclaimSlot();

    // Blocks until no job is queued or running, at most `timeout`; true when the pool is idle.
    // For orderly ends (a test's teardown), never for a pool thread.
    bool waitForIdle(std::chrono::milliseconds timeout);

    // True on this pool's own threads, which must never wait for work queued here.
    static bool isPoolThread();

private:
    explicit SizingPool(int limit);
    void run();
    int allowedThreads() const { return m_limit + m_released; }
    // False when the system refused a thread.
    bool spawnIfNeeded(std::unique_lock<std::mutex> &lock);

    mutable std::mutex m_lock;
    std::condition_variable m_wake;
    std::condition_variable m_idleChanged;
    std::deque<std::function<void()>> m_queue;
    int m_limit;
    int m_released = 0; // running jobs whose callers gave up on them
    int m_threads = 0;
    int m_idle = 0;
    int m_busy = 0; // jobs running now
};
