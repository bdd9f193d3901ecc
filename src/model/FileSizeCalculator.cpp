#include "model/FileSizeCalculator.h"

#include "model/MountGate.h"

#include "model/HardLinkSet.h"
#include "model/ParallelWalk.h"
#include "model/TimedMeasurements.h"
#include "model/VisitedFolders.h"
#include "platform/ByteCountFormatter.h"
#include "platform/LogLimiter.h"
#include "platform/Logging.h"
#include "platform/LongPath.h"
#include "platform/PathComponents.h"
#include "platform/VirtualFileSystems.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <mutex>
#include <optional>
#include <string_view>
#include <vector>

namespace {

constexpr std::int64_t BytesPerBlock = 512;
// A walk hands its count to a shared accumulator in portions this large, so the accumulator's
// lock is taken rarely.
constexpr std::int64_t FlushThreshold = 10 * 1024 * 1024;
constexpr std::int64_t ProgressFileInterval = 50000;
constexpr auto ProgressLineInterval = std::chrono::seconds(5);

// Folders a walk never enters, whatever their depth.
constexpr std::string_view SystemFolderNames[] = {
    ".DocumentRevisions-V100",
    ".Spotlight-V100",
    ".fseventsd",
    ".Trashes",
    ".TemporaryItems",
};

bool isSystemFolderName(std::string_view name)
{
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

// The kernel's id of the mount `path` lies on (a bind mount of a folder of the same file system
// has its own); 0 when the kernel does not say.
std::uint64_t mountIdOf(const std::string &path)
{
    struct statx info
    {
    };
    const int flags = AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT;
    if (::statx(AT_FDCWD, path.c_str(), flags, STATX_MNT_ID, &info) != 0
        || !(info.stx_mask & STATX_MNT_ID))
        return 0;
    return info.stx_mnt_id;
}

// The mount a walk started on, for a walk that stays on it.
struct OwnMount
{
    dev_t device = 0;
    std::uint64_t id = 0;

    // A folder the walk met lies on it: one statx by its path, for folders only.
    bool holds(const DirectoryWalk::Entry &folder) const
    {
        return folder.info && folder.info->st_dev == device && mountIdOf(folder.path) == id;
    }
};

QByteArray formatted(std::int64_t bytes)
{
    return formatByteCount(bytes).toUtf8();
}

// One walking thread's count, on a cache line of its own. Only its thread writes it; the
// progress line reads the counts of all.
struct alignas(64) Tally
{
    std::int64_t total = 0;
    std::int64_t pending = 0; // not yet handed to the accumulator
    std::atomic<std::int64_t> count { 0 };
};

void logProgress(const std::string &path, const std::vector<Tally> &tallies,
    std::atomic<std::int64_t> &lastProgress)
{
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    std::int64_t last = lastProgress.load();
    if (now - std::chrono::steady_clock::duration(last) < ProgressLineInterval
        || !lastProgress.compare_exchange_strong(last, now.count()))
        return;
    long long count = 0;
    for (const Tally &tally : tallies)
        count += tally.count.load(std::memory_order_relaxed);
    qCInfo(lcFileSizeCalculator, "Still scanning %s: %lld files so far", path.c_str(), count);
}

// The installed test seam. Read once per walk; the flag keeps the lock off the usual path.
std::mutex observerLock;
std::shared_ptr<FileSizeCalculator::WalkObserver> installedObserver;
std::atomic<bool> hasObserver { false };

} // namespace

namespace FileSizeCalculator {

void WalkObserver::beforeEntry(const DirectoryWalk::Entry &, const CancellationToken &) { }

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
    const CancellationToken &token, VisitedFolders *visited, int threads, HardLinkSet *links,
    Mounts mounts, const MountGate *gate)
{
    if (gate && !gate->answers(path)) {
        qCCritical(lcFileSizeCalculator, "Access error (%d) at: %s", ETIMEDOUT, path.c_str());
        return 0;
    }
    struct stat info = {};
    if (LongPath::lstat(path, info) != 0) {
        if (errno != ENOENT)
            qCDebug(lcFileSizeCalculator, "Cannot stat: %s", path.c_str());
        return 0;
    }
    if (!S_ISDIR(info.st_mode))
        return 0;
    std::optional<OwnMount> ownMount;
    if (mounts == Mounts::OwnOnly)
        ownMount = OwnMount { info.st_dev, mountIdOf(path) };

    VisitedFolders ownVisited;
    VisitedFolders &entered = visited ? *visited : ownVisited;
    HardLinkSet ownLinks;
    HardLinkSet &counted = links ? *links : ownLinks;
    const auto observer = currentWalkObserver();
    const bool callerOnly = threads == 1;
    const int threadCount = threads == 1 || threads == WalkerThreads::CallerAndDiskWaiters
        ? 1
        : ParallelWalk::threadCount(threads);
    std::vector<Tally> tallies(
        static_cast<std::size_t>(callerOnly ? 1 : ParallelWalk::walkerCount(threadCount)));
    std::atomic<std::int64_t> lastProgress {
        std::chrono::steady_clock::now().time_since_epoch().count()
    };
    LogLimiter accessErrors;
    const auto add = [accumulator](Tally &tally, std::int64_t bytes) {
        tally.total += bytes;
        tally.pending += bytes;
        if (tally.pending >= FlushThreshold) {
            if (accumulator)
                accumulator->add(tally.pending);
            tally.pending = 0;
        }
    };

    const auto visit = [&](const DirectoryWalk::Entry &entry, int thread) {
        if (token.isCancelled())
            return DirectoryWalk::Step::Stop;
        if (observer)
            observer->beforeEntry(entry, token);
        Tally &tally = tallies[static_cast<std::size_t>(thread)];
        switch (entry.kind) {
        case DirectoryWalk::Kind::Directory:
            // The start's name is the whole path given, so it is always entered (unless it lies
            // on a virtual file system, which the walk never enters).
            if (isSystemFolderName(entry.name)
                || (ownMount && entry.depth > 0 && !ownMount->holds(entry)))
                return DirectoryWalk::Step::Skip;
            // A folder claimed already (met before through a bind mount, or set aside by the
            // caller as measured elsewhere) counts nothing here, not even its own blocks.
            if (entered.contains(entry.info->st_dev, entry.info->st_ino))
                return DirectoryWalk::Step::Skip;
            // A folder's own blocks go with it too; the walk stat-ed it already to see it.
            add(tally, allocatedBytes(*entry.info));
            return DirectoryWalk::Step::Enter;
        case DirectoryWalk::Kind::Other:
            // A link's own blocks (a long target takes one) go with it, as removing it releases
            // them; a device, FIFO or socket holds none. Never followed.
            if (entry.info)
                add(tally, counted.countOnce(*entry.info, allocatedBytes(*entry.info)));
            break;
        case DirectoryWalk::Kind::File: {
            add(tally, counted.countOnce(*entry.info, allocatedBytes(*entry.info)));
            const std::int64_t count = tally.count.load(std::memory_order_relaxed) + 1;
            tally.count.store(count, std::memory_order_relaxed);
            if (count % ProgressFileInterval == 0)
                logProgress(path, tallies, lastProgress);
            break;
        }
        case DirectoryWalk::Kind::Unreadable:
        case DirectoryWalk::Kind::NoStat:
            if (accessErrors.admit())
                qCCritical(lcFileSizeCalculator, "Access error (%d) at: %s", entry.error,
                    entry.path.c_str());
            break;
        default:
            // Folders after their contents count nothing more.
            break;
        }
        return DirectoryWalk::Step::Enter;
    };
    if (callerOnly) {
        DirectoryWalk::Options options;
        options.statFiles = DirectoryWalk::StatFiles::All;
        options.visited = &entered;
        options.mounts = gate;
        DirectoryWalk::walk(
            path, options, [&visit](const DirectoryWalk::Entry &entry) { return visit(entry, 0); });
    } else {
        ParallelWalk::Options options;
        options.statFiles = DirectoryWalk::StatFiles::All;
        options.visited = &entered;
        options.mounts = gate;
        ParallelWalk::run(path, threadCount, options, visit);
    }

    std::int64_t total = 0;
    std::int64_t pending = 0;
    long long count = 0;
    for (const Tally &tally : tallies) {
        total += tally.total;
        pending += tally.pending;
        count += tally.count.load(std::memory_order_relaxed);
    }
    if (accumulator && pending > 0)
        accumulator->add(pending);
    accessErrors.logSummary(lcFileSizeCalculator, "access errors");

    qCInfo(lcFileSizeCalculator, "Scanned %s: %lld files, %s", path.c_str(), count,
        formatted(total).constData());
    return total;
}

std::int64_t ownAllocatedBytes(const struct stat &info)
{
    return allocatedBytes(info);
}

std::int64_t sizeOnOwnMount(const std::string &path, const CancellationToken &token)
{
    HardLinkSet links(HardLinkSet::Names::All);
    return walkSize(path, nullptr, token, nullptr, 1, &links, Mounts::OwnOnly);
}

std::int64_t directorySize(const std::string &path, const CancellationToken &token,
    HardLinkSet::Names names, const MountGate *gate)
{
    // The caller is a worker already and waits for the whole walk anyway: walking right here
    // saves a thread hop and gives the same partial total on cancel. While the walk waits on the
    // disk it takes extra walkers on lent slots, as a split walk does: the workers measuring
    // found folders would otherwise keep no more reads in flight than there are CPUs.
    HardLinkSet links(names);
    return walkSize(path, nullptr, token, nullptr, WalkerThreads::CallerAndDiskWaiters, &links,
        Mounts::Any, gate);
}

std::int64_t measurePath(const std::string &path, SizeAccumulator &accumulator,
    const CancellationToken &token, VisitedFolders *visited, int threads, HardLinkSet *links)
{
    struct stat info = {};
    if (LongPath::lstat(path, info) != 0)
        return 0;
    if (!S_ISDIR(info.st_mode)) {
        // Measured by itself, a link counts its own blocks, never its target's.
        const std::int64_t bytes = allocatedBytes(info);
        accumulator.add(bytes);
        return bytes;
    }
    return walkSize(path, &accumulator, token, visited, threads, links);
}

std::int64_t sizeWithTimeout(
    const std::string &path, std::chrono::milliseconds limit, const CancellationToken &token)
{
    TimedMeasurements measurement({ path }, limit);
    return measurement.wait(token, TimedMeasurements::OnCancel::WaitForWalks);
}

std::int64_t parallelDirectorySize(const std::string &path, std::chrono::milliseconds limitPerChild,
    const CancellationToken &token, bool *timedOut, HardLinkSet::Names names,
    std::shared_ptr<VisitedFolders> visited)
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
    if (!visited)
        visited = std::make_shared<VisitedFolders>();
    struct stat self = {};
    // The folder's own blocks count as in a walk of it.
    std::int64_t sum = 0;
    if (fstat(fd, &self) == 0) {
        visited->claim(self.st_dev, self.st_ino);
        sum = allocatedBytes(self);
    }
    // One file with names in several children counts once, as for one walk of the folder.
    const auto links = std::make_shared<HardLinkSet>(names);
    DIR *folder = fdopendir(fd);
    if (!folder) {
        close(fd);
        return 0;
    }
    // Folders are measured as pool jobs; the other children are stat-ed relative to the open
    // folder, which stays open until they are counted. They are found by reading the folder a
    // second time rather than kept from the first: a folder of a million files would otherwise
    // hold a string per name.
    std::vector<std::string> folders;
    // Folders the listing gave no type (FUSE, some NFS servers), known by a stat here: the second
    // reading must not take them for folders it has not seen. Sorted once the reading ends.
    std::vector<std::string> untypedFolders;
    std::size_t childCount = 0;
    while (const dirent *entry = readdir(folder)) {
        const std::string_view name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        ++childCount;
        bool isFolder = entry->d_type == DT_DIR;
        if (entry->d_type == DT_UNKNOWN) {
            struct stat info = {};
            isFolder = fstatat(fd, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0
                && S_ISDIR(info.st_mode);
            if (isFolder)
                untypedFolders.emplace_back(name);
        }
        if (isFolder)
            folders.push_back(PathComponents::join(path, name));
    }
    std::sort(untypedFolders.begin(), untypedFolders.end());

    if (childCount == 0) {
        closedir(folder);
        return sum;
    }
    qCInfo(lcFileSizeCalculator, "Parallel scan %s: %ld children", path.c_str(),
        static_cast<long>(childCount));

    // Every folder is queued at once; the pool bounds how many walk together.
    // Each walk is split over idle pool threads: a child that holds most of the tree is walked
    // by every thread the other children leave free.
    TimedMeasurements walks(folders, limitPerChild, visited, 0, links);
    // Files, links and other entries need one fstatat each: quicker here than as pool jobs, while
    // the pool already walks the folders.
    // Folders that became one since the first reading. They are measured as pool jobs like the
    // others, never walked here: a folder whose reads never return would hold the caller beyond
    // every limit and stop.
    std::vector<std::string> lateFolders;
    rewinddir(folder);
    while (const dirent *entry = readdir(folder)) {
        if (token.isCancelled())
            break;
        const std::string_view other = entry->d_name;
        if (other == "." || other == ".." || entry->d_type == DT_DIR)
            continue;
        struct stat info = {};
        if (fstatat(fd, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        // Anything but a folder counts by the walk's own rule, so this form and the one walk
        // agree: its own blocks, a link's (a top-level one too) included.
        if (!S_ISDIR(info.st_mode))
            sum += links->countOnce(info, allocatedBytes(info));
        else if (!std::binary_search(untypedFolders.begin(), untypedFolders.end(), other))
            lateFolders.push_back(PathComponents::join(path, other));
    }
    closedir(folder);
    // Counted once whichever walk claims a folder first, as for the others.
    TimedMeasurements lateWalks(lateFolders, limitPerChild, visited, 0, links);
    sum += walks.wait(token, TimedMeasurements::OnCancel::KeepFinishedOnly);
    sum += lateWalks.wait(token, TimedMeasurements::OnCancel::KeepFinishedOnly);
    if (timedOut)
        *timedOut = walks.hasTimedOut() || lateWalks.hasTimedOut();
    return sum;
}

} // namespace FileSizeCalculator
