#include "engines/CleanerService.h"

#include "engines/DeletionRules.h"
#include "engines/ProjectScanner.h"
#include "model/KeptFolders.h"
#include "model/NodeModulesItem.h"
#include "model/PathConstants.h"
#include "model/ProjectGarbageItem.h"
#include "model/ScanPaths.h"
#include "platform/ByteCountFormatter.h"
#include "platform/Logging.h"
#include "platform/PathComponents.h"

#include <sys/stat.h>

#include <algorithm>
#include <optional>
#include <string_view>
#include <utility>

namespace {

using Kind = RemovalReport::Kind;
using Status = CleanOutcome::Status;

QByteArray formatted(std::int64_t bytes)
{
    return formatByteCount(bytes).toUtf8();
}

std::string shown(const std::string &path)
{
    return printablePath(path);
}

bool isNodeModulesPath(std::string_view path)
{
    return path.ends_with("/node_modules") || path.ends_with("/node_modules/");
}

std::string listText(const std::vector<std::string> &paths)
{
    std::string text;
    for (const std::string &path : paths)
        text += (text.empty() ? "" : ", ") + shown(path);
    return text;
}

CleanOutcome refused(
    const std::string &path, std::int64_t scannedBytes, Status status, std::string reason)
{
    CleanOutcome outcome;
    outcome.path = path;
    outcome.status = status;
    outcome.scannedBytes = scannedBytes;
    outcome.error = std::move(reason);
    return outcome;
}

// The outcome of a removal as the remover reported it; a success is left for the caller to log.
CleanOutcome outcomeOf(
    const std::string &path, std::int64_t scannedBytes, const RemovalReport &report)
{
    CleanOutcome outcome;
    outcome.path = path;
    outcome.scannedBytes = scannedBytes;
    outcome.freedBytes = report.removedBytes;
    outcome.remainingCount = report.remainingCount;
    outcome.remaining = report.remaining;
    outcome.error = report.error;
    switch (report.outcome) {
    case RemovalReport::Outcome::Removed:
        outcome.status = report.kind == Kind::Link ? Status::LinkRemoved : Status::Removed;
        break;
    case RemovalReport::Outcome::Missing:
        outcome.status = Status::Missing;
        break;
    case RemovalReport::Outcome::Failed:
        outcome.status = report.kind == Kind::Directory ? Status::PartlyRemoved : Status::Failed;
        break;
    case RemovalReport::Outcome::Refused:
        switch (report.refusal) {
        case RemovalReport::Refusal::MountPoint:
            outcome.status = Status::MountPoint;
            break;
        case RemovalReport::Refusal::NotARegularFile:
            outcome.status = Status::NotARegularFile;
            break;
        case RemovalReport::Refusal::ChangedSinceScan:
            outcome.status = Status::ChangedSinceScan;
            break;
        case RemovalReport::Refusal::LinkInPath:
            outcome.status = Status::LinkInPath;
            break;
        case RemovalReport::Refusal::InvalidPath:
        case RemovalReport::Refusal::None:
            outcome.status = Status::RefusedByRule;
            break;
        }
        break;
    }
    return outcome;
}

// The one log line of every outcome but a success, which each kind words itself.
void logUnlessRemoved(const CleanOutcome &outcome, Kind kind)
{
    const std::string path = shown(outcome.path);
    switch (outcome.status) {
    case Status::Removed:
        if (kind == Kind::Other)
            qCInfo(lcCleaner, "Removed %s; it was neither a folder nor a file", path.c_str());
        break;
    case Status::LinkRemoved:
        qCInfo(lcCleaner, "Removed link %s; what it pointed to was left alone", path.c_str());
        break;
    case Status::Missing:
        qCInfo(lcCleaner, "Nothing to delete at %s", path.c_str());
        break;
    case Status::PartlyRemoved:
        qCCritical(lcCleaner, "Could not fully remove %s: %zu item(s) remain: %s", path.c_str(),
            outcome.remainingCount, listText(outcome.remaining).c_str());
        break;
    case Status::NotSelected:
        break;
    default:
        qCCritical(lcCleaner, "Failed to delete %s: %s", path.c_str(), outcome.error.c_str());
        break;
    }
}

// Removes an item's folder (or whatever its path names) at `removalPath`, and logs every outcome
// but a success under the item's `path`.
CleanOutcome removeItemData(const std::string &path, std::int64_t scannedBytes,
    const std::optional<EntryIdentity> &identity, const CleanerService::Progress &progress,
    const CleanerEnvironment &environment, const std::string &removalPath)
{
    const RemovalReport report
        = Remover::removeTree(removalPath, identity, progress, *environment.calls);
    CleanOutcome outcome = outcomeOf(path, scannedBytes, report);
    // The remover reported a folder's fractions itself.
    if (outcome.isGone() && report.kind != Kind::Directory && progress)
        progress(1.0);
    logUnlessRemoved(outcome, report.kind);
    return outcome;
}

CleanOutcome removeItemData(const std::string &path, std::int64_t scannedBytes,
    const std::optional<EntryIdentity> &identity, const CleanerService::Progress &progress,
    const CleanerEnvironment &environment)
{
    return removeItemData(path, scannedBytes, identity, progress, environment, path);
}

// The path with its folder's links resolved, when the folder resolves; the path as given
// otherwise (the removal then reports it).
std::string withResolvedFolder(const std::string &path)
{
    const std::string parent = PathComponents::parent(path);
    // A bare name, a child of "/" or a path written with a trailing "/" is removed as given.
    if (parent == "." || parent == "/" || path.ends_with('/'))
        return path;
    const std::string resolved = resolvePath(parent);
    return (resolved == "/" ? "" : resolved) + path.substr(path.rfind('/'));
}

// Removes the removable parts of a cache location that keeps folders (KeptFolders), each as the
// entry the listing saw, and reports them as one removal of the location: Removed once every part
// is gone, though the location itself and its kept folders stay.
CleanOutcome removeAllButKept(const CacheItemData &item, const std::vector<std::string> &kept,
    const CleanerService::Progress &progress, const CleanerEnvironment &environment,
    const std::string &removalPath)
{
    std::vector<std::pair<std::string, EntryIdentity>> parts;
    std::string listingError;
    const KeptFolders::Listing listing = KeptFolders::forEachRemovablePart(
        removalPath, kept, item.identity,
        [&parts](const std::string &part, const struct stat &info) {
            parts.emplace_back(part, EntryIdentity::fromStat(info));
        },
        &listingError);
    CleanOutcome outcome;
    outcome.path = item.path;
    outcome.scannedBytes = item.size;
    switch (listing) {
    case KeptFolders::Listing::Missing:
        outcome.status = Status::Missing;
        logUnlessRemoved(outcome, Kind::Directory);
        return outcome;
    case KeptFolders::Listing::Changed:
        outcome.status = Status::ChangedSinceScan;
        outcome.error = "not the folder the scan measured";
        logUnlessRemoved(outcome, Kind::Directory);
        return outcome;
    case KeptFolders::Listing::Failed:
        outcome.error = listingError;
        ++outcome.remainingCount;
        break;
    case KeptFolders::Listing::Listed:
        break;
    }
    constexpr std::size_t ListedRemains = 10;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const auto &[path, identity] = parts[i];
        const double done = static_cast<double>(i);
        const double count = static_cast<double>(parts.size());
        const RemovalReport report = Remover::removeTree(
            path, identity,
            [&progress, done, count](double fraction) {
                if (progress)
                    progress((done + fraction) / count);
            },
            *environment.calls);
        outcome.freedBytes += report.removedBytes;
        if (report.isGone() || report.outcome == RemovalReport::Outcome::Missing)
            continue;
        // A part refused as a whole remains as one entry.
        const std::size_t left = std::max<std::size_t>(report.remainingCount, 1);
        outcome.remainingCount += left;
        const std::vector<std::string> named
            = report.remaining.empty() ? std::vector<std::string> { path } : report.remaining;
        for (const std::string &entry : named) {
            if (outcome.remaining.size() < ListedRemains)
                outcome.remaining.push_back(entry);
        }
        if (outcome.error.empty())
            outcome.error = report.error.empty() ? "could not remove " + shown(path) : report.error;
    }
    outcome.status = outcome.remainingCount == 0 ? Status::Removed : Status::PartlyRemoved;
    if (outcome.isGone() && progress)
        progress(1.0);
    logUnlessRemoved(outcome, Kind::Directory);
    return outcome;
}

