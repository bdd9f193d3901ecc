#include "concurrency/WorkerPool.h"

#include "concurrency/ProcessorCount.h"

#include <algorithm>
#include <memory>
#include <system_error>
#include <thread>

namespace {
thread_local WorkerPool *heldSlot = nullptr; // the pool whose slot this thread holds
thread_local bool onPoolThread = false;
// The tag of the job this thread runs: jobs it starts carry it, and the slots it holds count for
// it.
thread_local const std::shared_ptr<RunTag> *currentRun = nullptr;

RunTag *runOf(const std::shared_ptr<RunTag> *run)
{
    return run ? run->get() : nullptr;
}
} // namespace

WorkerPool::WorkerPool(int budget, ThreadStarter starter, int maxLentSlots)
    : m_starter(std::move(starter))
    , m_budget(std::max(1, budget))
    , m_maxLent(std::max(0, maxLentSlots))
{
}

WorkerPool::~WorkerPool()
{
    std::unique_lock lock(m_lock);
    m_stopping = true;
    m_changed.notify_all();
    m_changed.wait(lock, [this] { return m_threads == 0 && m_jobs == 0; });
}

WorkerPool &WorkerPool::shared()
{
    static WorkerPool *pool = new WorkerPool(allowedProcessorCount());
    return *pool;
}

WorkerPool::ThreadStarter WorkerPool::systemThreadStarter()
{
    return [](std::function<void()> body) {
        try {
            std::thread(std::move(body)).detach();
            return true;
        } catch (const std::system_error &) {
            return false;
        }
    };
}

int WorkerPool::budget() const
{
    std::lock_guard lock(m_lock);
    return m_budget;
}

void WorkerPool::setBudget(int budget)
{
    std::unique_lock lock(m_lock);
    m_budget = std::max(1, budget);
    if (!spawnIfNeeded())
        runStranded(lock);
    m_changed.notify_all();
}

void WorkerPool::setThreadStarter(ThreadStarter starter)
{
    std::lock_guard lock(m_lock);
    m_starter = std::move(starter);
}

bool WorkerPool::isPoolThread()
{
    return onPoolThread;
}

void WorkerPool::start(std::function<void()> job)
{
    start(std::move(job), currentRun ? *currentRun : nullptr);
}

void WorkerPool::start(std::function<void()> job, std::shared_ptr<RunTag> run)
{
    std::unique_lock lock(m_lock);
    m_queue.push_back({ std::move(job), std::move(run) });
    ++m_jobs;
    if (!spawnIfNeeded())
        runStranded(lock);
    m_changed.notify_all();
}

void WorkerPool::runParallel(int count, const std::function<void(int)> &work)
{
    struct Helpers
    {
        std::mutex lock;
        std::condition_variable ended;
        bool closed = false; // index 0 has returned: helpers not yet started never start
        int running = 0;
    };
    // A caller from outside takes its slot before the helpers are queued: otherwise an idle pool
    // thread may take the only free slot for a helper, and the caller's share of the work goes
    // to a thread it did not expect (one with other capabilities, say).
    WorkerPool *const previous = heldSlot;
    const bool fromOutside = previous != this;
    if (fromOutside)
        takeSlot();
    const auto helpers = std::make_shared<Helpers>();
    for (int index = 1; index < count; ++index) {
        start([helpers, &work, index] {
            {
                std::lock_guard lock(helpers->lock);
                if (helpers->closed)
                    return; // `work` may be gone: touch nothing of it
                ++helpers->running;
            }
            work(index);
            std::lock_guard lock(helpers->lock);
            if (--helpers->running == 0)
                helpers->ended.notify_all();
        });
    }

    work(0);
    if (fromOutside) {
        giveBackSlot();
        heldSlot = previous;
    }
    std::unique_lock lock(helpers->lock);
    helpers->closed = true;
    waitUntil(lock, helpers->ended, [&] { return helpers->running == 0; });
}

WorkerPool::WaitScope::WaitScope()
    : m_pool(heldSlot)
{
    if (m_pool)
        m_pool->giveBackSlot();
}

WorkerPool::WaitScope::~WaitScope()
{
    if (m_pool)
        m_pool->takeSlot();
}

void WorkerPool::waitUntil(std::unique_lock<std::mutex> &lock, std::condition_variable &changed,
    const std::function<bool()> &ready)
{
    if (ready())
        return;
    WorkerPool *const pool = heldSlot;
    if (!pool) {
        changed.wait(lock, ready);
        return;
    }
    for (;;) {
        lock.unlock();
        pool->giveBackSlot();
        lock.lock();
        changed.wait(lock, ready);
        lock.unlock();
        pool->takeSlot();
        lock.lock();
        if (ready())
            return;
    }
}

