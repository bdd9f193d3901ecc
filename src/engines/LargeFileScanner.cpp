#include "engines/LargeFileScanner.h"

#include "concurrency/WorkerPool.h"
#include "engines/Remover.h"
#include "engines/WalkRules.h"
#include "model/DirectoryWalk.h"
#include "model/FolderEntryList.h"
#include "model/LargeFileItem.h"
#include "model/ParallelWalk.h"
#include "model/Record.h"
#include "model/ScanPaths.h"
#include "model/VisitedFolders.h"
#include "platform/ByteCountFormatter.h"
#include "platform/LogLimiter.h"
#include "platform/Logging.h"
#include "platform/PathComponents.h"

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <mutex>

namespace {

// Each root once: "/a" and "/a/" are one root, so no two roots list the same child.
std::vector<std::string> distinctRoots(const std::vector<std::string> &roots)
{
    std::vector<std::string> kept;
    std::set<std::string> seen;
    for (const std::string &root : roots) {
        if (seen.insert(trimTrailingSlash(root)).second)
            kept.push_back(root);
    }
    return kept;
}

// Each root's entries by name, and without a set of what was listed: distinct roots never list
// the same path, and a folder of a million entries would otherwise be held as a million whole
// paths. The roots are listed, not walked: each is claimed here, so that a top-level entry leading
// back to its root (a bind-mount loop) is not walked as a second copy of it.
FolderEntryList listTopLevelChildren(
    const std::vector<std::string> &roots, const PathSet &excluded, VisitedFolders &visited)
{
    FolderEntryList entries;
    for (const std::string &root : roots) {
        struct stat info = {};
        if (::lstat(root.c_str(), &info) == 0 && S_ISDIR(info.st_mode)
            && !visited.claim(info.st_dev, info.st_ino))
            continue;
        const std::size_t folder = entries.addFolder(root);
        WalkRules::forEachTopLevelEntry(
            root, excluded, [&entries, folder](std::string &&path, bool) {
                entries.push(folder, PathComponents::last(path));
            });
    }
    return entries;
}

// State shared by the walks of one scan.
struct Scan
{
    Scan(std::int64_t minimum, PathSet resolvedExcluded, const CancellationToken &stop,
        const LargeFileScanner::FindCallback &itemCallback,
        const LargeFileScanner::ProgressCallback &progressCallback)
        : minSize(minimum)
        , excluded(std::move(resolvedExcluded))
        , token(stop)
        , onItem(itemCallback)
        , onProgress(progressCallback)
    {
    }

    std::int64_t minSize = 0;
    PathSet excluded;
    const CancellationToken &token;
    const LargeFileScanner::FindCallback &onItem;
    const LargeFileScanner::ProgressCallback &onProgress;
    std::size_t entryCount = 0;
    VisitedFolders visited;
    WalkIssues issues;
    std::atomic<std::int64_t> found { 0 };
    std::atomic<std::int64_t> finished { 0 };
    std::mutex reportedLock;
    std::set<std::string> reported; // guarded by reportedLock
    // One folder of a million files makes a million walks: their lines are summed up past these.
    LogLimiter walkLines;
    LogLimiter failedOpens;

    // Overlapping roots reach some files twice; each path is reported once.
    bool claim(const std::string &path)
    {
        std::lock_guard lock(reportedLock);
        return reported.insert(path).second;
    }

