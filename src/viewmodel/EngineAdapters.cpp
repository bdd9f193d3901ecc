#include "viewmodel/EngineAdapters.h"

#include "analysis/DuplicateHashCache.h"
#include "platform/SettingsStore.h"

namespace {

// The cleaner frees the recorded size exactly when the item's path is gone.
CleanResult resultOf(std::int64_t freedBytes)
{
    return CleanResult { freedBytes > 0, freedBytes };
}

} // namespace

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

void EngineScans::scanNodeModules(const ScanRoots &roots, const PathSet &excluded,
    const CancellationToken &token, const NodeModulesScanner::FindCallback &onItem,
    const NodeModulesScanner::ProgressCallback &onProgress)
{
    NodeModulesScanner::scanNodeModules(
        roots, excluded, token, onItem, onProgress, m_settings.workerCount);
}

void EngineScans::scanProjects(const ScanRoots &roots, const PathSet &excluded,
    const CancellationToken &token, const ProjectScanner::FindCallback &onItem,
    const ProjectScanner::ProgressCallback &onProgress)
{
    ProjectScanner::scanProjects(
        roots, excluded, token, onItem, onProgress, m_settings.workerCount);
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
    return DuplicateScanner::scan(roots, excluded, progress, token, m_hashCache.get());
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

CleanResult EngineCleaner::deleteCacheItem(
    const CacheItemData &item, const CleanerService::Progress &progress)
{
    return resultOf(CleanerService::deleteItem(item, progress, m_environment));
}

CleanResult EngineCleaner::runDockerCleanup(const CacheItemData &item)
{
    return resultOf(CleanerService::runDockerCleanup(item, m_environment));
}

CleanResult EngineCleaner::deleteNodeModules(
    const CleanerService::NodeModulesData &item, const CleanerService::Progress &progress)
{
    return resultOf(CleanerService::deleteNodeModules(item, progress, m_environment));
}

CleanResult EngineCleaner::deleteProjectGarbage(
    const CleanerService::ProjectGarbageData &item, const CleanerService::Progress &progress)
{
    return resultOf(CleanerService::deleteProjectGarbage(item, progress, m_environment));
}

CleanResult EngineCleaner::deleteFile(
    const std::string &path, std::int64_t size, const std::optional<FileIdentity> &expected)
{
    return resultOf(CleanerService::deleteFile(path, size, expected, m_environment));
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
