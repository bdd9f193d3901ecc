#include "analysis/DiskSpaceService.h"

#include "concurrency/WorkQueue.h"
#include "concurrency/WorkerPool.h"
#include "model/FileSizeCalculator.h"
#include "model/HardLinkSet.h"
#include "model/PathConstants.h"
#include "model/ScanPaths.h"
#include "model/TimedMeasurements.h"
#include "model/VisitedFolders.h"
#include "platform/ByteCountFormatter.h"
#include "platform/Logging.h"
#include "platform/PathComponents.h"

#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <optional>

namespace {

using Clock = std::chrono::steady_clock;

long seconds(std::chrono::milliseconds limit)
{
    return static_cast<long>(std::chrono::duration_cast<std::chrono::seconds>(limit).count());
}

std::string quotedList(const std::vector<std::string> &items)
{
    std::string text = "[";
    for (const std::string &item : items) {
        if (text.size() > 1)
            text += ", ";
        text += '"' + item + '"';
    }
    return text + "]";
}

bool existsFollowingLinks(const std::string &path)
{
    struct stat info
    {
    };
    return ::stat(path.c_str(), &info) == 0;
}

// The folders of the table's other locations that lie inside `path`. Each is measured as a
// location of its own (pip's cache, inside the user cache, for the Python environments), so the
// walks of `path` leave them out and every byte counts in one category. A worker's call.
std::shared_ptr<VisitedFolders> locationsInside(
    const std::string &path, const std::vector<DiskSpaceService::CategoryDefinition> &table)
{
    auto inside = std::make_shared<VisitedFolders>();
    for (const DiskSpaceService::CategoryDefinition &definition : table) {
        for (const std::string &other : definition.paths) {
            struct stat info
            {
            };
            if (other.size() > path.size() && matchesBase(other, path)
                && ::lstat(other.c_str(), &info) == 0 && S_ISDIR(info.st_mode))
                inside->claim(info.st_dev, info.st_ino);
        }
    }
    return inside;
}

// One location waiting for a measuring thread.
struct LocationTask
{
    std::size_t category = 0;
    std::string path; // as the table lists it
    std::string measured; // the folder it leads to
};

// Per-category sums and the queue of finished categories, which the analysing thread drains so
// that completion events leave in finishing order from one thread.
class Collector
{
public:
    void expect(std::size_t category, std::size_t locations)
    {
        std::lock_guard lock(m_mutex);
        m_pending[category] = { locations, 0 };
    }

    void add(std::size_t category, std::int64_t bytes)
    {
        {
            std::lock_guard lock(m_mutex);
            Pending &pending = m_pending[category];
            pending.size += bytes;
            if (--pending.remaining > 0)
                return;
            m_finished.emplace_back(category, pending.size);
        }
        m_changed.notify_one();
    }

    // Blocks until some category has finished; a pool thread gives its slot to the measuring.
    std::pair<std::size_t, std::int64_t> takeFinished()
    {
        std::unique_lock lock(m_mutex);
        WorkerPool::waitUntil(lock, m_changed, [this] { return !m_finished.empty(); });
        const auto finished = m_finished.front();
        m_finished.pop_front();
        return finished;
    }

private:
    struct Pending
    {
        std::size_t remaining = 0;
        std::int64_t size = 0;
    };
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::map<std::size_t, Pending> m_pending;
    std::deque<std::pair<std::size_t, std::int64_t>> m_finished;
};

class Analysis
{
public:
    Analysis(const std::vector<std::string> &roots, const std::set<std::string> &excluded,
        const CancellationToken &token, const DiskSpaceService::ProgressCallback &onProgress,
        const DiskSpaceService::Options &options)
        : m_roots(roots)
        , m_excluded(excluded)
        , m_token(token)
        , m_onProgress(onProgress)
        , m_options(options)
    {
    }

    std::vector<DiskSpaceCategory> run(
        const std::vector<DiskSpaceService::CategoryDefinition> &table);

private:
    std::optional<std::string> scannableFolder(
        const std::string &path, const std::string &category) const;
    std::int64_t measureLocation(const LocationTask &task, const std::string &category,
        std::shared_ptr<VisitedFolders> leftOut);
    std::int64_t measureWithinLimit(
        const std::string &path, std::shared_ptr<VisitedFolders> leftOut, bool &timedOut);
    void send(std::int64_t completed, std::int64_t total, const std::string &name,
        std::int64_t size, const std::string &path) const;

