#pragma once

#include "analysis/DuplicateScanner.h"
#include "model/FileRecord.h"
#include "model/ScanPaths.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

class CancellationToken;
class LogLimiter;
class SizeAccumulator;
class VisitedFolders;
class WalkIssues;

// The candidate walk of the duplicate scan: the physical fts walk of one work item that records
// every regular file of at least 1 MiB, under the rules it shares with the large-file walk
// (WalkRules: hidden entries, tool and build folders, node_modules, bundles, skipped extensions).
// Called from the scan's walker threads, several at once; what they share is in the WalkContext.
namespace DuplicateScanner {

constexpr std::int64_t MinimumCandidateSize = 1024 * 1024;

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
    VisitedFolders *visited = nullptr; // folders entered by any walk of the scan; null: no check
    WalkIssues *issues = nullptr; // unreadable folders; null: not kept
};

// Walks `root` (a directory or a file) and appends its candidates to `out` in visiting order.
// Returns how many it appended. A cancelled walk stops at the next entry and adds nothing to the
// candidate counter.
std::size_t indexTree(
    const std::string &root, const WalkContext &context, std::deque<FileRecord> &out);

} // namespace DuplicateScanner
