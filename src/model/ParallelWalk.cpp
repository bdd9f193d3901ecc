#include "model/ParallelWalk.h"

#include "concurrency/CpuShare.h"
#include "concurrency/DiskWaiters.h"
#include "concurrency/WorkerPool.h"
#include "model/VisitedFolders.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <vector>

namespace {

using DirectoryWalk::Entry;
using DirectoryWalk::Step;

constexpr int MostTriesForADescriptor = 3;

// The walk this thread works for, if any: a walker queued for it never nests inside one of its
// own walkers (the pool runs a job on the thread that queued it when the system refuses threads).
thread_local const void *currentWalk = nullptr;

class Walkers
{
public:
    Walkers(DirectoryWalk::StatFiles statFiles, VisitedFolders *visited,
        const ParallelWalk::NextStart &nextStart, const ParallelWalk::WalkOne &walkOne,
        CpuShare::DiskReads reads)
        : m_statFiles(statFiles)
        , m_visited(visited ? visited : &m_ownVisited)
        , m_nextStart(nextStart)
        , m_walkOne(walkOne)
        , m_reads(reads ? std::move(reads) : CpuShare::DiskReads(CpuShare::threadDiskReads))
    {
    }

    bool run(int threads)
    {
        m_threads = std::max(threads, 1);
        m_clocks.resize(static_cast<std::size_t>(ParallelWalk::walkerCount(m_threads)));
        // Walkers that join late find the walk ended and return at once.
        WorkerPool::shared().runParallel(m_threads, [this](int thread) { work(thread); });
        // The extra walkers end with the walk, as the others did.
        std::unique_lock lock(m_mutex);
        WorkerPool::waitUntil(lock, m_changed, [this] { return m_extraRunning == 0; });
        return !m_stopped.load();
    }

private:
    struct Subtree
    {
        std::string path;
        bool isListed = true;
        dev_t device = 0;
        ino_t inode = 0;
        int depth = 0;
        int fd = -1; // a handed-over folder's open descriptor; -1: opened by its path
        int tries = 0; // times it was put off for want of a descriptor
    };

    void work(int thread)
    {
        const void *const outer = currentWalk;
        currentWalk = this;
        workHere(thread);
        currentWalk = outer;
    }

    // One more walker, outside the CPU budget: the pool lends it a slot, since the walker that
    // asks for it is waiting on the disk rather than using its CPU. Ends with the walk.
    void admitExtraWalker()
    {
        int thread = 0;
        {
            std::lock_guard lock(m_mutex);
            if (m_extraStarted >= static_cast<int>(m_clocks.size()) - m_threads || m_stopped.load()
                || (m_active == 0 && m_pending.empty()) || !DiskWaiters::claim())
                return;
            thread = m_threads + m_extraStarted++;
            ++m_extraRunning;
        }
        WorkerPool &pool = WorkerPool::shared();
        pool.releaseSlot();
        pool.start([this, thread] {
            if (currentWalk != this)
                work(thread);
            WorkerPool::shared().reclaimSlot();
            DiskWaiters::release();
            std::lock_guard lock(m_mutex);
            --m_extraRunning;
            m_changed.notify_all();
        });
    }

    void workHere(int thread)
    {
        std::unique_lock lock(m_mutex);
        Subtree subtree;
        for (;;) {
            bool found = false;
            if (!m_pending.empty()) {
                subtree = std::move(m_pending.front());
                m_pending.pop_front();
                found = true;
            } else if (!m_startsDone && !m_stopped.load()) {
                subtree = Subtree {};
                found = m_nextStart(subtree.path);
                m_startsDone = !found;
            }
            if (found) {
                ++m_active;
                lock.unlock();
                walk(subtree, thread);
                lock.lock();
                --m_active;
                continue;
            }
            if (m_active == 0 && !m_later.empty()) {
                // Every walk has ended and given its descriptors back: the folders that found
                // none are walked now, by all threads again.
                m_pending.swap(m_later);
                m_changed.notify_all();
                continue;
            }
            if (m_active == 0) {
                m_changed.notify_all(); // nothing left anywhere: everyone may go
                return;
            }
            // A waiting walker gives its pool slot back; a handed-over folder wakes it.
            ++m_waiting;
            WorkerPool::waitUntil(
                lock, m_changed, [this] { return !m_pending.empty() || m_active == 0; });
            --m_waiting;
        }
    }

    // Leaves `folder`, open as `fd`, to a waiting thread, when one still lacks work. A folder
    // without a descriptor (`fd` -1: none was left) waits until the other walks have ended.
    bool handOver(const Entry &folder, int fd, int thread, int tries)
    {
        if (fd < 0)
            return keepForLater(folder, tries);
        const CpuShare::Stretch stretch = m_clocks[static_cast<std::size_t>(thread)].look(m_reads);
        if (stretch == CpuShare::Stretch::OffCpu || stretch == CpuShare::Stretch::OnDisk)
            m_diskBound = true;
        if (stretch == CpuShare::Stretch::OnDisk)
            admitExtraWalker();
        if (m_waiting.load(std::memory_order_relaxed) == 0 || m_stopped.load())
            return false;
        // A folder without sub-folders (two links, on file systems that count them) is walked
        // where it is found while the walk runs on the CPU: waking a thread for it costs more
        // than walking it. While the walk waits on the disk, it is a read another thread can
        // wait on meanwhile.
        if (folder.info->st_nlink == 2 && !m_diskBound.load(std::memory_order_relaxed))
            return false;
        {
            std::lock_guard lock(m_mutex);
            if (static_cast<int>(m_pending.size()) >= m_waiting.load())
                return false;
            m_pending.push_back(
                { folder.path, false, folder.info->st_dev, folder.info->st_ino, folder.depth, fd });
        }
        m_changed.notify_one();
        return true;
    }

