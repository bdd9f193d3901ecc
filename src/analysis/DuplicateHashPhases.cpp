#include "analysis/DuplicateHashPhases.h"

#include "analysis/DuplicateHashCache.h"
#include "analysis/WorkerThreads.h"
#include "model/CancellationToken.h"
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

std::vector<HashedFile> runPhase(const PhaseRules &rules,
    const std::vector<const FileRecord *> &files, const HashPhaseContext &context)
{
    if (files.empty())
        return {};
    const auto listLength = static_cast<std::int64_t>(files.size());
    const int workers = static_cast<int>(std::clamp<std::int64_t>(context.workers, 1, listLength));
    std::atomic<std::size_t> next { 0 };
    std::atomic<std::int64_t> processed { 0 };
    std::vector<std::vector<HashedFile>> perWorker(static_cast<std::size_t>(workers));
    static const std::string noPath;

    runOnWorkerThreads(workers, [&](int index) {
        ContentHasher hasher(context.source, context.token);
        std::vector<HashedFile> &results = perWorker[static_cast<std::size_t>(index)];
        while (!context.token.isCancelled()) {
            const std::size_t item = next.fetch_add(1);
            if (item >= files.size())
                return;
            const FileRecord &record = *files[item];
            const auto key = DuplicateHashCache::LookupKey::of(record);
            std::optional<Sha256Digest> digest;
            if (context.cache)
                digest = context.cache->lookup(key, rules.kind);
            if (!digest) {
                digest = rules.kind == Kind::Partial ? hasher.partialHash(record)
                                                     : hasher.fullHash(record);
                if (digest && context.cache)
                    context.cache->store(key, rules.kind, *digest);
            }
            if (digest)
                results.push_back({ &record, *digest });
            const std::int64_t done = processed.fetch_add(1) + 1;
            report(rules, context, listLength, done, digest ? record.path : noPath,
                next.load() >= files.size());
        }
    });

    std::vector<HashedFile> results;
    std::size_t count = 0;
    for (const auto &part : perWorker)
        count += part.size();
    results.reserve(count);
    for (auto &part : perWorker)
        results.insert(results.end(), part.begin(), part.end());
    return results;
}

} // namespace

namespace DuplicateScanner {

std::vector<HashedFile> runPartialHashPhase(
    const std::vector<const FileRecord *> &files, const HashPhaseContext &context)
{
    return runPhase({ Kind::Partial, "Comparing files", 10, 0.4, true }, files, context);
}

std::vector<HashedFile> runFullHashPhase(
    const std::vector<const FileRecord *> &files, const HashPhaseContext &context)
{
    return runPhase({ Kind::Full, "Verifying duplicates", 5, 0.7, false }, files, context);
}

} // namespace DuplicateScanner
