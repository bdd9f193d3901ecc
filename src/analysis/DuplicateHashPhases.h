#pragma once

#include "analysis/ContentHasher.h"
#include "analysis/DuplicateScanner.h"
#include "model/FileRecord.h"

#include <cstdint>
#include <vector>

class CancellationToken;
class DuplicateHashCache;

// The two hashing phases of the duplicate scan: the sampled hash of every candidate, then the
// full hash of those whose samples matched. Each phase hashes on the calling thread and up to
// `workers` - 1 threads of the shared WorkerPool, asks the cache first and stores what it
// computes. A file that yields no hash (vanished, changed, unreadable) is left out; a stop request
// ends the phase at the next file or chunk.
namespace DuplicateScanner {

struct HashedFile
{
    FileRecord *record; // not owned; points into the scan's candidate lists
    Sha256Digest digest;
};

struct HashPhaseContext
{
    const CancellationToken &token;
    std::int64_t total = 1; // the phase's count in progress texts and fractions
    const ProgressCallback &progress;
    DuplicateHashCache *cache = nullptr; // not owned; may be null
    const FileContentSource &source;
    int workers = 1;
};

// The results come in no particular order.
std::vector<HashedFile> runPartialHashPhase(
    const std::vector<FileRecord *> &files, const HashPhaseContext &context);
std::vector<HashedFile> runFullHashPhase(
    const std::vector<FileRecord *> &files, const HashPhaseContext &context);

} // namespace DuplicateScanner
