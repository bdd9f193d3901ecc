#include "engines/CleanerService.h"

#include "engines/ProjectScanner.h"
#include "model/NodeModulesItem.h"
#include "model/PathConstants.h"
#include "model/ProjectGarbageItem.h"
#include "platform/ByteCountFormatter.h"
#include "platform/Logging.h"
#include "platform/PathComponents.h"

#include <string_view>
#include <utility>

namespace {

using Kind = RemovalReport::Kind;

QByteArray formatted(std::int64_t bytes)
{
    return formatByteCount(bytes).toUtf8();
}

bool isNodeModulesPath(std::string_view path)
{
    return path.ends_with("/node_modules") || path.ends_with("/node_modules/");
}

// Removes an item's path and tells whether the item's data went with it: true once the path is
// gone and was a folder or a file. A missing path or a failure (the remover has logged what
// remains) frees nothing; neither does a link, which goes as a link while its target stays.
bool removeItemData(const std::string &path, const CleanerService::Progress &progress,
    const CleanerEnvironment &environment)
{
    const RemovalReport report = Remover::removeTree(path, progress, *environment.calls);
    if (!report.isGone())
        return false;
    if (report.kind == Kind::Directory)
        return true; // the remover reported the folder's fractions
    if (progress)
        progress(1.0);
    if (report.kind == Kind::Link)
        qCInfo(lcCleaner, "Removed link %s; what it pointed to was left alone", path.c_str());
    else if (report.kind == Kind::Other)
        qCInfo(lcCleaner, "Removed %s; it was neither a folder nor a file", path.c_str());
    return report.kind == Kind::RegularFile;
}

} // namespace

CleanerEnvironment CleanerEnvironment::system()
{
    CleanerEnvironment environment;
    environment.home = PathConstants::homeDirectory();
    environment.docker = DockerEnvironment::system();
    return environment;
}

namespace CleanerService {

NodeModulesData NodeModulesData::from(const NodeModulesItem &item)
{
    return { item.projectName(), item.nodeModulesPath(), item.size() };
}

ProjectGarbageData ProjectGarbageData::from(const ProjectGarbageItem &item)
{
    return { item.projectName(), item.folderName(), item.folderPath(), item.size() };
}

std::int64_t deleteItem(
    const CacheItemData &item, const Progress &progress, const CleanerEnvironment &environment)
{
    if (!PathConstants::isPathSafeToDelete(item.path, environment.home)) {
        qCCritical(lcCleaner, "Blocked deletion of unsafe path: %s", item.path.c_str());
        return 0;
    }
    if (!removeItemData(item.path, progress, environment))
        return 0;
    qCInfo(lcCleaner, "Deleted: %s at %s — freed %s", item.name.c_str(), item.path.c_str(),
        formatted(item.size).constData());
    return item.size;
}

std::int64_t deleteNodeModules(
    const NodeModulesData &item, const Progress &progress, const CleanerEnvironment &environment)
{
    if (!isNodeModulesPath(item.nodeModulesPath)) {
        qCCritical(lcCleaner, "Blocked deletion — not a node_modules path: %s",
            item.nodeModulesPath.c_str());
        return 0;
    }
    if (!removeItemData(item.nodeModulesPath, progress, environment))
        return 0;
    qCInfo(lcCleaner, "Deleted node_modules: %s at %s — freed %s", item.projectName.c_str(),
        item.nodeModulesPath.c_str(), formatted(item.size).constData());
    return item.size;
}

std::int64_t deleteProjectGarbage(
    const ProjectGarbageData &item, const Progress &progress, const CleanerEnvironment &environment)
{
    const std::string component = PathComponents::last(item.folderPath);
    if (!ProjectScanner::isGarbageFolder(component, item.folderPath)) {
        qCCritical(lcCleaner, "Blocked deletion — not a recognized garbage folder: %s",
            item.folderPath.c_str());
        return 0;
    }
    if (!removeItemData(item.folderPath, progress, environment))
        return 0;
    qCInfo(lcCleaner, "Deleted project garbage: %s/%s at %s — freed %s", item.projectName.c_str(),
        component.c_str(), item.folderPath.c_str(), formatted(item.size).constData());
    return item.size;
}

std::int64_t deleteFile(const std::string &path, std::int64_t size,
    const std::optional<FileIdentity> &expected, const CleanerEnvironment &environment)
{
    const RemovalReport report = Remover::removeFile(path, expected, *environment.calls);
    switch (report.outcome) {
    case RemovalReport::Outcome::Missing:
    case RemovalReport::Outcome::Failed: // the remover has logged the failure
        return 0;
    case RemovalReport::Outcome::Refused:
        qCCritical(lcCleaner, "Failed to delete %s: %s", path.c_str(), report.error.c_str());
        return 0;
    case RemovalReport::Outcome::Removed:
        break;
    }
    if (report.kind == Kind::Link) {
        qCInfo(lcCleaner, "Removed link %s; what it pointed to was left alone", path.c_str());
        return 0;
    }
    qCInfo(lcCleaner, "Deleted file: %s — freed %s", path.c_str(), formatted(size).constData());
    return size;
}

std::int64_t runDockerCleanup(const CacheItemData &item, const CleanerEnvironment &environment)
{
    bool (*prune)(const DockerEnvironment &) = nullptr;
    if (item.path == "docker:images")
        prune = &DockerService::pruneImages;
    else if (item.path == "docker:containers")
        prune = &DockerService::pruneContainers;
    else if (item.path == "docker:volumes")
        prune = &DockerService::pruneVolumes;
    else if (item.path == "docker:buildcache")
        prune = &DockerService::pruneBuildCache;
    if (!prune || !prune(environment.docker))
        return 0;
    // The tool does not say what it freed; the scan's figure is the best estimate.
    qCInfo(lcCleaner, "Docker prune: %s — freed ~%s", item.name.c_str(),
        formatted(item.size).constData());
    return item.size;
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
