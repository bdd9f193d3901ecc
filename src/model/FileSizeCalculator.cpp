#include "model/FileSizeCalculator.h"

#include "model/TimedMeasurements.h"
#include "model/VisitedFolders.h"
#include "platform/ByteCountFormatter.h"
#include "platform/LogLimiter.h"
#include "platform/Logging.h"
#include "platform/PathComponents.h"
#include "platform/VirtualFileSystems.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <mutex>
#include <string_view>
#include <vector>

namespace {

constexpr std::int64_t BytesPerBlock = 512;
// A walk hands its count to a shared accumulator in portions this large, so the accumulator's
// lock is taken rarely.
constexpr std::int64_t FlushThreshold = 10 * 1024 * 1024;
constexpr std::int64_t ProgressFileInterval = 50000;
constexpr auto ProgressLineInterval = std::chrono::seconds(5);
constexpr int WalkOptions = FTS_PHYSICAL | FTS_NOCHDIR;

// Folders a walk never enters, whatever their depth.
constexpr std::string_view SystemFolderNames[] = {
    ".DocumentRevisions-V100",
    ".Spotlight-V100",
    ".fseventsd",
    ".Trashes",
    ".TemporaryItems",
};

bool isSystemFolderName(const FTSENT &entry)
{
    const std::string_view name(entry.fts_name, entry.fts_namelen);
    for (std::string_view skipped : SystemFolderNames) {
        if (name == skipped)
            return true;
    }
    return false;
}

std::int64_t allocatedBytes(const struct stat &info)
{
    return static_cast<std::int64_t>(info.st_blocks) * BytesPerBlock;
}

QByteArray formatted(std::int64_t bytes)
{
    return formatByteCount(bytes).toUtf8();
}

// The installed test seam. Read once per walk; the flag keeps the lock off the usual path.
std::mutex observerLock;
std::shared_ptr<FileSizeCalculator::WalkObserver> installedObserver;
std::atomic<bool> hasObserver { false };

} // namespace

