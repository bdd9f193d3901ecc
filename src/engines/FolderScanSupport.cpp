/*
 * Shared steps of the folder scans: the opening log lines, the per-root count and log of
 * unreadable entries, the measuring of one found folder, and the mapping of a deletion-rule
 * verdict to offered or skipped. AccessErrors keeps every error in the shared WalkIssues but logs
 * only some of them, so its count and its log lines differ from the issues kept.
 */
#include "engines/FolderScanSupport.h"

#include "model/FileSizeCalculator.h"
#include "platform/Logging.h"
#include "platform/LongPath.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

namespace {

// Joins with ", " only between items: {"a","b"} gives "a, b", and an empty list gives "".
std::string joined(const std::vector<std::string> &items)
{
    std::string text;
    for (const std::string &item : items) {
        if (!text.empty())
            text += ", ";
        text += item;
    }
    return text;
}

} // namespace

namespace FolderScanSupport {

void logScanStart(const QLoggingCategory &category, const char *startText,
    const std::vector<std::string> &roots, const std::set<std::string> &excluded)
{
    qCInfo(category, "%s %s", startText, joined(roots).c_str());
    if (excluded.empty()) {
        qCInfo(category, "No excluded paths configured");
        return;
    }
    // The set is copied into a vector for joined, so the excluded paths are listed in the set's
    // sorted order.
    qCInfo(category, "Excluding %ld paths: %s", static_cast<long>(excluded.size()),
        joined({ excluded.begin(), excluded.end() }).c_str());
}

void AccessErrors::record(const char *path, int error)
{
    // Every error, a timeout too, is kept in the issues before deciding what to log.
    m_issues.record(path, error);
    if (error == ETIMEDOUT) {
        qCCritical(m_category, "Not entered, no answer in time: %s", printablePath(path).c_str());
        return;
    }
    // Only denials are counted: the sixth and later ones are counted but not logged, and timeouts
    // never reach the total that logTotal prints.
    if (++m_count <= 5)
        qCCritical(m_category, "Access denied: %s (errno=%d)", path, error);
}

void AccessErrors::logTotal(const std::string &root) const
{
    if (m_count > 0)
        qCCritical(
            m_category, "Total access errors during walk of %s: %ld", root.c_str(), m_count.load());
}

std::optional<FolderMeasurement> measureFolder(
    const std::string &path, const CancellationToken &token, const MountGate *mounts)
{
    // What deleting the folder releases: a file linked from outside it (a package store's hard
    // link) stays, so it counts only with every name inside.
    const std::int64_t size
        = FileSizeCalculator::directorySize(path, token, HardLinkSet::Names::All, mounts);
    // Zero covers an empty, unreadable, vanished or stopped tree.
    if (size < 1)
        return std::nullopt;
    FolderMeasurement measurement { size, std::nullopt, std::nullopt };
    struct stat info
    {
    };
    // When lstat fails, the folder is still offered by its size, with no time or identity.
    if (LongPath::lstat(path, info) == 0) {
        // An empty folder (its own blocks alone) holds nothing worth a row.
        if (size <= FileSizeCalculator::ownAllocatedBytes(info))
            return std::nullopt;
        // Whole seconds only; the nanoseconds are dropped.
        measurement.lastModified = static_cast<std::int64_t>(info.st_mtim.tv_sec);
        measurement.identity = EntryIdentity::fromStat(info);
    }
    return measurement;
}

bool isOfferable(const std::string &folder, const DeletionRules::Verdict &verdict,
    const QLoggingCategory &category)
{
    const std::string shown = printablePath(folder);
    switch (verdict.rule) {
    case DeletionRules::Rule::None:
        return true;
    case DeletionRules::Rule::ProtectedFolder:
        qCInfo(category, "Skipping protected folder: %s", shown.c_str());
        return false;
    case DeletionRules::Rule::GlobalInstall:
        qCInfo(category, "Skipping a tool's global install: %s", shown.c_str());
        return false;
    case DeletionRules::Rule::ToolInstall:
        qCInfo(category, "Skipping an editor's or tool's own install: %s", shown.c_str());
        return false;
    case DeletionRules::Rule::ToolCache:
        qCInfo(category, "Skipping a folder in another tool's cache: %s", shown.c_str());
        return false;
    case DeletionRules::Rule::TrackedByGit:
        qCInfo(category, "Not offered, holds files tracked by git: %s", shown.c_str());
        return false;
    case DeletionRules::Rule::UnreadableRepository:
        // Only the first folder found in that repository logs the problem; later ones refuse
        // silently.
        if (verdict.isFirstReport)
            qCCritical(category,
                "Cannot read the git repository at %s (%s): none of its folders is offered",
                printablePath(verdict.repository).c_str(), verdict.problem.c_str());
        return false;
    }
    // Reached only by a rule value that none of the cases above names, which is refused.
    return false;
}

} // namespace FolderScanSupport