    // Only while other walks, or folders handed over and not yet taken, hold descriptors that
    // will be given back, and a few times at most: a walk alone has nobody to wait for, and a
    // folder that never finds one (the descriptors are held elsewhere) is reported unreadable.
    bool keepForLater(const Entry &folder, int tries)
    {
        std::lock_guard lock(m_mutex);
        const bool othersHoldDescriptors = m_active >= 2 || !m_pending.empty();
        if (!othersHoldDescriptors || tries > MostTriesForADescriptor || m_stopped.load())
            return false;
        m_later.push_back({ folder.path, false, folder.info->st_dev, folder.info->st_ino,
            folder.depth, -1, tries });
        return true;
    }

    void walk(const Subtree &subtree, int thread)
    {
        if (m_stopped.load()) {
            if (subtree.fd >= 0)
                ::close(subtree.fd);
            return;
        }
        DirectoryWalk::Options options;
        options.statFiles = m_statFiles;
        options.visited = m_visited;
        options.startIsDecided = !subtree.isListed;
        options.startDevice = subtree.device;
        options.startInode = subtree.inode;
        options.startDepth = subtree.depth;
        options.startFolder = subtree.fd;
        m_clocks[static_cast<std::size_t>(thread)].restart(m_reads);
        // A walk's own start that is put off again counts one more try; any folder below it
        // counts its first.
        options.handOver = [this, thread, &subtree](const Entry &folder, int fd) {
            const bool isStart = folder.depth == subtree.depth;
            return handOver(folder, fd, thread, isStart ? subtree.tries + 1 : 1);
        };
        if (!m_walkOne(subtree.path, options, thread, subtree.isListed))
            m_stopped = true;
    }

    const DirectoryWalk::StatFiles m_statFiles;
    VisitedFolders m_ownVisited;
    VisitedFolders *m_visited; // not owned, or m_ownVisited
    const ParallelWalk::NextStart &m_nextStart;
    const ParallelWalk::WalkOne &m_walkOne;
    const CpuShare::DiskReads m_reads;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<Subtree> m_pending; // guarded by m_mutex
    std::deque<Subtree> m_later; // guarded by m_mutex; folders that found no descriptor
    bool m_startsDone = false; // guarded by m_mutex
    int m_active = 0; // guarded by m_mutex
    int m_threads = 1; // walkers within the CPU budget; extra ones are numbered from here
    int m_extraStarted = 0; // guarded by m_mutex; each runs on a slot the pool lent
    int m_extraRunning = 0; // guarded by m_mutex
    std::atomic<int> m_waiting { 0 }; // written under m_mutex, read anywhere
    std::atomic<bool> m_stopped { false };
    std::atomic<bool> m_diskBound { false }; // some walker was seen waiting on the disk
    std::vector<CpuShare> m_clocks; // one per walker, extra ones too
};

} // namespace

namespace ParallelWalk {

int threadCount(int threads)
{
    return threads > 0 ? threads : WorkerPool::shared().budget();
}

int walkerCount(int threads)
{
    return threadCount(threads) * (1 + DiskWaiters::PerBudgetedThread);
}

bool run(const std::string &start, int threads, const Options &options, const Visitor &visit)
{
    std::atomic<bool> started { false };
    std::atomic<bool> stopped { false };
    const NextStart next = [&](std::string &path) {
        if (started.exchange(true))
            return false;
        path = start;
        return true;
    };
    const WalkOne walkOne = [&](const std::string &path, const DirectoryWalk::Options &walkOptions,
                                int thread, bool) {
        const DirectoryWalk::Visitor visitOne = [&](const Entry &entry) {
            if (stopped.load(std::memory_order_relaxed))
                return Step::Stop;
            const Step step = visit(entry, thread);
            if (step == Step::Stop)
                stopped = true;
            return step;
        };
        if (!options.mounts)
            return DirectoryWalk::walk(path, walkOptions, visitOne);
        DirectoryWalk::Options gated = walkOptions;
        gated.mounts = options.mounts;
        return DirectoryWalk::walk(path, gated, visitOne);
    };
    return Walkers(options.statFiles, options.visited, next, walkOne, options.diskReads)
        .run(threadCount(threads));
}

bool runMany(int threads, DirectoryWalk::StatFiles statFiles, VisitedFolders *visited,
    const NextStart &nextStart, const WalkOne &walkOne)
{
    return Walkers(statFiles, visited, nextStart, walkOne, nullptr).run(threadCount(threads));
}

} // namespace ParallelWalk
