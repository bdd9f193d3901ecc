#include "model/ParallelWalk.h"

#include "concurrency/WorkerPool.h"
#include "model/VisitedFolders.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>

namespace {

using DirectoryWalk::Entry;
using DirectoryWalk::Step;

class Walkers
{
public:
    Walkers(const ParallelWalk::Options &options, const ParallelWalk::Visitor &visit)
        : m_options(options)
        , m_visit(visit)
        , m_visited(options.visited ? options.visited : &m_ownVisited)
    {
    }

    bool run(const std::string &start, int threads)
    {
        m_pending.push_back({ start, false, 0, 0, 0 });
        // Walkers that join late find the walk ended and return at once.
        WorkerPool::shared().runParallel(threads, [this](int thread) { work(thread); });
        return !m_stopped.load();
    }

private:
    struct Subtree
    {
        std::string path;
        bool isDecided = false;
        dev_t device = 0;
        ino_t inode = 0;
        int depth = 0;
    };

    void work(int thread)
    {
        std::unique_lock lock(m_mutex);
        for (;;) {
            if (!m_pending.empty()) {
                Subtree subtree = std::move(m_pending.front());
                m_pending.pop_front();
                ++m_active;
                lock.unlock();
                walk(subtree, thread);
                lock.lock();
                --m_active;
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

    // Leaves `folder` to a waiting thread, when one still lacks work.
    bool handOver(const Entry &folder)
    {
        if (m_waiting.load(std::memory_order_relaxed) == 0 || m_stopped.load())
            return false;
        {
            std::lock_guard lock(m_mutex);
            if (static_cast<int>(m_pending.size()) >= m_waiting.load())
                return false;
            m_pending.push_back(
                { folder.path, true, folder.info->st_dev, folder.info->st_ino, folder.depth });
        }
        m_changed.notify_one();
        return true;
    }

    void walk(const Subtree &subtree, int thread)
    {
        if (m_stopped.load())
            return;
        DirectoryWalk::Options options;
        options.statFiles = m_options.statFiles;
        options.visited = m_visited;
        options.startIsDecided = subtree.isDecided;
        options.startDevice = subtree.device;
        options.startInode = subtree.inode;
        options.startDepth = subtree.depth;
        options.handOver = [this](const Entry &folder) { return handOver(folder); };
        const bool finished = DirectoryWalk::walk(subtree.path, options,
            [this, thread](const Entry &entry) {
                if (m_stopped.load(std::memory_order_relaxed))
                    return Step::Stop;
                return m_visit(entry, thread);
            });
        if (!finished)
            m_stopped = true;
    }

    const ParallelWalk::Options &m_options;
    const ParallelWalk::Visitor &m_visit;
    VisitedFolders m_ownVisited;
    VisitedFolders *m_visited; // not owned, or m_ownVisited
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<Subtree> m_pending; // guarded by m_mutex
    int m_active = 0; // guarded by m_mutex
    std::atomic<int> m_waiting { 0 }; // written under m_mutex, read anywhere
    std::atomic<bool> m_stopped { false };
};

} // namespace

namespace ParallelWalk {

int threadCount(int threads)
{
    return threads > 0 ? threads : WorkerPool::shared().budget();
}

bool run(const std::string &start, int threads, const Options &options, const Visitor &visit)
{
    return Walkers(options, visit).run(start, threadCount(threads));
}

} // namespace ParallelWalk