void WorkerPool::releaseSlot()
{
    std::unique_lock lock(m_lock);
    ++m_released;
    if (!spawnIfNeeded())
        runStranded(lock);
    m_changed.notify_all();
}

void WorkerPool::abandon(const std::shared_ptr<RunTag> &run)
{
    if (!run)
        return;
    std::lock_guard lock(m_lock);
    run->lent += run->held;
    m_released += run->held;
    run->held = 0;
    // Called from the GUI thread too: queued work waits for a thread rather than run here.
    spawnIfNeeded();
    m_changed.notify_all();
}

void WorkerPool::reclaimSlot()
{
    std::lock_guard lock(m_lock);
    --m_released;
    // An idle thread over the budget notices and leaves.
    m_changed.notify_all();
}

bool WorkerPool::waitForIdle(std::chrono::milliseconds timeout)
{
    std::unique_lock lock(m_lock);
    return m_changed.wait_for(lock, timeout, [this] { return m_jobs == 0; });
}

WorkerPool::Counts WorkerPool::counts() const
{
    std::lock_guard lock(m_lock);
    return { m_threads, m_running, m_peakRunning, m_refused, m_released };
}

void WorkerPool::resetPeak()
{
    std::lock_guard lock(m_lock);
    m_peakRunning = m_running;
}

void WorkerPool::takeSlotLocked(std::unique_lock<std::mutex> &lock)
{
    // Resuming threads go before idle threads that would start new work: they hold unfinished
    // work on their stacks.
    ++m_resuming;
    m_changed.wait(lock, [this] { return allowed() - m_running > 0; });
    --m_resuming;
    holdLocked();
}

void WorkerPool::takeSlot()
{
    std::unique_lock lock(m_lock);
    takeSlotLocked(lock);
}

void WorkerPool::giveBackSlot()
{
    std::unique_lock lock(m_lock);
    letGoLocked();
    if (!spawnIfNeeded())
        runStranded(lock);
    m_changed.notify_all();
}

void WorkerPool::holdLocked()
{
    ++m_running;
    if (RunTag *run = runOf(currentRun))
        ++run->held;
    m_peakRunning = std::max(m_peakRunning, m_running);
    heldSlot = this;
}

void WorkerPool::letGoLocked()
{
    --m_running;
    if (RunTag *run = runOf(currentRun)) {
        if (run->held > 0) {
            --run->held;
        } else if (run->lent > 0) {
            // This run's slot was lent when it was abandoned: the loan ends with it.
            --run->lent;
            --m_released;
        }
    }
    heldSlot = nullptr;
}

bool WorkerPool::spawnIfNeeded()
{
    const int runnable = std::min(static_cast<int>(m_queue.size()), std::max(0, freeSlots()));
    while (m_idle < runnable) {
        ++m_threads;
        ++m_idle; // counted idle until it takes its first job
        if (!m_starter || !m_starter([this] { run(); })) {
            --m_threads;
            --m_idle;
            ++m_refused;
            return false;
        }
    }
    return true;
}

void WorkerPool::runStranded(std::unique_lock<std::mutex> &lock)
{
    // No thread will come for this work, and the waits of the jobs that queued it may be what
    // holds the pool's threads: run it here rather than leave a caller waiting for ever.
    while (!m_queue.empty() && freeSlots() > 0 && m_idle == 0) {
        Queued queued = std::move(m_queue.front());
        m_queue.pop_front();
        WorkerPool *const previousPool = heldSlot;
        const std::shared_ptr<RunTag> *const previousRun = currentRun;
        currentRun = &queued.run;
        holdLocked();
        lock.unlock();
        queued.job();
        queued.job = nullptr;
        lock.lock();
        letGoLocked();
        currentRun = previousRun;
        heldSlot = previousPool;
        --m_jobs;
        m_changed.notify_all();
    }
}

void WorkerPool::run()
{
    onPoolThread = true;
    std::unique_lock lock(m_lock);
    for (;;) {
        if (!m_queue.empty() && freeSlots() > 0) {
            Queued queued = std::move(m_queue.front());
            m_queue.pop_front();
            --m_idle;
            currentRun = &queued.run;
            holdLocked();
            lock.unlock();
            queued.job();
            queued.job = nullptr; // whatever the job holds goes before the next wait
            lock.lock();
            letGoLocked();
            currentRun = nullptr;
            queued.run.reset();
            --m_jobs;
            ++m_idle;
            m_changed.notify_all();
            continue;
        }
        if ((m_stopping && m_queue.empty()) || m_idle > allowed()) {
            --m_idle;
            --m_threads;
            m_changed.notify_all();
            return;
        }
        m_changed.wait(lock);
    }
}
