#pragma once

#include "model/FileRecord.h"
#include "model/ScanPaths.h"
#include "model/WalkIssue.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class CancellationToken;
class DuplicateHashCache;
class FileContentSource;

// Finds the groups of byte-identical files of at least 1 MiB under the scan roots: a parallel
// walk collects candidates, equal sizes (without hard links) are compared by a sampled hash, and
// matching samples by the SHA-256 of the whole content. A blocking call for a worker thread: it
// runs its walks and hashes on the calling thread and the shared WorkerPool, and never touches a
// QObject or waits for the GUI thread. No folder is walked twice, whatever bind mounts show it
// again. A stop request ends it promptly with an empty result.
namespace DuplicateScanner {

// What the scan is doing, for the progress display. Sent from the scan's threads, several at
// once, so events of one phase may arrive slightly out of order; a phase's opening event always
// follows every event of the phase before.
struct ScanProgress
{
    std::string phase;
    std::string currentPath;
    std::int64_t filesScanned = 0;
    std::int64_t duplicateGroupsFound = 0;
    double fraction = 0.0;
};

using ProgressCallback = std::function<void(const ScanProgress &)>;

// Files with the same content: at least two, the copy to keep first (a file with names beyond the
// one listed, else the first path), the others in ascending path order, each with the size,
// modification time, device and inode the scan saw, so a later deletion can check it is the same
// file. `hash` is the content's SHA-256 in lowercase hexadecimal.
struct Group
{
    std::string hash;
    std::int64_t fileSize = 0;
    std::vector<FileRecord> files;

    std::int64_t wastedSize() const
    {
        return fileSize * static_cast<std::int64_t>(files.empty() ? 0 : files.size() - 1);
    }
};

// What the scan takes from outside the process.
struct Options
{
    // Sizes the worker counts; 0 means the pool's budget (the CPUs the process may use).
    int processorCount = 0;
    // How file content is read; null means the file system.
    const FileContentSource *contentSource = nullptr;
};

// The number of tree walks run at once: the processor count clamped to 4 ... 6.
int enumerationWorkers(int processorCount);
// The number of files hashed at once: twice the processor count clamped to 4 ... 8.
int hashWorkers(int processorCount);

// Scans `roots` in order, leaving out `excludedPaths`. With a cache (not owned; it must outlive
// the call) hashes of unchanged files are reused and new ones stored; saving it is the caller's
// (after the groups are shown: a save checks every entry's file). Returns the groups, the most
// wasted space first; empty when there is nothing to scan, no duplicate, or the token was
// cancelled. `issues` (when given) receives the folders the walks could not read, also when the
// scan was cancelled.
std::vector<Group> scan(const std::vector<std::string> &roots, const PathSet &excludedPaths,
    const ProgressCallback &progress, const CancellationToken &token, DuplicateHashCache *cache,
    const Options &options = {}, std::vector<WalkIssue> *issues = nullptr);

} // namespace DuplicateScanner
