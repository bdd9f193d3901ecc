#include "analysis/DuplicateCandidateWalk.h"

#include "concurrency/CancellationToken.h"
#include "engines/Remover.h"
#include "engines/WalkRules.h"
#include "model/DirectoryWalk.h"
#include "model/SizeAccumulator.h"
#include "model/VisitedFolders.h"
#include "model/WalkIssue.h"
#include "platform/LogLimiter.h"
#include "platform/Logging.h"
#include "platform/PathComponents.h"

namespace {

constexpr std::int64_t ProgressInterval = 50'000;
constexpr double IndexingShare = 0.4;

} // namespace

namespace DuplicateScanner {

std::size_t indexTree(const std::string &root, const WalkContext &context,
    std::deque<FileRecord> &out, const DirectoryWalk::Options *walkOptions)
{
    const std::string rootName = PathComponents::last(root);
    const bool hasExclusions = !context.excluded.empty();
    long long visited = 0;
    long long skippedBySize = 0;
    long long skippedByExtension = 0;
    std::size_t found = 0;

    DirectoryWalk::Options options = walkOptions ? *walkOptions : DirectoryWalk::Options {};
    options.visited = context.visited;
    const bool finished = DirectoryWalk::walk(
        root, options, [&](const DirectoryWalk::Entry &entry) {
            if (context.token.isCancelled())
                return DirectoryWalk::Step::Stop;
            if (entry.kind == DirectoryWalk::Kind::File) {
                ++visited;
                if (visited % ProgressInterval == 0) {
                    const std::int64_t completed = context.completedWalks.load();
                    const std::int64_t candidates = context.candidateCounter.value();
                    if (context.progress) {
                        context.progress({ "Indexing " + rootName + " (" + std::to_string(completed)
                                + "/" + std::to_string(context.totalWalks) + ")",
                            root, candidates + static_cast<std::int64_t>(found), 0,
                            static_cast<double>(completed) / static_cast<double>(context.totalWalks)
                                * IndexingShare });
                    }
                    qCInfo(lcDuplicateScanner,
                        "Still scanning %s: %lld files visited, %ld candidates", root.c_str(),
                        visited, static_cast<long>(found));
                }
                if (WalkRules::hasSkippedExtension(entry.name)) {
                    ++skippedByExtension;
                    return DirectoryWalk::Step::Enter;
                }
                if (entry.info->st_size < MinimumCandidateSize) {
                    ++skippedBySize;
                    return DirectoryWalk::Step::Enter;
                }
                if (hasExclusions && isPathExcluded(entry.path, context.excluded))
                    return DirectoryWalk::Step::Enter;
                // A file a cleaning was removing when it ended: the next one gives it its name
                // back.
                if (Remover::isSetAsideName(entry.name))
                    return DirectoryWalk::Step::Enter;
                FileRecord &record = out.emplace_back();
                const FileIdentity identity = FileIdentity::fromStat(*entry.info);
                // The name, the path's last component even for a walk's own start (a group's
                // title is a file's name, not where it lies), is filled in when reported.
                record.path = entry.path;
                record.size = identity.size;
                record.inode = identity.inode;
                record.device = identity.device;
                record.mtimeSeconds = identity.mtimeSeconds;
                record.mtimeNanoseconds = identity.mtimeNanoseconds;
                record.ctimeSeconds = identity.ctimeSeconds;
                record.ctimeNanoseconds = identity.ctimeNanoseconds;
                record.footprint = FileFootprint::fromStat(*entry.info);
                ++found;
            } else if (entry.kind == DirectoryWalk::Kind::Directory) {
                if (hasExclusions && isPathExcluded(entry.path, context.excluded))
                    return DirectoryWalk::Step::Skip;
                if (!WalkRules::entersDirectory(entry.name, entry.depth == 0))
                    return DirectoryWalk::Step::Skip;
            } else if (entry.kind == DirectoryWalk::Kind::Unreadable) {
                // At any depth: a folder left out is files missing from the comparison.
                if (!context.failedOpens || context.failedOpens->admit())
                    qCCritical(lcDuplicateScanner, "Cannot open: %s (errno=%d)", entry.path.c_str(),
                        entry.error);
                if (context.issues)
                    context.issues->record(entry.path, entry.error);
            }
            // Everything else is passed over: folders after their contents, links (never
            // followed), special files and stat failures.
            return DirectoryWalk::Step::Enter;
        });

    if (finished) {
        context.candidateCounter.add(static_cast<std::int64_t>(found));
        if (!context.walkLines || context.walkLines->admit())
            qCInfo(lcDuplicateScanner,
                "Scanned %s: %ld candidates, %lld skipped by size, %lld skipped by extension "
                "(%lld visited)",
                root.c_str(), static_cast<long>(found), skippedBySize, skippedByExtension, visited);
    }
    return found;
}

} // namespace DuplicateScanner