    void report(const std::string &path) const
    {
        if (!onProgress)
            return;
        onProgress({ path, found.load(),
            static_cast<double>(finished.load()) / static_cast<double>(entryCount) });
    }
};

// `walkOptions` are those of the scan's shared walk: its hand-over and, for a folder another walk
// handed over, the decided start.
bool walkLargeFileTree(
    const std::string &top, Scan &scan, const DirectoryWalk::Options &walkOptions)
{
    long found = 0;
    long long visited = 0, skippedBySize = 0, skippedByExtension = 0, directories = 0;
    DirectoryWalk::Options options = walkOptions;
    options.visited = &scan.visited;
    const bool finished = DirectoryWalk::walk(top, options, [&](const DirectoryWalk::Entry &entry) {
        if (scan.token.isCancelled())
            return DirectoryWalk::Step::Stop;
        switch (entry.kind) {
        case DirectoryWalk::Kind::Directory: {
            const std::string &path = entry.path;
            if (isPathExcluded(path, scan.excluded)
                || !WalkRules::entersDirectory(entry.name, entry.depth == 0))
                return DirectoryWalk::Step::Skip;
            if (++directories % 200 == 0)
                scan.report(path);
            break;
        }
        case DirectoryWalk::Kind::File: {
            ++visited;
            if (WalkRules::hasSkippedExtension(entry.name)) {
                ++skippedByExtension;
                break;
            }
            const struct stat &info = *entry.info;
            if (info.st_size < scan.minSize) {
                ++skippedBySize;
                break;
            }
            // A file a cleaning was removing when it ended: the next one gives it its name back.
            if (Remover::isSetAsideName(entry.name))
                break;
            std::string path = entry.path;
            if (isPathExcluded(path, scan.excluded) || !scan.claim(path))
                break;
            // A top-level entry that is itself a file goes by its own name too: its whole path
            // would lose the name first when a row cuts it short.
            std::string name
                = entry.depth == 0 ? PathComponents::last(top) : std::string(entry.name);
            LargeFileFind find { std::move(name), std::move(path),
                static_cast<std::int64_t>(info.st_size),
                static_cast<std::int64_t>(info.st_mtim.tv_sec), FileIdentity::fromStat(info),
                // What deleting it gives back: a reflink copy's shared extents stay.
                FileFootprint::fromStat(info).withoutSharedExtents(
                    entry.path, info.st_dev, info.st_ino) };
            ++found;
            qCDebug(lcLargeFileScanner, "Large file: %s (%s) at %s", find.name.c_str(),
                qPrintable(formatByteCount(find.size)), find.path.c_str());
            ++scan.found;
            if (scan.onItem)
                scan.onItem(find);
            scan.report(find.path);
            break;
        }
        case DirectoryWalk::Kind::Unreadable:
            // At any depth: a folder left out is files missing from the results.
            if (scan.failedOpens.admit())
                qCCritical(lcLargeFileScanner, "Cannot open: %s (errno=%d)", entry.path.c_str(),
                    entry.error);
            scan.issues.record(entry.path, entry.error);
            break;
        default:
            // Links (never followed), special files, entries without status, folders done.
            break;
        }
        return DirectoryWalk::Step::Enter;
    });
    if (finished && scan.walkLines.admit())
        qCInfo(lcLargeFileScanner,
            "Walk of %s complete: %ld large files found, %lld skipped by size, %lld skipped by "
            "extension (%lld visited)",
            top.c_str(), found, skippedBySize, skippedByExtension, visited);
    return finished;
}

} // namespace

namespace LargeFileScanner {

int defaultMaxConcurrentWalks()
{
    return WorkerPool::shared().budget();
}

std::vector<WalkIssue> scanLargeFiles(std::int64_t minSize, const std::vector<std::string> &roots,
    const std::set<std::string> &excluded, const CancellationToken &token,
    const FindCallback &onItem, const ProgressCallback &onProgress, int maxConcurrentWalks)
{
    std::string rootList;
    for (const std::string &root : roots)
        rootList += (rootList.empty() ? "" : ", ") + root;
    qCInfo(lcLargeFileScanner, "Starting large file scan (min %s) in: %s",
        qPrintable(formatByteCount(minSize)), rootList.c_str());
    if (!excluded.empty())
        qCInfo(lcLargeFileScanner, "Excluding %ld paths", static_cast<long>(excluded.size()));

    const std::vector<std::string> resolved = resolveExcludedPaths(excluded);
    Scan scan(minSize, PathSet(resolved.begin(), resolved.end()), token, onItem, onProgress);
    const FolderEntryList entries
        = listTopLevelChildren(distinctRoots(roots), scan.excluded, scan.visited);
    if (entries.empty()) {
        qCInfo(lcLargeFileScanner, "No scannable children found in roots");
        return {};
    }
    scan.entryCount = entries.size();
    const int limit = maxConcurrentWalks > 0 ? maxConcurrentWalks : defaultMaxConcurrentWalks();
    qCInfo(lcLargeFileScanner, "Scanning %ld top-level children (max %ld concurrent)",
        static_cast<long>(entries.size()), static_cast<long>(limit));

    // A sliding window: each walker takes the next entry in list order when its walk ends; once
    // the entries have run out, a walk hands its sub-folders to idle walkers.
    FolderEntryList::Reader next(entries);
    const ParallelWalk::NextStart nextStart
        = [&](std::string &start) { return !token.isCancelled() && next.next(start); };
    const ParallelWalk::WalkOne walkOne
        = [&](const std::string &start, const DirectoryWalk::Options &options, int, bool isListed) {
              const bool finished = walkLargeFileTree(start, scan, options);
              if (isListed) {
                  ++scan.finished;
                  scan.report(start);
              }
              return finished;
          };
    ParallelWalk::runMany(limit, DirectoryWalk::StatFiles::Yes, &scan.visited, nextStart, walkOne);
    scan.walkLines.logSummary(lcLargeFileScanner, "walks complete");
    scan.failedOpens.logSummary(lcLargeFileScanner, "folders that could not be opened");
    qCInfo(lcLargeFileScanner, "Large file scan finished (cancelled: %s)",
        token.isCancelled() ? "true" : "false");
    return scan.issues.take();
}

std::shared_ptr<LargeFileItem> makeItem(const LargeFileFind &find)
{
    return makeRecord<LargeFileItem>(find.name, find.path, find.size,
        std::optional<std::int64_t>(find.lastModified), find.identity, find.footprint);
}

} // namespace LargeFileScanner
