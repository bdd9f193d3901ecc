#include "analysis/DuplicateCandidateWalk.h"

#include "concurrency/CancellationToken.h"
#include "engines/WalkRules.h"
#include "model/SizeAccumulator.h"
#include "model/VisitedFolders.h"
#include "model/WalkIssue.h"
#include "platform/LogLimiter.h"
#include "platform/Logging.h"
#include "platform/PathComponents.h"
#include "platform/VirtualFileSystems.h"

#include <fts.h>

#include <cerrno>

namespace {

constexpr std::int64_t ProgressInterval = 50'000;
constexpr double IndexingShare = 0.4;
constexpr std::string_view DataVolumePrefix = "/System/Volumes/Data/";

// Walked paths lose the data-volume prefix before any exclusion test; almost none carry it, so
// the common case costs one comparison and no copy.
const std::string &withoutDataVolumePrefix(std::string &path)
{
    if (std::string_view(path).starts_with(DataVolumePrefix))
        path = stripDataVolumePrefix(path);
    return path;
}

} // namespace

namespace DuplicateScanner {

std::size_t indexTree(
    const std::string &root, const WalkContext &context, std::deque<FileRecord> &out)
{
    std::string rootCopy = root;
    char *paths[] = { rootCopy.data(), nullptr };
    FTS *fts = ::fts_open(paths, FTS_PHYSICAL | FTS_NOCHDIR, nullptr);
    if (!fts) {
        if (!context.failedOpens || context.failedOpens->admit())
            qCCritical(lcDuplicateScanner, "fts_open failed for: %s", root.c_str());
        if (context.issues)
            context.issues->record(root, errno);
        return 0;
    }
    const std::string rootName = PathComponents::last(root);
    const bool hasExclusions = !context.excluded.empty();
    long long visited = 0;
    long long skippedBySize = 0;
    long long skippedByExtension = 0;
    std::size_t found = 0;
    std::string path; // reused for every walked path, so the walk allocates only per candidate
    bool cancelled = false;

    while (FTSENT *entry = ::fts_read(fts)) {
        if (context.token.isCancelled()) {
            cancelled = true;
            break;
        }
        if (entry->fts_info == FTS_F) {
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
                qCInfo(lcDuplicateScanner, "Still scanning %s: %lld files visited, %ld candidates",
                    root.c_str(), visited, static_cast<long>(found));
            }
            const std::string_view name(entry->fts_name, entry->fts_namelen);
            if (WalkRules::hasSkippedExtension(name)) {
                ++skippedByExtension;
                continue;
            }
            if (entry->fts_statp->st_size < MinimumCandidateSize) {
                ++skippedBySize;
                continue;
            }
            path.assign(entry->fts_path, entry->fts_pathlen);
            withoutDataVolumePrefix(path);
            if (hasExclusions && isPathExcluded(path, context.excluded))
                continue;
            FileRecord &record = out.emplace_back();
            const FileIdentity identity = FileIdentity::fromStat(*entry->fts_statp);
            record.path = path;
            // Only a walk's own start keeps a name of its own: the whole path it was given.
            // Every other name is the path's last component and is filled in when reported.
            if (entry->fts_level == FTS_ROOTLEVEL)
                record.name = root;
            record.size = identity.size;
            record.inode = identity.inode;
            record.device = identity.device;
            record.mtimeSeconds = identity.mtimeSeconds;
            record.mtimeNanoseconds = identity.mtimeNanoseconds;
            record.ctimeSeconds = identity.ctimeSeconds;
            record.ctimeNanoseconds = identity.ctimeNanoseconds;
            ++found;
        } else if (entry->fts_info == FTS_D) {
            if (VirtualFileSystems::shouldSkip(entry)) {
                ::fts_set(fts, entry, FTS_SKIP);
                continue;
            }
            if (hasExclusions) {
                path.assign(entry->fts_path, entry->fts_pathlen);
                if (isPathExcluded(withoutDataVolumePrefix(path), context.excluded)) {
                    ::fts_set(fts, entry, FTS_SKIP);
                    continue;
                }
            }
            const std::string_view name(entry->fts_name, entry->fts_namelen);
            if (!WalkRules::entersDirectory(name, entry->fts_level == FTS_ROOTLEVEL)
                || (context.visited
                    && !context.visited->claim(entry->fts_statp->st_dev, entry->fts_statp->st_ino)))
                ::fts_set(fts, entry, FTS_SKIP);
        } else if (entry->fts_info == FTS_DNR || entry->fts_info == FTS_ERR) {
            if (context.issues) {
                path.assign(entry->fts_path, entry->fts_pathlen);
                context.issues->record(withoutDataVolumePrefix(path), entry->fts_errno);
            }
        }
        // Everything else is passed over: directories after their contents, links (never
        // followed), stat failures and cycles.
    }

    if (!cancelled) {
        context.candidateCounter.add(static_cast<std::int64_t>(found));
        if (!context.walkLines || context.walkLines->admit())
            qCInfo(lcDuplicateScanner,
                "Scanned %s: %ld candidates, %lld skipped by size, %lld skipped by extension "
                "(%lld visited)",
                root.c_str(), static_cast<long>(found), skippedBySize, skippedByExtension, visited);
    }
    ::fts_close(fts);
    return found;
}

} // namespace DuplicateScanner
