#pragma once

#include "concurrency/CancellationToken.h"
#include "engines/DeletionRules.h"
#include "model/FileIdentity.h"
#include "model/WalkIssue.h"

#include <QLoggingCategory>

#include <atomic>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

class MountGate;

// The pieces the node_modules and project-folder scans share: their opening log lines, the
// unreadable directories and the measuring of one found folder. Every function is safe on any
// thread; logging goes to the category the scan names.
namespace FolderScanSupport {

// "<startText> <roots joined by ", ">", then the exclusion summary line.
void logScanStart(const QLoggingCategory &category, const char *startText,
    const std::vector<std::string> &roots, const std::set<std::string> &excluded);

// Counts the unreadable entries of one root's walk, logs the first five one by one and keeps
// them all (up to its limit) in `issues` for the screens. Safe on any number of walking threads.
class AccessErrors
{
public:
    AccessErrors(const QLoggingCategory &category, WalkIssues &issues)
        : m_category(category)
        , m_issues(issues)
    {
    }
    // ETIMEDOUT (a mount point that did not answer, left out) is logged every time, apart from
    // the denials: one line per such folder.
    void record(const char *path, int error);
    // The per-root total line, when there was at least one error.
    void logTotal(const std::string &root) const;

private:
    const QLoggingCategory &m_category;
    WalkIssues &m_issues; // not owned; the scan's, outlives the walk
    std::atomic<long> m_count { 0 };
};

struct FolderMeasurement
{
    std::int64_t size = 0;
    std::optional<std::int64_t> lastModified;
    std::optional<EntryIdentity> identity {};
};

// Allocated bytes of the folder's tree, its own modification time and identity (device, inode)
// for the deletion to check; nothing when it measures below 1 byte (empty, unreadable, gone, or
// stopped by the token before counting anything). A mount point below it that `mounts` (may be
// null) says does not answer is left out.
std::optional<FolderMeasurement> measureFolder(
    const std::string &path, const CancellationToken &token, const MountGate *mounts = nullptr);

// True when the rules allow the folder; otherwise false with one log line saying which rule keeps
// it (for a repository that cannot be read, one line per repository and scan).
bool isOfferable(const std::string &folder, const DeletionRules::Verdict &verdict,
    const QLoggingCategory &category);

inline const char *boolText(bool value)
{
    return value ? "true" : "false";
}

} // namespace FolderScanSupport
