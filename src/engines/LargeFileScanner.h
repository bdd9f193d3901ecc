#pragma once

#include "concurrency/CancellationToken.h"
#include "model/FileFootprint.h"
#include "model/FileIdentity.h"
#include "model/WalkIssue.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

class LargeFileItem;

// One file at or above the minimum size, as plain values for any thread.
struct LargeFileFind
{
    std::string name; // the file's own name; the whole path for a top-level entry of a root
    std::string path;
    std::int64_t size = 0; // logical length
    std::int64_t lastModified = 0; // seconds since 1970
    FileIdentity identity; // what the walk saw, checked again before a deletion
    FileFootprint footprint; // what deleting it can give back
};

// Finds every regular file at or above a minimum size under the scan roots, skipping system, tool
// and cache folders, bundles and file kinds not worth deleting by hand (WalkRules). The roots'
// top-level entries are walked in parallel, each by one physical walk, on the calling thread and
// threads of the shared WorkerPool (a bounded window); no folder is entered twice, whatever bind
// mounts show it again. scanLargeFiles() blocks until every walk has ended: no callback runs after
// it returns. Cancelling the token starts no further walk and stops running walks at their next
// entry; each started walk still sends its final progress event. Nothing throws.
namespace LargeFileScanner {

struct ScanProgress
{
    std::string currentPath; // the file just found, a directory entered, or the entry finished
    std::int64_t foundCount = 0;
    double fraction = 0; // top-level entries finished / all top-level entries
};

// Both are called from the walking threads, several at once.
using FindCallback = std::function<void(const LargeFileFind &)>;
using ProgressCallback = std::function<void(const ScanProgress &)>;

// `excluded`: the user's exclusions (resolved here once). `maxConcurrentWalks` 0: the pool's
// budget. Returns the folders the walks could not read.
std::vector<WalkIssue> scanLargeFiles(std::int64_t minSize, const std::vector<std::string> &roots,
    const std::set<std::string> &excluded, const CancellationToken &token,
    const FindCallback &onItem, const ProgressCallback &onProgress, int maxConcurrentWalks = 0);

// The record the view model lists; GUI thread only.
std::shared_ptr<LargeFileItem> makeItem(const LargeFileFind &find);

int defaultMaxConcurrentWalks();

} // namespace LargeFileScanner
