#pragma once

#include "analysis/DiskSpaceService.h"
#include "engines/CleanerService.h"
#include "engines/DeletionRules.h"
#include "engines/ScannerService.h"
#include "viewmodel/ScannerServices.h"

#include <memory>

class DuplicateHashCache;
class SettingsStore;

// The production side of ScannerServices: thin adapters over the real engines, with no logic of
// their own beyond translating arguments and results.

// The real scans. The duplicate scan uses the process's one hash cache (shared: a worker that
// outlives its window keeps it alive).
class EngineScans : public ScanEngines
{
public:
    struct Settings
    {
        CacheScanEnvironment caches = CacheScanEnvironment::system();
        DiskSpaceService::Options disk;
        int workerCount = 0; // the folder scans' measuring threads; 0: one per CPU
        // Where the Node.js tools keep global installs, never offered by the project scan;
        // null: where this process's environment and the home's ~/.npmrc say.
        std::shared_ptr<const GlobalPackageFolders> globalPackages;
    };

    EngineScans(Settings settings, std::shared_ptr<DuplicateHashCache> hashCache);

    std::vector<CacheCategoryData> scanCaches(const ScanRoots &roots, const PathSet &excluded,
        const ScannerService::ProgressCallback &progress, const CancellationToken &token) override;
    void scanNodeModules(const ScanRoots &roots, const PathSet &excluded,
        const CancellationToken &token, const NodeModulesScanner::FindCallback &onItem,
        const NodeModulesScanner::ProgressCallback &onProgress) override;
    void scanProjects(const ScanRoots &roots, const PathSet &excluded,
        const CancellationToken &token, const ProjectScanner::FindCallback &onItem,
        const ProjectScanner::ProgressCallback &onProgress) override;
    void scanLargeFiles(std::int64_t minSize, const ScanRoots &roots, const PathSet &excluded,
        const CancellationToken &token, const LargeFileScanner::FindCallback &onItem,
        const LargeFileScanner::ProgressCallback &onProgress) override;
    std::vector<DuplicateScanner::Group> scanDuplicates(const ScanRoots &roots,
        const PathSet &excluded, const DuplicateScanner::ProgressCallback &progress,
        const CancellationToken &token) override;
    DiskSpaceInfo analyzeDisk(const ScanRoots &roots, const PathSet &excluded,
        const CancellationToken &token,
        const DiskSpaceService::ProgressCallback &progress) override;

private:
    DeletionRules rulesFor(const ScanRoots &roots) const;

    const Settings m_settings;
    const std::shared_ptr<DuplicateHashCache> m_hashCache;
};

// The real cleaner.
class EngineCleaner : public CleanerEngine
{
public:
    explicit EngineCleaner(CleanerEnvironment environment = CleanerEnvironment::system());

    CleanOutcome deleteCacheItem(
        const CacheItemData &item, const CleanerService::Progress &progress) override;
    CleanOutcome runDockerCleanup(const CacheItemData &item) override;
    std::shared_ptr<CleanerService::FolderCleaning> beginFolderCleaning(
        const ScanRoots &roots) override;
    CleanOutcome deleteNodeModules(const CleanerService::NodeModulesData &item,
        CleanerService::FolderCleaning &run, const CleanerService::Progress &progress) override;
    CleanOutcome deleteProjectGarbage(const CleanerService::ProjectGarbageData &item,
        CleanerService::FolderCleaning &run, const CleanerService::Progress &progress) override;
    CleanOutcome deleteFile(const std::string &path, std::int64_t size,
        const std::optional<FileIdentity> &expected, CleanerService::FileCleaning &run) override;
    std::vector<CleanOutcome> deleteDuplicateCopies(
        const std::vector<CleanerService::DuplicateCopy> &copies) override;
    std::int64_t remainingSize(const std::string &path) override;

private:
    const CleanerEnvironment m_environment;
};

class SystemClock : public Clock
{
public:
    QDateTime now() const override;
};

// Reads the application's settings store.
class StoreSettingsReader : public SettingsReader
{
public:
    explicit StoreSettingsReader(const SettingsStore *store);
    std::optional<SettingsValue> value(const QString &key) const override;

private:
    const SettingsStore *m_store; // not owned; outlives every window
};
