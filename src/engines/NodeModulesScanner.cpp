/*
 * Walks each scan root in turn with SplitWalk and pushes every offerable node_modules folder it
 * meets onto a WorkQueue. The queue's workers measure each folder and report it through onItem
 * while the walk goes on. walkRoot's visitor decides for each directory whether to skip it or
 * enter it. The queue lives in an inner block, so finish() and its destruction come before the
 * summary log and before the collected walk issues are returned. A yarn unplugged package is named
 * and dated after the project that holds its .yarn folder.
 */
#include "engines/NodeModulesScanner.h"

#include "concurrency/WorkQueue.h"
#include "engines/FolderScanSupport.h"
#include "engines/SplitWalk.h"
#include "engines/WalkExclusions.h"
#include "model/MountGate.h"
#include "model/NodeModulesItem.h"
#include "model/Record.h"
#include "model/ScanPaths.h"
#include "platform/ByteCountFormatter.h"
#include "platform/LogLimiter.h"
#include "platform/Logging.h"
#include "platform/PathComponents.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <optional>

namespace {

constexpr std::string_view FolderName = "node_modules";

// yarn keeps the packages that must exist as files at <project>/.yarn/unplugged/<key>/node_modules,
// named by a key of yarn's own; the project is the folder holding `.yarn`.
std::optional<std::string> yarnUnpluggedProject(const std::string &keyFolder)
{
    // keyFolder is the folder holding node_modules. For "/w/app/.yarn/unplugged/k" this gives
    // unplugged "/w/app/.yarn/unplugged" and yarn "/w/app/.yarn", and the result is "/w/app".
    const std::string unplugged = PathComponents::parent(keyFolder);
    const std::string yarn = PathComponents::parent(unplugged);
    // Both names must match. An ordinary project's folder fails here, so its find keeps its own
    // name and date.
    if (PathComponents::last(unplugged) != "unplugged" || PathComponents::last(yarn) != ".yarn")
        return std::nullopt;
    return PathComponents::parent(yarn);
}

// The newest modification time of a folder's own entries, none when it cannot be listed. yarn dates
// what it unpacks 1984 (fixed times keep its installs reproducible), so an unplugged package says
// nothing of when its project was last used; the project's own files do.
std::optional<std::int64_t> newestEntryTime(const std::string &folder)
{
    // An unreadable project gives nullopt, which at the caller replaces the measured time with
    // none.
    DIR *dir = ::opendir(folder.c_str());
    if (!dir)
        return std::nullopt;
    // Stays empty when the folder has no entries besides "." and "..", so an empty folder also
    // gives none.
    std::optional<std::int64_t> newest;
    while (const dirent *entry = ::readdir(dir)) {
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0)
            continue;
        struct stat info
        {
        };
        // Stats relative to the open directory without following links, so a link's own time
        // counts and not its target's. Entries that fail to stat are ignored. value_or makes the
        // first successful entry compare with itself.
        if (::fstatat(::dirfd(dir), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0)
            newest = std::max(newest.value_or(info.st_mtim.tv_sec),
                static_cast<std::int64_t>(info.st_mtim.tv_sec));
    }
    ::closedir(dir);
    return newest;
}

// Walks one root to its end (or the token), queueing every node_modules folder it meets.
void walkRoot(const std::string &root, WalkExclusions &exclusions, const DeletionRules &rules,
    const CancellationToken &token, WorkQueue<std::string> &queue,
    const NodeModulesScanner::ProgressCallback &onProgress, int walkThreads, WalkIssues &issues,
    const MountGate &mounts)
{
    exclusions.beginRoot(root);
    const std::set<std::string> &skipNames = NodeModulesScanner::skipNames();
    FolderScanSupport::AccessErrors errors(lcNodeModulesScanner(), issues);
    // Atomic because visit runs on several walking threads at once. The increment and the progress
    // call are separate steps, which is why counts may arrive out of order.
    std::atomic<long> found { 0 };
    // The order of the checks matters. A tool cache is rejected before a node_modules inside it
    // could be offered. The found-folder test must precede the skip-name test, since skipNames()
    // also lists node_modules and would otherwise skip every find silently.
    const auto visit = [&](const DirectoryWalk::Entry &entry, bool isRoot) {
        if (!exclusions.isEmpty() && exclusions.isExcluded(entry.path)) {
            qCInfo(lcNodeModulesScanner, "Skipping excluded path: %s", entry.path.c_str());
            return SplitWalk::Step::Skip;
        }
        // Another tool's cache holds node_modules of its own, which only that tool may change.
        if (entry.info && rules.isToolCache(*entry.info)) {
            qCInfo(lcNodeModulesScanner, "Not entering another tool's cache: %s",
                printablePath(entry.path).c_str());
            return SplitWalk::Step::Skip;
        }
        // !isRoot: a root that is itself named node_modules is walked into, not offered.
        if (!isRoot && entry.name == FolderName) {
            // Committed dependencies are the repository's own files: no install brings them back.
            if (!FolderScanSupport::isOfferable(
                    entry.path, rules.checkNodeModules(entry.path), lcNodeModulesScanner()))
                return SplitWalk::Step::Skip;
            // Pre-increment, so the first find of this root reports 1.
            const long count = ++found;
            std::string path = entry.path;
            // Taken before path is moved into the queue.
            const std::string projectPath = PathComponents::parent(path);
            qCDebug(lcNodeModulesScanner, "Found: %s", path.c_str());
            queue.push(std::move(path));
            if (onProgress)
                onProgress(projectPath, count);
            // A found folder is never entered, so any node_modules nested in it is measured as
            // part of it and not reported again.
            return SplitWalk::Step::Skip;
        }
        if (!isRoot && skipNames.count(std::string(entry.name)))
            return SplitWalk::Step::Skip;
        return SplitWalk::Step::Enter;
    };
    // walkThreads is the scan's workerCount. Unreadable folders go to errors and end up in the
    // scan's issues.
    const SplitWalk::Outcome outcome = SplitWalk::run(
        root, walkThreads, token, visit,
        [&errors](const char *path, int error) { errors.record(path, error); }, &mounts);
    // A cancelled walk returns without logging the access-error total.
    if (outcome.cancelled) {
        qCInfo(
            lcNodeModulesScanner, "Directory walk cancelled after finding %ld paths", found.load());
        return;
    }
    errors.logTotal(root);
    qCInfo(lcNodeModulesScanner, "Walk of %s complete: found %ld node_modules dirs", root.c_str(),
        found.load());
}

} // namespace

