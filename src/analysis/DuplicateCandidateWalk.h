#pragma once

#include "analysis/DuplicateScanner.h"
#include "model/FileRecord.h"
#include "model/ScanPaths.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

class CancellationToken;
class LogLimiter;
class SizeAccumulator;

// The candidate walk of the duplicate scan: the listing that turns the first two levels of the
// roots into work items, and the physical fts walk of one work item that records every regular
// file of at least 1 MiB. Both drop hidden entries, tool and build folders, node_modules and
// bundles. Called from the scan's walker threads; nothing here keeps state between calls.
namespace DuplicateScanner {

constexpr std::int64_t MinimumCandidateSize = 1024 * 1024;

// One entry of a directory listing. `isDir` comes from the entry type alone: links and entries of
// unknown type are not directories.
struct DirEntry
{
    std::string path;
    bool isDir = false;
};

// The shared state one walk reads and adds to.
struct WalkContext
{
    const PathSet &excluded; // already resolved for isPathExcluded
    const CancellationToken &token;
    SizeAccumulator &candidateCounter; // each finished walk adds its record count
    const std::atomic<std::int64_t> &completedWalks; // read for progress texts
    std::int64_t totalWalks = 1;
    const ProgressCallback &progress;
    // Not owned; shared by the scan's walks so a million work items do not log a million lines.
    // Null: every walk logs.
    LogLimiter *walkLines = nullptr;
    LogLimiter *failedOpens = nullptr;
};

bool isSkippedDirectoryName(std::string_view name);
bool isSkippedExtension(std::string_view fileName);
bool hasBundleSuffix(std::string_view name);
// The directory's admitted entries in readdir order; empty when it cannot be opened.
std::vector<DirEntry> listChildren(const std::string &path, const PathSet &excluded);
// The same entries handed over one by one, as they are read, so a huge folder is never held as a
// list.
void forEachChild(const std::string &path, const PathSet &excluded,
    const std::function<void(std::string &&child, bool isDir)> &onChild);
// Walks `root` (a directory or a file) and appends its candidates to `out` in visiting order.
// Returns how many it appended. A cancelled walk stops at the next entry and adds nothing to the
// candidate counter.
std::size_t indexTree(
    const std::string &root, const WalkContext &context, std::deque<FileRecord> &out);

} // namespace DuplicateScanner
