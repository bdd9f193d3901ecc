#pragma once

#include "engines/CacheCategoryData.h"
#include "engines/DockerService.h"
#include "engines/GlobalPackageFolders.h"
#include "engines/Remover.h"
#include "model/FileIdentity.h"
#include "platform/XdgEnvironment.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

class DeletionRules;
class NodeModulesItem;
class ProjectGarbageItem;

// What the cleaner needs besides the item: the home folder the cache guard checks against, the
// user's XDG folders and the scan roots that the project-folder rule protects, the container
// tool's environment, and the file-system calls (real unless a test injects failures).
struct CleanerEnvironment
{
    std::string home;
    // Where the catalogue's XDG locations are, for the cache guard; the XDG folders it names (and
    // their defaults) are also protected from the project-folder rule.
    XdgEnvironment xdg;
    std::vector<std::string> scanRoots; // the roots the project scan walked
    // Where the Node.js tools keep their global installs (never deleted as project garbage) and
    // Go its module cache (nothing in it deleted); null: where this process's environment and the
    // home's ~/.npmrc say, as the scans read them (DeletionRules).
    std::shared_ptr<const GlobalPackageFolders> globalPackages;
    DockerEnvironment docker;
    const FileSystemCalls *calls = &FileSystemCalls::system(); // not owned; outlives every call

    static CleanerEnvironment system();
};

// What one deletion did, for the screens to say what was freed, what was left behind and why.
struct CleanOutcome
{
    enum class Status {
        Removed, // the path is gone
        LinkRemoved, // the path was a link: it went as a link, what it pointed to stayed
        Missing, // nothing was there
        PartlyRemoved, // a folder of which some entries remain (see `remaining`)
        Failed, // the path remains (see `error`)
        RefusedByRule, // the kind's rule refused the path; nothing was touched
        MountPoint, // a file system is mounted on the path; nothing was touched
        NotARegularFile, // a file deletion found a folder or a device; nothing was touched
        ChangedSinceScan, // not the entry the scan saw any more; nothing was touched
        LinkInPath, // a folder on the way to the path is a link; nothing was touched
        KeptAsLastCopy, // every copy of its duplicate group was selected: this one stays
        KeptCopyChanged, // no copy its group keeps is still as scanned: nothing of it deleted
        NotSelected, // a duplicate copy the caller kept
        PruneFailed, // the container tool failed or is missing
    };

    std::string path; // the item's path (or the container-data pseudo path)
    Status status = Status::Missing;
    // Bytes the removal actually released: what went with the last link of each file, counted by
    // the remover. A hard link whose data lives on under another name frees nothing. For
    // container data, the scan's estimate (the tool does not say).
    std::int64_t freedBytes = 0;
    std::int64_t scannedBytes = 0; // the size the scan recorded, as the lists show it
    std::size_t remainingCount = 0; // entries left behind
    std::vector<std::string> remaining; // the first few of them
    std::string error; // the reason or the first failure, as text

    bool isGone() const { return status == Status::Removed || status == Status::LinkRemoved; }
};

// Deletes what a scan found, one item per call: the kind's rule first (catalogue guard, the
// node_modules name, the project-folder rule, the container-data paths), then the removal through
// the one Remover, so links are never followed and nothing outside the item is touched. Each call
// blocks its (worker) thread until the item is gone or has failed, and returns a CleanOutcome:
// what happened, the bytes the removal really released and what remains. Nothing is thrown; every
// outcome logs one line with the whole path (escaped) in the "Cleaner" category.
namespace CleanerService {

// One progress event of a cleaning run, for the cleaning screen.
struct CleanProgress
{
    std::string itemName;
    std::int64_t freedBytes = 0;
    int completed = 0;
    int total = 0;
    double subProgress = 0.0;
};

// Fractions in (0, 1] within the current item, called on the removing thread.
using Progress = std::function<void(double)>;
using ProgressReceiver = std::function<void(const CleanProgress &)>;

struct NodeModulesData
{
    std::string projectName;
    std::string nodeModulesPath;
    std::int64_t size = 0;
    std::optional<EntryIdentity> identity {}; // the folder the scan measured

    static NodeModulesData from(const NodeModulesItem &item); // GUI thread
};

struct ProjectGarbageData
{
    std::string projectName;
    std::string folderName;
    std::string folderPath;
    std::int64_t size = 0;
    std::optional<EntryIdentity> identity {}; // the folder the scan measured

