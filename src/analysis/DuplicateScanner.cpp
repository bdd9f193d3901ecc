#include "analysis/DuplicateScanner.h"

#include "analysis/ContentHasher.h"
#include "analysis/DuplicateCandidateWalk.h"
#include "analysis/DuplicateHashCache.h"
#include "analysis/DuplicateHashPhases.h"
#include "concurrency/CancellationToken.h"
#include "concurrency/WorkerPool.h"
#include "engines/WalkRules.h"
#include "model/FolderEntryList.h"
#include "model/ParallelWalk.h"
#include "model/SizeAccumulator.h"
#include "model/VisitedFolders.h"
#include "model/WalkIssue.h"
#include "platform/LogLimiter.h"
#include "platform/Logging.h"
#include "platform/PathComponents.h"
#include "platform/VirtualFileSystems.h"

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <deque>
#include <tuple>

namespace DuplicateScanner {
namespace {

constexpr std::int64_t PartialHashMinimum = 128 * 1024;
constexpr double IndexingShare = 0.4;

void send(const ProgressCallback &progress, ScanProgress event)
{
    if (progress)
        progress(event);
}

std::string joined(const std::vector<std::string> &parts, const char *separator)
{
    std::string text;
    for (const std::string &part : parts) {
        if (!text.empty())
            text += separator;
        text += part;
    }
    return text;
}

// Claims a listed folder the walks will not enter themselves; false when it was claimed before.
bool claimListed(const std::string &path, VisitedFolders &visited)
{
    struct stat info = {};
    return ::lstat(path.c_str(), &info) != 0 || visited.claim(info.st_dev, info.st_ino);
}

// The first two levels below each root, each directory child listed in turn: a child that lists
// nothing is walked itself. Virtual file systems are left out before they are listed. Entries
// go into the list by name as they are read. The folders listed here are claimed, so that a walk
// leading back into one (a bind-mount loop) stops there, and one shown twice is listed once.
FolderEntryList listWorkItems(
    const std::vector<std::string> &roots, const PathSet &excluded, VisitedFolders &visited)
{
    FolderEntryList items;
    for (const std::string &root : roots) {
        if (VirtualFileSystems::isVirtual(root.c_str()) || !claimListed(root, visited))
            continue;
        const std::size_t rootFolder = items.addFolder(root);
        WalkRules::forEachTopLevelEntry(root, excluded, [&](std::string &&entry, bool isDir) {
            if (!isDir) {
                items.push(rootFolder, PathComponents::last(entry));
                return;
            }
            if (VirtualFileSystems::isVirtual(entry.c_str()))
                return;
            struct stat info = {};
            const bool known = ::lstat(entry.c_str(), &info) == 0;
            if (known && visited.contains(info.st_dev, info.st_ino))
                return; // a folder listed before, shown again
            const std::size_t before = items.size();
            std::size_t folder = 0;
            WalkRules::forEachTopLevelEntry(entry, excluded, [&](std::string &&child, bool) {
                if (items.size() == before)
                    folder = items.addFolder(entry);
                items.push(folder, PathComponents::last(child));
            });
            // A child that lists nothing is walked itself: its walk claims it.
            if (items.size() == before)
                items.push(rootFolder, PathComponents::last(entry));
            else if (known)
                visited.claim(info.st_dev, info.st_ino);
        });
    }
    return items;
}

// Every candidate of size groups that hold at least two distinct files. Of several records of
// one stored file (hard links, or overlapping roots meeting it twice) the smallest path stays,
// so a file is never its own duplicate.
std::vector<FileRecord *> groupBySize(
    std::vector<std::deque<FileRecord>> &walks, long &sizeGroups, long &hardLinks)
{
    std::vector<FileRecord *> all;
    std::size_t total = 0;
    for (const auto &walk : walks)
        total += walk.size();
    all.reserve(total);
    for (auto &walk : walks) {
        for (FileRecord &record : walk)
            all.push_back(&record);
    }
    std::sort(all.begin(), all.end(), [](FileRecord *a, FileRecord *b) {
        return std::tie(a->size, a->device, a->inode, a->path)
            < std::tie(b->size, b->device, b->inode, b->path);
    });

    std::vector<FileRecord *> candidates;
    for (std::size_t begin = 0; begin < all.size();) {
        std::size_t end = begin + 1;
        while (end < all.size() && all[end]->size == all[begin]->size)
            ++end;
        if (end - begin >= 2) {
            std::size_t distinct = 0;
            const std::size_t firstKept = candidates.size();
            for (std::size_t i = begin; i < end; ++i) {
                if (i > begin && all[i]->device == all[i - 1]->device
                    && all[i]->inode == all[i - 1]->inode) {
                    ++hardLinks;
                    continue;
                }
                candidates.push_back(all[i]);
                ++distinct;
            }
            if (distinct >= 2)
                ++sizeGroups;
            else
                candidates.resize(firstKept);
        }
        begin = end;
    }
    return candidates;
}

// Sorts hashed files by (size, digest) and calls `onRun` with each run of two or more.
template <typename OnRun> void forEachSharedDigest(std::vector<HashedFile> &files, OnRun onRun)
{
    std::sort(files.begin(), files.end(), [](const HashedFile &a, const HashedFile &b) {
        return std::tie(a.record->size, a.digest, a.record->path)
            < std::tie(b.record->size, b.digest, b.record->path);
    });
    for (std::size_t begin = 0; begin < files.size();) {
        std::size_t end = begin + 1;
        while (end < files.size() && files[end].record->size == files[begin].record->size
            && files[end].digest == files[begin].digest)
            ++end;
        if (end - begin >= 2)
            onRun(files.begin() + static_cast<std::ptrdiff_t>(begin),
                files.begin() + static_cast<std::ptrdiff_t>(end));
        begin = end;
    }
}

// The walk's record, handed over whole (its path is not copied), with its name filled in and its
// footprint without the extents it shares with other files (a reflink copy of another copy frees
// none of them): one open per file reported, never per file walked.
FileRecord reported(FileRecord &record)
{
    FileRecord moved = std::move(record);
    if (moved.name.empty()) {
        const auto slash = moved.path.rfind('/');
        moved.name = slash == std::string::npos ? moved.path : moved.path.substr(slash + 1);
    }
    moved.footprint = moved.footprint.withoutSharedExtents(moved.path, moved.device, moved.inode);
    return moved;
}

// Moves the copy to keep to the front, the others staying in path order. A file with names the
// group does not list (the scan lists one name per file) is kept: deleting that name would free
// nothing and leave its data where it is, so only keeping it lets a cleaning of the other copies
// leave one copy of the content. Otherwise the first path is kept.
void putKeptCopyFirst(std::vector<FileRecord> &files)
{
    const auto named = std::find_if(files.begin(), files.end(),
        [](const FileRecord &file) { return file.footprint.linkCount > 1; });
    if (named != files.end())
        std::rotate(files.begin(), named, named + 1);
}

} // namespace

int enumerationWorkers(int processorCount)
{
    return std::clamp(processorCount, 4, 6);
}

int hashWorkers(int processorCount)
{
    return std::clamp(processorCount * 2, 4, 8);
}

std::vector<Group> scan(const std::vector<std::string> &roots, const PathSet &excludedPaths,
    const ProgressCallback &progress, const CancellationToken &token, DuplicateHashCache *cache,
    const Options &options, std::vector<WalkIssue> *issues)
{
    const int processors
        = options.processorCount > 0 ? options.processorCount : WorkerPool::shared().budget();
    const int walkers = enumerationWorkers(processors);
    const int hashers = hashWorkers(processors);
    const FileContentSource &source
        = options.contentSource ? *options.contentSource : FileContentSource::system();

    qCInfo(lcDuplicateScanner, "Starting duplicate scan in: %s", joined(roots, ", ").c_str());
    qCInfo(lcDuplicateScanner, "Enumeration workers: %ld, hash workers: %ld",
        static_cast<long>(walkers), static_cast<long>(hashers));

    const std::vector<std::string> resolved = resolveExcludedPaths(excludedPaths);
    const PathSet excluded(resolved.begin(), resolved.end());

    // Phase 0: work items. Bind mounts and overlapping roots can show one folder under several
    // paths: the listing and the walks enter each folder once.
    VisitedFolders visited;
    const FolderEntryList items = listWorkItems(roots, excluded, visited);
    if (items.empty()) {
        qCInfo(lcDuplicateScanner, "No scannable children found in roots");
        return {};
    }
    const auto itemCount = static_cast<std::int64_t>(items.size());

    // Phase 1: bounded walks, each walker collecting into its own list.
    SizeAccumulator candidateCounter;
    std::atomic<std::int64_t> completedWalks { 0 };
    qCInfo(lcDuplicateScanner, "Phase 0: scanning %ld top-level children (max %ld concurrent)",
        static_cast<long>(itemCount), static_cast<long>(walkers));
    send(progress, { "Indexing files", {}, 0, 0, 0.0 });

    // As many walkers as the budget allows even for fewer items: they share the items' folders.
    const int walkerCount = walkers;
    std::vector<std::deque<FileRecord>> walks(
        static_cast<std::size_t>(ParallelWalk::walkerCount(walkerCount)));
    FolderEntryList::Reader nextItem(items);
    LogLimiter walkLines;
    LogLimiter failedOpens;
    WalkIssues unreadable;
    const WalkContext walkContext { excluded, token, candidateCounter, completedWalks, itemCount,
        progress, &walkLines, &failedOpens, &visited, &unreadable };
    // Each walker takes the next work item; once they have run out, a walk hands its sub-folders
    // to idle walkers, so one big folder never holds the phase back.
    const ParallelWalk::NextStart nextStart
        = [&](std::string &start) { return !token.isCancelled() && nextItem.next(start); };
    const ParallelWalk::WalkOne walkOne = [&](const std::string &start,
                                              const DirectoryWalk::Options &walkOptions, int index,
                                              bool isListed) {
        indexTree(start, walkContext, walks[static_cast<std::size_t>(index)], &walkOptions);
        if (token.isCancelled())
            return false;
        if (!isListed)
            return true;
        const std::int64_t completed = completedWalks.fetch_add(1) + 1;
        send(progress,
            { "Indexing files (" + std::to_string(completed) + "/" + std::to_string(itemCount)
                    + ")",
                {}, candidateCounter.value(), 0,
                static_cast<double>(completed) / static_cast<double>(itemCount) * IndexingShare });
        return true;
    };
    ParallelWalk::runMany(walkerCount, DirectoryWalk::StatFiles::Yes, &visited, nextStart, walkOne);
    walkLines.logSummary(lcDuplicateScanner, "work items scanned");
    failedOpens.logSummary(lcDuplicateScanner, "folders that could not be opened");
    if (issues)
        *issues = unreadable.take();
    if (token.isCancelled())
        return {};

    long sizeGroups = 0;
    long hardLinks = 0;
    std::vector<FileRecord *> candidates = groupBySize(walks, sizeGroups, hardLinks);
    const auto candidateCount = static_cast<std::int64_t>(candidates.size());
    qCInfo(lcDuplicateScanner, "Phase 1 done: %ld files, %ld size groups, %ld hardlinks eliminated",
        static_cast<long>(candidateCounter.value()), sizeGroups, hardLinks);
    qCInfo(lcDuplicateScanner, "Phase 2 starting: %ld total candidates to process",
        static_cast<long>(candidateCount));

    // Phase 2: sampled hashes.
    send(progress, { "Comparing files", {}, 0, 0, 0.4 });
    std::vector<FileRecord *> partialList;
    std::vector<FileRecord *> smallList;
    for (FileRecord *record : candidates)
        (record->size >= PartialHashMinimum ? partialList : smallList).push_back(record);
    std::vector<FileRecord *>().swap(candidates);
    qCInfo(lcDuplicateScanner,
        "Phase 2 splitting: %ld small files (< %lldMB), %ld large files to partial hash",
        static_cast<long>(smallList.size()),
        static_cast<long long>(PartialHashMinimum / MinimumCandidateSize),
        static_cast<long>(partialList.size()));
    // Inode order keeps the sample reads close together on disk.
    std::sort(partialList.begin(), partialList.end(), [](FileRecord *a, FileRecord *b) {
        return std::tie(a->device, a->inode) < std::tie(b->device, b->inode);
    });
    std::vector<HashedFile> sampled = runPartialHashPhase(partialList,
        { token, std::max<std::int64_t>(candidateCount, 1), progress, cache, source, hashers });
    std::vector<FileRecord *>().swap(partialList);
    if (token.isCancelled())
        return {};

    std::vector<FileRecord *> verifyList;
    long partialGroups = 0;
    forEachSharedDigest(sampled, [&](auto begin, auto end) {
        ++partialGroups;
        for (auto it = begin; it != end; ++it)
            verifyList.push_back(it->record);
    });
    verifyList.insert(verifyList.end(), smallList.begin(), smallList.end());
    std::vector<HashedFile>().swap(sampled);
    qCInfo(lcDuplicateScanner,
        "Phase 2 done: %ld candidates, %ld partial groups (duplicates), %ld small files → %ld "
        "total to verify in Phase 3",
        static_cast<long>(candidateCount), partialGroups, static_cast<long>(smallList.size()),
        static_cast<long>(verifyList.size()));

    // Phase 3: full hashes, largest files first so no long file starts last.
    send(progress, { "Verifying duplicates", {}, 0, 0, 0.7 });
    std::stable_sort(verifyList.begin(), verifyList.end(),
        [](FileRecord *a, FileRecord *b) { return a->size > b->size; });
    std::vector<HashedFile> verified = runFullHashPhase(verifyList,
        { token, std::max<std::int64_t>(static_cast<std::int64_t>(verifyList.size()), 1), progress,
            cache, source, hashers });
    std::vector<FileRecord *>().swap(verifyList);
    if (token.isCancelled())
        return {};

    std::vector<Group> groups;
    const auto verifiedCount = static_cast<long>(verified.size());
    forEachSharedDigest(verified, [&](auto begin, auto end) {
        Group group { hexString(begin->digest), begin->record->size, {} };
        group.files.reserve(static_cast<std::size_t>(end - begin));
        for (auto it = begin; it != end; ++it)
            group.files.push_back(reported(*it->record));
        std::sort(group.files.begin(), group.files.end(),
            [](const FileRecord &a, const FileRecord &b) { return a.path < b.path; });
        putKeptCopyFirst(group.files);
        groups.push_back(std::move(group));
    });
    std::sort(groups.begin(), groups.end(), [](const Group &a, const Group &b) {
        if (a.wastedSize() != b.wastedSize())
            return a.wastedSize() > b.wastedSize();
        return a.files.front().path < b.files.front().path;
    });

    qCInfo(lcDuplicateScanner,
        "Duplicate scan complete: %ld duplicate groups found, %ld files verified",
        static_cast<long>(groups.size()), verifiedCount);
    return groups;
}

} // namespace DuplicateScanner