    const std::vector<std::string> &m_roots;
    const std::set<std::string> &m_excluded;
    const CancellationToken &m_token;
    const DiskSpaceService::ProgressCallback &m_onProgress;
    const DiskSpaceService::Options &m_options;
};

void Analysis::send(std::int64_t completed, std::int64_t total, const std::string &name,
    std::int64_t size, const std::string &path) const
{
    if (m_onProgress)
        m_onProgress({ completed, total, name, size, path });
}

// The folder to measure for a location of the table: the location itself, or, where it is a link
// (~/.cache kept on another disk), the folder the link leads to, admitted by the caches section's
// own reach rule so that both sections see the same folders. Nothing when it is out of reach,
// excluded or missing.
std::optional<std::string> Analysis::scannableFolder(
    const std::string &path, const std::string &category) const
{
    if (!isWithinCacheScanReach(path, m_roots, ::geteuid())) {
        qCDebug(lcDiskSpaceService, "[%s] Skipped (not under granted root): %s", category.c_str(),
            path.c_str());
        return std::nullopt;
    }
    if (isExcludedPath(path, m_excluded)) {
        qCDebug(lcDiskSpaceService, "[%s] Skipped (excluded by user): %s", category.c_str(),
            path.c_str());
        return std::nullopt;
    }
    if (!existsFollowingLinks(path)) {
        qCDebug(lcDiskSpaceService, "[%s] Skipped (not found): %s", category.c_str(), path.c_str());
        return std::nullopt;
    }
    struct stat info
    {
    };
    if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode))
        return path;
    // The walks never follow a link, not even their own start: they are given where it leads,
    // unless that is the link's own folder or above it, which would count the tree around it.
    const std::optional<std::string> target = PathComponents::realPath(path);
    const std::string folder = PathComponents::parent(path);
    if (!target
        || PathComponents::isAtOrAbove(
            *target, PathComponents::realPath(folder).value_or(folder))) {
        qCDebug(lcDiskSpaceService, "[%s] Skipped (a link to a folder around it): %s",
            category.c_str(), path.c_str());
        return std::nullopt;
    }
    return target;
}

// The time-limited form: a directory's tree (a file or a link measures 0) but the folders
// `leftOut` holds, walked until the limit passes; then what the walk had handed over so far.
std::int64_t Analysis::measureWithinLimit(
    const std::string &path, std::shared_ptr<VisitedFolders> leftOut, bool &timedOut)
{
    timedOut = false;
    struct stat info
    {
    };
    if (::lstat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
        return 0;
    // The limit runs from the moment the walk starts: a location that waited for a free thread
    // has lost none of its time, so only the measurement itself can say it ran out.
    TimedMeasurements measurement({ path }, m_options.locationLimit, std::move(leftOut));
    const std::int64_t bytes = measurement.wait(m_token, TimedMeasurements::OnCancel::WaitForWalks);
    timedOut = measurement.hasTimedOut();
    if (timedOut)
        qCCritical(lcDiskSpaceService, "Timeout (%lds): %s — returning partial %s",
            seconds(m_options.locationLimit), path.c_str(), qPrintable(formatByteCount(bytes)));
    return bytes;
}

std::int64_t Analysis::measureLocation(
    const LocationTask &task, const std::string &category, std::shared_ptr<VisitedFolders> leftOut)
{
    const std::string &path = task.measured;
    const std::string name = PathComponents::last(task.path);
    qCInfo(lcDiskSpaceService, "[%s] Scanning: %s", category.c_str(), name.c_str());
    const auto start = Clock::now();
    bool timedOut = false;
    std::int64_t bytes = 0;
    std::chrono::milliseconds limit = m_options.locationLimit;
    if (DiskSpaceService::parallelScanNames().count(name)) {
        limit = m_options.childLimit;
        bytes = FileSizeCalculator::parallelDirectorySize(
            path, limit, m_token, &timedOut, HardLinkSet::Names::First, std::move(leftOut));
    } else {
        bytes = measureWithinLimit(path, std::move(leftOut), timedOut);
    }
    const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    if (bytes <= 0) {
        if (timedOut)
            qCCritical(lcDiskSpaceService, "[%s] Timeout (%lds): %s — skipped", category.c_str(),
                seconds(limit), name.c_str());
        return 0;
    }
    qCInfo(lcDiskSpaceService, "[%s] Done: %s — %s in %ss", category.c_str(), name.c_str(),
        qPrintable(formatByteCount(bytes)), qPrintable(QString::number(elapsed, 'f', 1)));
    return bytes;
}

std::vector<DiskSpaceCategory> Analysis::run(
    const std::vector<DiskSpaceService::CategoryDefinition> &table)
{
    const auto total = static_cast<std::int64_t>(table.size());
    std::vector<std::vector<std::string>> kept(table.size());
    Collector collector;
    std::vector<DiskSpaceCategory> result;
    std::int64_t completed = 0;
    auto complete = [&](std::size_t index, std::int64_t size) {
        ++completed;
        const DiskSpaceService::CategoryDefinition &definition = table[index];
        if (size <= 0) {
            if (!kept[index].empty())
                qCInfo(lcDiskSpaceService, "[%s] Empty, skipping", definition.name.c_str());
            qCInfo(lcDiskSpaceService, "Category done (%ld/%ld): (empty)",
                static_cast<long>(completed), static_cast<long>(total));
            send(completed, total, {}, 0, {});
            return;
        }
        qCInfo(lcDiskSpaceService, "[%s] Total: %s", definition.name.c_str(),
            qPrintable(formatByteCount(size)));
        result.push_back(
            { QUuid::createUuid(), definition.name, size, definition.icon, kept[index] });
        qCInfo(lcDiskSpaceService, "Category done (%ld/%ld): %s = %s", static_cast<long>(completed),
            static_cast<long>(total), definition.name.c_str(), qPrintable(formatByteCount(size)));
        send(completed, total, definition.name, size, {});
    };

    std::size_t measuring = 0;
    {
        WorkQueue<LocationTask> queue(m_options.workerCount, [&](LocationTask &task) {
            const std::int64_t bytes = m_token.isCancelled()
                ? 0
                : measureLocation(
                    task, table[task.category].name, locationsInside(task.path, table));
            collector.add(task.category, bytes);
        });
        for (std::size_t index = 0; index < table.size(); ++index) {
            const DiskSpaceService::CategoryDefinition &definition = table[index];
            qCInfo(lcDiskSpaceService, "[%s] Starting scan (%ld paths)", definition.name.c_str(),
                static_cast<long>(definition.paths.size()));
            std::vector<std::string> measured;
            for (const std::string &path : definition.paths) {
                if (auto folder = scannableFolder(path, definition.name)) {
                    kept[index].push_back(path);
                    measured.push_back(std::move(*folder));
                }
            }
            if (kept[index].empty()) {
                qCInfo(lcDiskSpaceService, "[%s] Empty, skipping", definition.name.c_str());
                complete(index, 0);
                continue;
            }
            send(-1, total, definition.name, 0, kept[index].front());
            collector.expect(index, kept[index].size());
            ++measuring;
            for (std::size_t at = 0; at < kept[index].size(); ++at)
                queue.push({ index, kept[index][at], std::move(measured[at]) });
        }
        for (; measuring > 0; --measuring) {
            const auto [index, size] = collector.takeFinished();
            complete(index, size);
        }
        queue.finish();
    }
    return result;
}

} // namespace