namespace FileSizeCalculator {

void WalkObserver::beforeEntry(const FTSENT &, const CancellationToken &) { }

bool WalkObserver::failsToList(const std::string &)
{
    return false;
}

void WalkObserver::measured(const std::string &, std::int64_t) { }

std::shared_ptr<WalkObserver> currentWalkObserver()
{
    if (!hasObserver.load(std::memory_order_acquire))
        return nullptr;
    std::lock_guard guard(observerLock);
    return installedObserver;
}

void setWalkObserver(std::shared_ptr<WalkObserver> observer)
{
    std::lock_guard guard(observerLock);
    installedObserver = std::move(observer);
    hasObserver.store(installedObserver != nullptr, std::memory_order_release);
}

std::int64_t walkSize(const std::string &path, SizeAccumulator *accumulator,
    const CancellationToken &token, VisitedFolders *visited)
{
    struct stat info = {};
    if (lstat(path.c_str(), &info) != 0) {
        if (errno != ENOENT)
            qCDebug(lcFileSizeCalculator, "Cannot stat: %s", path.c_str());
        return 0;
    }
    if (!S_ISDIR(info.st_mode))
        return 0;

    std::string root = path; // fts wants writable C strings
    char *roots[] = { root.data(), nullptr };
    FTS *fts = fts_open(roots, WalkOptions, nullptr);
    if (!fts) {
        qCCritical(lcFileSizeCalculator, "fts_open failed for: %s", path.c_str());
        return 0;
    }

    VisitedFolders ownVisited;
    VisitedFolders &entered = visited ? *visited : ownVisited;
    const auto observer = currentWalkObserver();
    std::int64_t total = 0;
    std::int64_t pending = 0;
    std::int64_t count = 0;
    auto lastProgress = std::chrono::steady_clock::now();
    LogLimiter accessErrors;

    while (FTSENT *entry = fts_read(fts)) {
        if (token.isCancelled())
            break;
        if (observer)
            observer->beforeEntry(*entry, token);
        switch (entry->fts_info) {
        case FTS_D:
            // The root's name is the whole path given, so an absolute root is always entered
            // unless it lies on a virtual file system.
            // A folder shown again by a bind mount (or a mount loop) counts once.
            if (isSystemFolderName(*entry) || VirtualFileSystems::shouldSkip(entry)
                || !entered.claim(entry->fts_statp->st_dev, entry->fts_statp->st_ino)) {
                fts_set(fts, entry, FTS_SKIP);
                continue;
            }
            break;
        case FTS_F: {
            const std::int64_t bytes = allocatedBytes(*entry->fts_statp);
            total += bytes;
            pending += bytes;
            ++count;
            if (pending >= FlushThreshold) {
                if (accumulator)
                    accumulator->add(pending);
                pending = 0;
            }
            break;
        }
        case FTS_DNR:
        case FTS_ERR:
        case FTS_NS:
            if (accessErrors.admit())
                qCCritical(lcFileSizeCalculator, "Access error (%d) at: %s", entry->fts_errno,
                    entry->fts_path);
            continue;
        default:
            // Post-order folders, links, cycles and special files count nothing.
            break;
        }
        if (count % ProgressFileInterval == 0) {
            const auto now = std::chrono::steady_clock::now();
            if (now - lastProgress >= ProgressLineInterval) {
                qCInfo(lcFileSizeCalculator, "Still scanning %s: %lld files so far, %s",
                    path.c_str(), static_cast<long long>(count), formatted(total).constData());
                lastProgress = now;
            }
        }
    }
    if (accumulator && pending > 0)
        accumulator->add(pending);
    accessErrors.logSummary(lcFileSizeCalculator, "access errors");

    qCInfo(lcFileSizeCalculator, "Scanned %s: %lld files, %s", path.c_str(),
        static_cast<long long>(count), formatted(total).constData());
    fts_close(fts);
    return total;
}

std::int64_t directorySize(const std::string &path, const CancellationToken &token)
{
    // The caller is a worker already and waits for the whole walk anyway: walking right here
    // saves a thread hop and gives the same partial total on cancel.
    return walkSize(path, nullptr, token);
}

std::int64_t measurePath(const std::string &path, SizeAccumulator &accumulator,
    const CancellationToken &token, VisitedFolders *visited)
{
    struct stat info = {};
    if (lstat(path.c_str(), &info) != 0)
        return 0;
    if (!S_ISDIR(info.st_mode)) {
        // A link counts its own blocks, never its target's.
        const std::int64_t bytes = allocatedBytes(info);
        accumulator.add(bytes);
        return bytes;
    }
    return walkSize(path, &accumulator, token, visited);
}

std::int64_t sizeWithTimeout(
    const std::string &path, std::chrono::milliseconds limit, const CancellationToken &token)
{
    TimedMeasurements measurement({ path }, limit);
    return measurement.wait(token, TimedMeasurements::OnCancel::WaitForWalks);
}

std::int64_t parallelDirectorySize(const std::string &path, std::chrono::milliseconds limitPerChild,
    const CancellationToken &token, bool *timedOut)
{
    if (timedOut)
        *timedOut = false;
    if (const auto observer = currentWalkObserver(); observer && observer->failsToList(path))
        return 0;
    // Never through a link: a linked folder is not part of the tree being measured.
    const int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return 0;
    // The children's walks share one record of the folders they entered, starting with this
    // one: a child that a bind mount makes the folder itself, or another child, counts once.
    const auto visited = std::make_shared<VisitedFolders>();
    struct stat self = {};
    if (fstat(fd, &self) == 0)
        visited->claim(self.st_dev, self.st_ino);
    DIR *folder = fdopendir(fd);
    if (!folder) {
        close(fd);
        return 0;
    }
    std::vector<std::string> folders;
    std::vector<std::string> others;
    while (const dirent *entry = readdir(folder)) {
        const std::string_view name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        if (entry->d_type == DT_DIR || entry->d_type == DT_UNKNOWN)
            folders.push_back(PathComponents::join(path, name));
        else
            others.push_back(PathComponents::join(path, name));
    }
    closedir(folder);

    const std::size_t childCount = folders.size() + others.size();
    if (childCount == 0)
        return 0;
    qCInfo(lcFileSizeCalculator, "Parallel scan %s: %ld children", path.c_str(),
        static_cast<long>(childCount));

    // Every folder is queued at once; the pool bounds how many walk together.
    TimedMeasurements walks(folders, limitPerChild, visited);
    // Files, links and other entries need one lstat each: quicker here than as pool jobs, while
    // the pool already walks the folders.
    std::int64_t sum = 0;
    for (const std::string &other : others) {
        if (token.isCancelled())
            break;
        struct stat info = {};
        if (lstat(other.c_str(), &info) != 0)
            continue;
        // Became a folder since it was listed: walk it here rather than lose it.
        sum += S_ISDIR(info.st_mode) ? walkSize(other, nullptr, token, visited.get())
                                     : allocatedBytes(info);
    }
    sum += walks.wait(token, TimedMeasurements::OnCancel::KeepFinishedOnly);
    if (timedOut)
        *timedOut = walks.hasTimedOut();
    return sum;
}

} // namespace FileSizeCalculator
