#include "viewmodel/EngineAdapters.h"

#include "analysis/DuplicateHashCache.h"
#include "concurrency/WorkerPool.h"
#include "engines/DeletionRules.h"
#include "model/FileSizeCalculator.h"
#include "model/KeptFolders.h"
#include "model/PathConstants.h"
#include "platform/SettingsStore.h"

EngineScans::EngineScans(Settings settings, std::shared_ptr<DuplicateHashCache> hashCache)
    : m_settings(std::move(settings))
    , m_hashCache(std::move(hashCache))
{
}

std::vector<CacheCategoryData> EngineScans::scanCaches(const ScanRoots &roots,
    const PathSet &excluded, const ScannerService::ProgressCallback &progress,
    const CancellationToken &token)
{
    return ScannerService::scanCaches(roots, excluded, progress, token, m_settings.caches);
}

// The rules the cleaner applies (home, roots, XDG folders, global installs, tool caches, git) are
// the scans' too: nothing is offered that the cleaner would refuse.
DeletionRules EngineScans::rulesFor(const ScanRoots &roots) const
{
    return DeletionRules(m_settings.caches.tools.home, m_settings.caches.tools.xdg, roots,
        m_settings.globalPackages);
}

void EngineScans::scanNodeModules(const ScanRoots &roots, const PathSet &excluded,
    const CancellationToken &token, const NodeModulesScanner::FindCallback &onItem,
    const NodeModulesScanner::ProgressCallback &onProgress)
{
    NodeModulesScanner::scanNodeModules(
        roots, excluded, rulesFor(roots), token, onItem, onProgress, m_settings.workerCount);
}

void EngineScans::scanProjects(const ScanRoots &roots, const PathSet &excluded,
    const CancellationToken &token, const ProjectScanner::FindCallback &onItem,
    const ProjectScanner::ProgressCallback &onProgress)
{
    ProjectScanner::scanProjects(
        roots, excluded, rulesFor(roots), token, onItem, onProgress, m_settings.workerCount);
}

void EngineScans::scanLargeFiles(std::int64_t minSize, const ScanRoots &roots,
    const PathSet &excluded, const CancellationToken &token,
    const LargeFileScanner::FindCallback &onItem,
    const LargeFileScanner::ProgressCallback &onProgress)
{
    LargeFileScanner::scanLargeFiles(minSize, roots, excluded, token, onItem, onProgress);
}

std::vector<DuplicateScanner::Group> EngineScans::scanDuplicates(const ScanRoots &roots,
    const PathSet &excluded, const DuplicateScanner::ProgressCallback &progress,
    const CancellationToken &token)
{
    std::vector<DuplicateScanner::Group> groups
        = DuplicateScanner::scan(roots, excluded, progress, token, m_hashCache.get());
    // The groups go back now; the save checks every entry's file and may meet a slow mount.
    if (m_hashCache && !token.isCancelled())
        WorkerPool::shared().start([cache = m_hashCache] { cache->save(); }, nullptr);
    return groups;
}

DiskSpaceInfo EngineScans::analyzeDisk(const ScanRoots &roots, const PathSet &excluded,
    const CancellationToken &token, const DiskSpaceService::ProgressCallback &progress)
{
    return DiskSpaceService::analyze(roots, excluded, token, progress, m_settings.disk);
}

EngineCleaner::EngineCleaner(CleanerEnvironment environment)
    : m_environment(std::move(environment))
{
}

CleanOutcome EngineCleaner::deleteCacheItem(
    const CacheItemData &item, const CleanerService::Progress &progress)
{
    return CleanerService::deleteItem(item, progress, m_environment);
}

CleanOutcome EngineCleaner::runDockerCleanup(const CacheItemData &item)
{
    return CleanerService::runDockerCleanup(item, m_environment);
}

std::shared_ptr<CleanerService::FolderCleaning> EngineCleaner::beginFolderCleaning(
    const ScanRoots &roots)
{
    return std::make_shared<CleanerService::FolderCleaning>(m_environment, roots);
}

CleanOutcome EngineCleaner::deleteNodeModules(const CleanerService::NodeModulesData &item,
    CleanerService::FolderCleaning &run, const CleanerService::Progress &progress)
{
    return CleanerService::deleteNodeModules(item, progress, m_environment, &run);
}

CleanOutcome EngineCleaner::deleteProjectGarbage(const CleanerService::ProjectGarbageData &item,
    CleanerService::FolderCleaning &run, const CleanerService::Progress &progress)
{
    return CleanerService::deleteProjectGarbage(item, progress, m_environment, &run);
}

CleanOutcome EngineCleaner::deleteFile(const std::string &path, std::int64_t size,
    const std::optional<FileIdentity> &expected, CleanerService::FileCleaning &run)
{
    return CleanerService::deleteFile(path, size, expected, m_environment, &run);
}

std::vector<CleanOutcome> EngineCleaner::deleteDuplicateCopies(
    const std::vector<CleanerService::DuplicateCopy> &copies)
{
    return CleanerService::deleteDuplicateCopies(copies, m_environment);
}

std::int64_t EngineCleaner::remainingSize(const std::string &path)
{
    // A cleaning is never cancelled, and what is left is measured in full: the scans' one
    // sizing rule, without the cache scan's per-folder time limit, on the item's own mount only:
    // the remover never removes inside a mount, so a folder mounted in the item is not its size.
    const CancellationToken never;
    // A cache location that keeps folders is what its cleaning would still delete.
    const std::vector<std::string> kept
        = PathConstants::keptFolders(path, m_environment.home, m_environment.xdg);
    if (!kept.empty())
        return KeptFolders::removableSize(path, kept, never, FileSizeCalculator::Mounts::OwnOnly);
    return FileSizeCalculator::sizeOnOwnMount(path, never);
}

QDateTime SystemClock::now() const
{
    return QDateTime::currentDateTimeUtc();
}

StoreSettingsReader::StoreSettingsReader(const SettingsStore *store)
    : m_store(store)
{
}

std::optional<SettingsValue> StoreSettingsReader::value(const QString &key) const
{
    return m_store->value(key);
}