std::int64_t DiskSpaceInfo::otherSpace() const
{
    std::int64_t sum = 0;
    for (const DiskSpaceCategory &category : categories)
        sum += category.size;
    const std::int64_t other = usedSpace - sum;
    return other < 1 ? 0 : other;
}

namespace DiskSpaceService {

DiskSpaceInfo volumeFigures(std::uint64_t blocks, std::uint64_t freeBlocks,
    std::uint64_t availableBlocks, std::uint64_t blockSize)
{
    // As df counts: blocks kept back for root are neither used nor free for the user, so used
    // is what the files hold and the capacity is what the user can ever fill.
    DiskSpaceInfo info;
    const std::uint64_t usedBlocks = blocks > freeBlocks ? blocks - freeBlocks : 0;
    info.usedSpace = static_cast<std::int64_t>(usedBlocks * blockSize);
    info.freeSpace = static_cast<std::int64_t>(availableBlocks * blockSize);
    info.totalCapacity = info.usedSpace + info.freeSpace;
    return info;
}

DiskSpaceInfo readVolume(const std::string &volumePath)
{
    struct statvfs volume
    {
    };
    if (::statvfs(volumePath.c_str(), &volume) != 0)
        return {};
    return volumeFigures(volume.f_blocks, volume.f_bfree, volume.f_bavail, volume.f_frsize);
}

const std::set<std::string> &parallelScanNames()
{
    static const std::set<std::string> names = { "CoreSimulator", "Xcode", "Android", "avd" };
    return names;
}

void sortCategoriesBySize(std::vector<DiskSpaceCategory> &categories)
{
    std::stable_sort(categories.begin(), categories.end(),
        [](const DiskSpaceCategory &a, const DiskSpaceCategory &b) { return a.size > b.size; });
}

DiskSpaceInfo analyze(const std::vector<std::string> &allowedRoots,
    const std::set<std::string> &excludedPaths, const CancellationToken &token,
    const ProgressCallback &onProgress, const Options &options)
{
    DiskSpaceInfo info = readVolume(options.volumePath);
    const bool onThisMachine = options.home.empty();
    const std::string home = onThisMachine ? PathConstants::homeDirectory() : options.home;
    const XdgEnvironment &xdg = onThisMachine ? XdgEnvironment::system() : options.xdg;
    const std::vector<CategoryDefinition> table
        = categoryDefinitions(home, xdg, options.systemRoot);
    qCInfo(lcDiskSpaceService,
        "Starting disk analysis: %ld categories, allowedRoots=%s, excludedPaths=%s",
        static_cast<long>(table.size()), quotedList(allowedRoots).c_str(),
        quotedList({ excludedPaths.begin(), excludedPaths.end() }).c_str());
    info.categories = Analysis(allowedRoots, excludedPaths, token, onProgress, options).run(table);
    qCInfo(lcDiskSpaceService, "Disk analysis complete: %ld categories with data",
        static_cast<long>(info.categories.size()));
    sortCategoriesBySize(info.categories);
    return info;
}

} // namespace DiskSpaceService
