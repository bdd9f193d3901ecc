#include "engines/SplitWalk.h"

#include "concurrency/WorkerPool.h"
#include "model/VisitedFolders.h"
#include "platform/VirtualFileSystems.h"

#include <sys/stat.h>

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <deque>
#include <mutex>

namespace {

class Walkers
{
public:
    Walkers(const CancellationToken &token, const SplitWalk::DirectoryVisitor &visit,
        const SplitWalk::ErrorHandler &onError)
        : m_token(token)
        , m_visit(visit)
        , m_onError(onError)
    {
    }

    SplitWalk::Outcome run(const std::string &root, int threadCount)
    {
        m_pending.push_back({ root, true });
        // Walkers that join late find the walk ended and return at once.
        WorkerPool::shared().runParallel(threadCount, [this](int) { work(); });
        return { m_rootOpenError == 0, m_rootOpenError, m_cancelled.load() };
    }

private:
    struct Subtree
    {
        std::string path;
        bool isRoot = false;
    };

    void work()
    {
        std::unique_lock lock(m_mutex);
        for (;;) {
            if (!m_pending.empty()) {
                Subtree subtree = std::move(m_pending.front());
                m_pending.pop_front();
                ++m_active;
                lock.unlock();
                walk(subtree);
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

    // Leaves `path` to a waiting thread, when one still lacks work.
    bool handOver(const char *path)
    {
        if (m_waiting.load(std::memory_order_relaxed) == 0)
            return false;
        {
            std::lock_guard lock(m_mutex);
            if (static_cast<int>(m_pending.size()) >= m_waiting)
                return false;
            m_pending.push_back({ path, false });
        }
        m_changed.notify_one();
        return true;
    }

    void walk(const Subtree &subtree)
    {
        std::string copy = subtree.path;
        char *paths[] = { copy.data(), nullptr };
        FTS *fts = fts_open(paths, FTS_PHYSICAL | FTS_NOCHDIR, nullptr);
        if (!fts) {
            if (subtree.isRoot)
                m_rootOpenError = errno != 0 ? errno : EINVAL;
            else
                m_onError(subtree.path.c_str(), errno);
            return;
        }
        while (FTSENT *entry = fts_read(fts)) {
            if (m_token.isCancelled()) {
                m_cancelled = true;
                break;
            }
            switch (entry->fts_info) {
            case FTS_D:
                if (entry->fts_level == FTS_ROOTLEVEL && !subtree.isRoot)
                    break; // decided where it was handed over
                // Claimed once the visitor lets it in: a folder that a bind mount shows again is
                // not entered a second time.
                if (VirtualFileSystems::shouldSkip(entry)
                    || m_visit(*entry, entry->fts_level == FTS_ROOTLEVEL) == SplitWalk::Step::Skip
                    || !m_visited.claim(entry->fts_statp->st_dev, entry->fts_statp->st_ino)
                    || (entry->fts_level > FTS_ROOTLEVEL && handOver(entry->fts_path)))
                    fts_set(fts, entry, FTS_SKIP);
                break;
            case FTS_DNR:
            case FTS_ERR:
            case FTS_NS:
                m_onError(entry->fts_path, entry->fts_errno);
                break;
            default:
                break;
            }
        }
        fts_close(fts);
    }

    const CancellationToken &m_token;
    const SplitWalk::DirectoryVisitor &m_visit;
    const SplitWalk::ErrorHandler &m_onError;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<Subtree> m_pending; // guarded by m_mutex
    int m_active = 0; // guarded by m_mutex
    VisitedFolders m_visited;
    std::atomic<int> m_waiting { 0 }; // written under m_mutex, read anywhere
    int m_rootOpenError = 0; // written by the root's walk only, read after the joins
    std::atomic<bool> m_cancelled { false };
};

} // namespace

namespace SplitWalk {

Outcome run(const std::string &root, int threadCount, const CancellationToken &token,
    const DirectoryVisitor &visitDirectory, const ErrorHandler &onError)
{
    const int threads = threadCount > 0 ? threadCount : WorkerPool::shared().budget();
    return Walkers(token, visitDirectory, onError).run(root, threads);
}

} // namespace SplitWalk