// A folder a deletion rule keeps: one line that says which rule, and nothing touched or freed.
CleanOutcome blockedByRule(
    const std::string &folder, std::int64_t scannedBytes, const std::string &reason)
{
    qCCritical(lcCleaner, "Blocked deletion — %s: %s", reason.c_str(), shown(folder).c_str());
    return refused(folder, scannedBytes, Status::RefusedByRule, reason);
}

// True when one copy the run keeps is still, on disk, the file the scan saw, and is not the same
// file as any copy about to go (deleting that would take the kept content with it).
bool keepsIntactCopy(
    const std::vector<CleanerService::DuplicateCopy> &copies, const std::vector<bool> &kept)
{
    for (std::size_t i = 0; i < copies.size(); ++i) {
        if (!kept[i])
            continue;
        struct stat info
        {
        };
        if (::lstat(copies[i].path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)
            || FileIdentity::fromStat(info) != copies[i].identity)
            continue;
        bool sharesAFileWithADeletion = false;
        for (std::size_t j = 0; j < copies.size(); ++j) {
            const FileIdentity &other = copies[j].identity;
            if (!kept[j] && other.device == copies[i].identity.device
                && other.inode == copies[i].identity.inode)
                sharesAFileWithADeletion = true;
        }
        if (!sharesAFileWithADeletion)
            return true;
    }
    return false;
}

