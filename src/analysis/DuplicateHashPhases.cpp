#include "analysis/DuplicateHashPhases.h"

#include "analysis/DuplicateHashCache.h"
#include "concurrency/CancellationToken.h"
#include "concurrency/WorkerPool.h"
#include "platform/Logging.h"

#include <algorithm>
#include <atomic>

namespace {

using DuplicateScanner::HashedFile;
using DuplicateScanner::HashPhaseContext;
using Kind = DuplicateHashCache::HashKind;

struct PhaseRules
{
    Kind kind;
    const char *label; // progress text
    std::int64_t every; // progress on the first file and on every n-th
    double start; // overall fraction where the phase begins
    bool endIsListLength; // the last event falls on the list's length, else on the total
};

constexpr double PhaseShare = 0.3;

void report(const PhaseRules &rules, const HashPhaseContext &context, std::int64_t listLength,
    std::int64_t processed, const std::string &path, bool draining)
{
    const std::int64_t end = rules.endIsListLength ? listLength : context.total;
    const bool atEnd = draining && processed == end;
    if (processed != 1 && processed % rules.every != 0 && !atEnd)
        return;
    if (context.progress) {
        context.progress({ std::string(rules.label) + " (" + std::to_string(processed) + "/"
                + std::to_string(context.total) + ")",
            path, processed, 0,
            rules.start
                + PhaseShare * static_cast<double>(processed)
                    / static_cast<double>(context.total) });
    }
    if (draining && (processed % 50 == 0 || processed == end)) {
        if (rules.kind == Kind::Partial)
            qCInfo(lcDuplicateScanner, "Phase 2 progress: partial hashing %ld/%ld large files",
                static_cast<long>(processed), static_cast<long>(listLength));
        else
            qCInfo(lcDuplicateScanner, "Phase 3 progress: full hashing %ld/%ld files",
                static_cast<long>(processed), static_cast<long>(context.total));
    }
}

std::vector<HashedFile> runPhase(const PhaseRules &rules, const std::vector<FileRecord *> &files,
    const HashPhaseContext &context)
{
    const auto listLength = static_cast<std::int64_t>(files.size());
    std::int64_t processed = 0;
    std::vector<HashedFile> results;
    static const std::string noPath;

    // Cache hits first, on this thread: a rescan of unchanged files starts no worker at all.
    std::vector<FileRecord *> misses;
    if (context.cache) {
        for (std::size_t i = 0; i < files.size(); ++i) {
            if (context.token.isCancelled())
                return results;
            FileRecord &record = *files[i];
            const auto digest
                = context.cache->lookup(DuplicateHashCache::LookupKey::of(record), rules.kind);
            if (!digest) {
                misses.push_back(&record);
                continue;
            }
            results.push_back({ &record, *digest });
            report(rules, context, listLength, ++processed, record.path,
                misses.empty() && i + 1 == files.size());
        }
    } else {
        misses = files;
    }
    if (misses.empty())
        return results;

    const int workers = static_cast<int>(
        std::clamp<std::int64_t>(context.workers, 1, static_cast<std::int64_t>(misses.size())));
    std::atomic<std::size_t> next { 0 };
    std::atomic<std::int64_t> finished { processed };
    std::vector<std::vector<HashedFile>> perWorker(static_cast<std::size_t>(workers));
    WorkerPool::shared().runParallel(workers, [&](int index) {
        ContentHasher hasher(context.source, context.token);
        std::vector<HashedFile> &hashed = perWorker[static_cast<std::size_t>(index)];
        while (!context.token.isCancelled()) {
            const std::size_t item = next.fetch_add(1);
            if (item >= misses.size())
                return;
            FileRecord &record = *misses[item];
            const auto digest = rules.kind == Kind::Partial ? hasher.partialHash(record)
                                                            : hasher.fullHash(record);
            if (digest) {
                if (context.cache)
                    context.cache->store(
                        DuplicateHashCache::LookupKey::of(record), rules.kind, *digest);
                hashed.push_back({ &record, *digest });
            }
            report(rules, context, listLength, finished.fetch_add(1) + 1,
                digest ? record.path : noPath, next.load() >= misses.size());
        }
    });

    for (auto &part : perWorker)
        results.insert(results.end(), part.begin(), part.end());
    return results;
}

} // namespace

namespace DuplicateScanner {

std::vector<HashedFile> runPartialHashPhase(
    const std::vector<FileRecord *> &files, const HashPhaseContext &context)
{
    return runPhase({ Kind::Partial, "Comparing files", 10, 0.4, true }, files, context);
}

std::vector<HashedFile> runFullHashPhase(
    const std::vector<FileRecord *> &files, const HashPhaseContext &context)
{
    return runPhase({ Kind::Full, "Verifying duplicates", 5, 0.7, false }, files, context);
}

} // namespace DuplicateScanner
