#pragma once

#include "engines/CacheCategoryData.h"
#include "engines/DockerService.h"
#include "engines/Remover.h"
#include "model/FileIdentity.h"
#include "platform/XdgEnvironment.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

class NodeModulesItem;
class ProjectGarbageItem;

// What the cleaner needs besides the item: the home folder the cache guard checks against, the
// container tool's environment, and the file-system calls (real unless a test injects failures).
struct CleanerEnvironment
{
    std::string home;
    XdgEnvironment xdg; // where the catalogue's XDG locations are, for the cache guard
    DockerEnvironment docker;
    const FileSystemCalls *calls = &FileSystemCalls::system(); // not owned; outlives every call

    static CleanerEnvironment system();
};

// Deletes what a scan found, one item per call: the kind's rule first (catalogue guard, the
// node_modules name, the project-folder names, the container-data paths), then the removal through
// the one Remover, so links are never followed and nothing outside the item is touched. Each call
// blocks its (worker) thread until the item is gone or has failed, and returns the bytes freed:
// the size recorded at scan time when the item's path is gone, 0 otherwise (refused, missing,
// partly removed, or only a link removed). Nothing is thrown; every outcome has its log line.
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

    static NodeModulesData from(const NodeModulesItem &item); // GUI thread
};

struct ProjectGarbageData
{
    std::string projectName;
    std::string folderName;
    std::string folderPath;
    std::int64_t size = 0;

    static ProjectGarbageData from(const ProjectGarbageItem &item); // GUI thread
};

std::int64_t deleteItem(
    const CacheItemData &item, const Progress &progress, const CleanerEnvironment &environment);
std::int64_t deleteNodeModules(
    const NodeModulesData &item, const Progress &progress, const CleanerEnvironment &environment);
std::int64_t deleteProjectGarbage(const ProjectGarbageData &item, const Progress &progress,
    const CleanerEnvironment &environment);
// A large file or a duplicate copy: a regular file, or a link removed as a link (0 freed). With
// `expected`, the file must still be what the scan saw; anything else is refused.
std::int64_t deleteFile(const std::string &path, std::int64_t size,
    const std::optional<FileIdentity> &expected, const CleanerEnvironment &environment);
// Container data: the prune command that belongs to the item's "docker:..." path.
std::int64_t runDockerCleanup(const CacheItemData &item, const CleanerEnvironment &environment);

// The progress closure for item `position` (from 0) of a run of `total` items: every fraction
// becomes a CleanProgress {label, 0, position, total, fraction} handed to `receiver`.
Progress progressFor(ProgressReceiver receiver, std::string label, int position, int total);

// The labels the cleaning screen shows for each kind.
std::string label(const CacheItemData &item);
std::string label(const NodeModulesData &item);
std::string label(const ProjectGarbageData &item);

} // namespace CleanerService