// A node_modules or project folder goes only if the scan's rules allow it: the run's rules, or
// when no run is given those of a run of its own (with the environment's scan roots), so that
// whatever the cleaner is handed, it deletes only what the scan would offer.
template <typename Check>
CleanOutcome removeFolderByRule(const std::string &folder, std::int64_t scannedBytes,
    const std::optional<EntryIdentity> &identity, const CleanerService::Progress &progress,
    const CleanerEnvironment &environment, CleanerService::FolderCleaning *run, Check check)
{
    std::optional<CleanerService::FolderCleaning> ownRun;
    CleanerService::FolderCleaning &cleaning
        = run ? *run : ownRun.emplace(environment, environment.scanRoots);
    const DeletionRules::Verdict verdict = check(cleaning.rules(), folder);
    if (!verdict.isAllowed())
        return blockedByRule(folder, scannedBytes, verdict.reason);
    return removeItemData(folder, scannedBytes, identity, progress, environment);
}

} // namespace

CleanerEnvironment CleanerEnvironment::system()
{
    CleanerEnvironment environment;
    environment.home = PathConstants::homeDirectory();
    environment.xdg = XdgEnvironment::system();
    environment.docker = DockerEnvironment::system();
    return environment;
}

namespace CleanerService {

FolderCleaning::FolderCleaning(
    const CleanerEnvironment &environment, std::vector<std::string> scanRoots)
    : m_home(environment.home)
    , m_xdg(environment.xdg)
    , m_globalPackages(environment.globalPackages)
    , m_scanRoots(std::move(scanRoots))
{
}

FolderCleaning::~FolderCleaning() = default;

const DeletionRules &FolderCleaning::rules()
{
    std::call_once(m_built, [&] {
        m_rules = std::make_unique<DeletionRules>(m_home, m_xdg, m_scanRoots, m_globalPackages);
    });
    return *m_rules;
}

NodeModulesData NodeModulesData::from(const NodeModulesItem &item)
{
    return { item.projectName(), item.nodeModulesPath(), item.size(), item.identity() };
}

ProjectGarbageData ProjectGarbageData::from(const ProjectGarbageItem &item)
{
    return { item.projectName(), item.folderName(), item.folderPath(), item.size(),
        item.identity() };
}

CleanOutcome deleteItem(
    const CacheItemData &item, const Progress &progress, const CleanerEnvironment &environment)
{
    if (!PathConstants::isPathSafeToDelete(item.path, environment.home, environment.xdg)) {
        qCCritical(lcCleaner, "Blocked deletion of unsafe path: %s", shown(item.path).c_str());
        return refused(item.path, item.size, Status::RefusedByRule, "not a catalogue location");
    }
    // Only with the scan's identity may the folder's links be resolved: it decides whether the
    // folder reached is the one measured.
    const std::string removalPath = item.identity ? withResolvedFolder(item.path) : item.path;
    // The scan offers folders only. Anything else there now was put there since, whatever its
    // number: a link made in the folder's place may well have been given the folder's inode.
    struct stat now
    {
    };
    if (item.identity && ::lstat(removalPath.c_str(), &now) == 0 && !S_ISDIR(now.st_mode)) {
        CleanOutcome outcome = refused(
            item.path, item.size, Status::ChangedSinceScan, "not the folder the scan measured");
        logUnlessRemoved(outcome, Kind::Other);
        return outcome;
    }
    // What the location keeps is read from the catalogue, never from the item.
    const std::vector<std::string> kept
        = PathConstants::keptFolders(item.path, environment.home, environment.xdg);
    CleanOutcome outcome = kept.empty()
        ? removeItemData(item.path, item.size, item.identity, progress, environment, removalPath)
        : removeAllButKept(item, kept, progress, environment, removalPath);
    if (outcome.status == Status::Removed) {
        qCInfo(lcCleaner, "Deleted: %s at %s — freed %s", item.name.c_str(),
            shown(item.path).c_str(), formatted(outcome.freedBytes).constData());
    }
    return outcome;
}

CleanOutcome deleteNodeModules(const NodeModulesData &item, const Progress &progress,
    const CleanerEnvironment &environment, FolderCleaning *run)
{
    if (!isNodeModulesPath(item.nodeModulesPath)) {
        return blockedByRule(item.nodeModulesPath, item.size, "not a node_modules path");
    }
    CleanOutcome outcome = removeFolderByRule(item.nodeModulesPath, item.size, item.identity,
        progress, environment, run, [](const DeletionRules &rules, const std::string &folder) {
            return rules.checkNodeModules(folder);
        });
    if (outcome.status == Status::Removed) {
        qCInfo(lcCleaner, "Deleted node_modules: %s at %s — freed %s", item.projectName.c_str(),
            shown(item.nodeModulesPath).c_str(), formatted(outcome.freedBytes).constData());
    }
    return outcome;
}

CleanOutcome deleteProjectGarbage(const ProjectGarbageData &item, const Progress &progress,
    const CleanerEnvironment &environment, FolderCleaning *run)
{
    const std::string component = PathComponents::last(item.folderPath);
    if (!ProjectScanner::isGarbageFolder(component, item.folderPath)) {
        return blockedByRule(item.folderPath, item.size, "not a recognized garbage folder");
    }
    CleanOutcome outcome = removeFolderByRule(item.folderPath, item.size, item.identity, progress,
        environment, run, [](const DeletionRules &rules, const std::string &folder) {
            return rules.checkProjectFolder(folder);
        });
    if (outcome.status == Status::Removed) {
        qCInfo(lcCleaner, "Deleted project garbage: %s/%s at %s — freed %s",
            item.projectName.c_str(), component.c_str(), shown(item.folderPath).c_str(),
            formatted(outcome.freedBytes).constData());
    }
    return outcome;
}

bool FileCleaning::hasRemovedNameOf(const EntryIdentity &file) const
{
    std::lock_guard lock(m_mutex);
    return m_files.count({ file.device, file.inode }) > 0;
}

void FileCleaning::noteRemovedName(const EntryIdentity &file)
{
    std::lock_guard lock(m_mutex);
    m_files.insert({ file.device, file.inode });
}

CleanOutcome deleteFile(const std::string &path, std::int64_t size,
    const std::optional<FileIdentity> &expected, const CleanerEnvironment &environment,
    FileCleaning *run)
{
    const bool isSiblingGone = run && expected && run->hasRemovedNameOf(expected->entry());
    const RemovalReport report = Remover::removeFile(path, expected, *environment.calls,
        isSiblingGone ? Remover::StatusChange::SiblingNameRemoved
                      : Remover::StatusChange::MustMatch);
    CleanOutcome outcome = outcomeOf(path, size, report);
    if (run && expected && outcome.isGone())
        run->noteRemovedName(expected->entry());
    logUnlessRemoved(outcome, report.kind);
    if (outcome.status == Status::Removed) {
        qCInfo(lcCleaner, "Deleted file: %s — freed %s", shown(path).c_str(),
            formatted(outcome.freedBytes).constData());
    }
    return outcome;
}

std::vector<CleanOutcome> deleteDuplicateCopies(
    const std::vector<DuplicateCopy> &copies, const CleanerEnvironment &environment)
{
    std::vector<CleanOutcome> outcomes(copies.size());
    std::vector<bool> kept(copies.size());
    bool everySelected = !copies.empty();
    for (std::size_t i = 0; i < copies.size(); ++i) {
        kept[i] = !copies[i].isSelected;
        everySelected = everySelected && copies[i].isSelected;
        outcomes[i].path = copies[i].path;
        outcomes[i].scannedBytes = copies[i].identity.size;
        outcomes[i].status = Status::NotSelected;
    }
    if (everySelected) {
        kept[0] = true;
        outcomes[0].status = Status::KeptAsLastCopy;
        qCInfo(lcCleaner, "Kept %s: every copy of its group was selected, so this one stays",
            shown(copies[0].path).c_str());
    }
    bool skipping = false;
    FileCleaning run; // copies normally never share a file: the scan leaves hard links out
    for (std::size_t i = 0; i < copies.size(); ++i) {
        if (kept[i])
            continue;
        // Checked before every deletion: a kept copy edited or removed meanwhile means the content
        // may exist nowhere else.
        skipping = skipping || !keepsIntactCopy(copies, kept);
        if (skipping) {
            outcomes[i].status = Status::KeptCopyChanged;
            outcomes[i].error = "no copy its group keeps is still as scanned";
            qCCritical(lcCleaner, "Skipped %s: no copy its group keeps is still as scanned",
                shown(copies[i].path).c_str());
            continue;
        }
        outcomes[i] = deleteFile(
            copies[i].path, copies[i].identity.size, copies[i].identity, environment, &run);
    }
    return outcomes;
}

CleanOutcome runDockerCleanup(const CacheItemData &item, const CleanerEnvironment &environment)
{
    std::optional<std::int64_t> (*prune)(const DockerEnvironment &) = nullptr;
    if (item.path == "docker:images")
        prune = &DockerService::pruneImages;
    else if (item.path == "docker:containers")
        prune = &DockerService::pruneContainers;
    else if (item.path == "docker:volumes")
        prune = &DockerService::pruneVolumes;
    else if (item.path == "docker:buildcache")
        prune = &DockerService::pruneBuildCache;
    if (!prune) {
        qCCritical(lcCleaner, "Blocked — not a container-data item: %s", shown(item.path).c_str());
        return refused(item.path, item.size, Status::RefusedByRule, "not a container-data item");
    }
    const std::optional<std::int64_t> reclaimed = prune(environment.docker);
    if (!reclaimed) {
        qCCritical(lcCleaner, "Docker prune failed: %s", item.name.c_str());
        return refused(item.path, item.size, Status::PruneFailed, "the container tool failed");
    }
    // What the tool says it reclaimed: the scan's figure is only what it would free then, and a
    // container started since may keep all of it.
    qCInfo(lcCleaner, "Docker prune: %s — freed %s", item.name.c_str(),
        formatted(*reclaimed).constData());
    CleanOutcome outcome;
    outcome.path = item.path;
    outcome.status = Status::Removed;
    outcome.freedBytes = *reclaimed;
    outcome.scannedBytes = item.size;
    return outcome;
}

Progress progressFor(ProgressReceiver receiver, std::string label, int position, int total)
{
    return [receiver = std::move(receiver), label = std::move(label), position, total](
               double fraction) {
        receiver({ label, 0, position, total, fraction });
    };
}

std::string label(const CacheItemData &item)
{
    return item.name;
}

std::string label(const NodeModulesData &item)
{
    return item.projectName;
}

std::string label(const ProjectGarbageData &item)
{
    return item.projectName + "/" + item.folderName;
}

} // namespace CleanerService