namespace NodeModulesScanner {

// Built once on first use; C++ makes this static initialisation thread-safe. These names are
// skipped only below a root, so a root bearing one is still walked.
const std::set<std::string> &skipNames()
{
    // clang-format off
    static const std::set<std::string> names = {
        ".Trash", ".cache", ".npm", ".nvm", ".pnpm-store", ".cargo", ".rustup", ".gradle",
        ".docker", ".colima", ".lima", ".git", "Library", "node_modules", ".conda", ".pyenv",
        ".virtualenvs", "miniconda3", "anaconda3", "venv", ".venv", ".android", ".pub-cache",
        ".gem", ".rbenv", ".rvm", ".m2", "Pictures", "Music", "Movies", "Public", "Contacts",
        "Applications",
    };
    // clang-format on
    return names;
}

// Measurement runs on the queue's workers while the roots are walked one after another, each walk
// itself spread over several threads.
std::vector<WalkIssue> scanNodeModules(const std::vector<std::string> &roots,
    const std::set<std::string> &excluded, const DeletionRules &rules,
    const CancellationToken &token, const FindCallback &onItem, const ProgressCallback &onProgress,
    int workerCount)
{
    FolderScanSupport::logScanStart(
        lcNodeModulesScanner(), "Starting node_modules scan in:", roots, excluded);
    WalkIssues issues;
    LogLimiter findLines;
    // One MountGate, built from the roots, serves both the walks and the measurements.
    const MountGate mounts(roots);
    {
        WorkQueue<std::string> queue(
            workerCount,
            [&](std::string &path) {
                // Once stopped, the finds still queued are dropped unmeasured.
                if (token.isCancelled())
                    return;
                // An empty result drops the find without a callback.
                const auto measurement = FolderScanSupport::measureFolder(path, token, &mounts);
                if (!measurement)
                    return;
                NodeModulesFind find;
                find.projectPath = PathComponents::parent(path);
                find.projectName = PathComponents::last(find.projectPath);
                find.size = measurement->size;
                find.lastModified = measurement->lastModified;
                find.identity = measurement->identity;
                find.isGlobalInstall = rules.isGlobalInstall(path);
                // isToolInstall is only tested when the folder is not a global install, so the two
                // flags are never both set.
                find.isToolInstall = !find.isGlobalInstall
                    && rules.isToolInstall(find.projectPath, DeletionRules::Spelling::ByWalk);
                // Named by its key alone, such a row would not tell whose it is.
                if (const auto project = yarnUnpluggedProject(find.projectPath)) {
                    find.projectName = PathComponents::last(*project);
                    find.lastModified = newestEntryTime(*project);
                }
                // findLines admits a limited share of these lines; the rest are counted by
                // logSummary below.
                if (findLines.admit())
                    qCInfo(lcNodeModulesScanner, "  %s: %s at %s", find.projectName.c_str(),
                        qPrintable(formatByteCount(find.size)), find.projectPath.c_str());
                // Moved only after its last read above.
                find.nodeModulesPath = std::move(path);
                // Checked again so that a folder whose measurement finished during cancellation is
                // not delivered.
                if (!token.isCancelled() && onItem)
                    onItem(find);
            },
            WorkQueue<std::string>::ExtraWorkers::WhileOnDisk);
        // One WalkExclusions serves every root; beginRoot is called as each root starts.
        WalkExclusions exclusions(excluded);
        for (const std::string &root : roots) {
            if (token.isCancelled())
                break;
            walkRoot(
                root, exclusions, rules, token, queue, onProgress, workerCount, issues, mounts);
        }
        // Reached once every root's walk has returned, so nothing is pushed after it.
        queue.finish();
    }
    findLines.logSummary(lcNodeModulesScanner, "node_modules folders found");
    qCInfo(lcNodeModulesScanner, "node_modules scan finished (cancelled: %s)",
        FolderScanSupport::boolText(token.isCancelled()));
    return issues.take();
}

std::shared_ptr<NodeModulesItem> makeItem(const NodeModulesFind &find)
{
    auto item = makeRecord<NodeModulesItem>(find.projectName, find.projectPath,
        find.nodeModulesPath, find.size, find.identity, find.isGlobalInstall, find.isToolInstall);
    // Set apart from the constructor because lastModified is optional.
    item->setLastModified(find.lastModified);
    return item;
}

} // namespace NodeModulesScanner