    static ProjectGarbageData from(const ProjectGarbageItem &item); // GUI thread
};

// The deletion rules of one cleaning run of node_modules or project folders: built from the
// cleaner's environment and the run's scan roots when the run's first folder is checked, then
// shared by every folder of the run, so that each git repository's index is read once per run.
// Made anywhere (it touches nothing until then); any thread.
class FolderCleaning
{
public:
    FolderCleaning(const CleanerEnvironment &environment, std::vector<std::string> scanRoots);
    ~FolderCleaning();
    FolderCleaning(const FolderCleaning &) = delete;
    FolderCleaning &operator=(const FolderCleaning &) = delete;

    // The run's rules, built on the first call.
    const DeletionRules &rules();
    const std::vector<std::string> &scanRoots() const { return m_scanRoots; }

private:
    std::string m_home;
    XdgEnvironment m_xdg;
    std::shared_ptr<const GlobalPackageFolders> m_globalPackages;
    std::vector<std::string> m_scanRoots;
    std::once_flag m_built;
    std::unique_ptr<DeletionRules> m_rules;
};

// A folder item with its scan's identity must still be that folder (device, inode), reached
// without a link; otherwise nothing is touched (ChangedSinceScan, LinkInPath). A cache location
// is named from the home and XDG folders, whose own paths may pass through a link (~/.cache on
// another disk): its folder is resolved first, and the identity decides. A location that keeps
// folders (PathConstants::keptFolders) loses only its removable parts, each still the entry listed;
// it is Removed once they are all gone.
CleanOutcome deleteItem(
    const CacheItemData &item, const Progress &progress, const CleanerEnvironment &environment);
// Refused (RefusedByRule, nothing touched) when the folder lies in another tool's cache, holds
// files that its git repository tracks, or lies in a repository that cannot be read
// (DeletionRules::checkNodeModules). `run`: the cleaning run it belongs to; null: a run of its own
// (with `environment`'s scan roots).
CleanOutcome deleteNodeModules(const NodeModulesData &item, const Progress &progress,
    const CleanerEnvironment &environment, FolderCleaning *run = nullptr);
// Refused also when the folder's project is the home folder, a folder above it or an XDG folder,
// when the folder is a scan root, an XDG folder, a catalogue location or holds one, or is a
// tool's global install (DeletionRules::checkProjectFolder), and as above.
CleanOutcome deleteProjectGarbage(const ProjectGarbageData &item, const Progress &progress,
    const CleanerEnvironment &environment, FolderCleaning *run = nullptr);
// The files of which a cleaning removed a name (device, inode), so that the other names of a
// hard-linked file are checked against the scan without the status-change time that removal
// moved: one cleaning run's record, or one shared by the cleanings of one scan's list. Any thread.
class FileCleaning
{
public:
    bool hasRemovedNameOf(const EntryIdentity &file) const;
    void noteRemovedName(const EntryIdentity &file);

private:
    mutable std::mutex m_mutex;
    std::set<std::pair<std::uint64_t, std::uint64_t>> m_files;
};

// A large file or a duplicate copy: a regular file, or a link removed as a link. With
// `expected`, the file must still be what the scan saw (ctime included, unless `run` already
// removed another name of it); anything else is refused. The file's bytes count as freed when
// its last name goes.
CleanOutcome deleteFile(const std::string &path, std::int64_t size,
    const std::optional<FileIdentity> &expected, const CleanerEnvironment &environment,
    FileCleaning *run = nullptr);
// Container data: the prune command that belongs to the item's "docker:..." path; freed is the
// tool's own figure, 0 when it reclaimed nothing.
CleanOutcome runDockerCleanup(const CacheItemData &item, const CleanerEnvironment &environment);

// One copy of a duplicate group as the scan saw it, and whether the user selected it.
struct DuplicateCopy
{
    std::string path;
    FileIdentity identity;
    bool isSelected = false;
};

// Deletes the selected copies of one duplicate group, never its content: when every copy is
// selected, the first stays (KeptAsLastCopy). Before each deletion, one copy the run keeps must
// still be the file the scan saw (size, times, device, inode) and another file than every
// selected copy; otherwise that and every later deletion of the group is skipped
// (KeptCopyChanged). Each deletion is deleteFile with the copy's identity. One outcome per copy,
// in the order given.
std::vector<CleanOutcome> deleteDuplicateCopies(
    const std::vector<DuplicateCopy> &copies, const CleanerEnvironment &environment);

// The progress closure for item `position` (from 0) of a run of `total` items: every fraction
// becomes a CleanProgress {label, 0, position, total, fraction} handed to `receiver`.
Progress progressFor(ProgressReceiver receiver, std::string label, int position, int total);

// The labels the cleaning screen shows for each kind.
std::string label(const CacheItemData &item);
std::string label(const NodeModulesData &item);
std::string label(const ProjectGarbageData &item);

} // namespace CleanerService
