#pragma once

#include "analysis/DiskSpaceService.h"
#include "analysis/DuplicateScanner.h"
#include "concurrency/CancellationToken.h"
#include "engines/CacheCategoryData.h"
#include "engines/CleanerService.h"
#include "engines/GlobalPackageFolders.h"
#include "engines/LargeFileScanner.h"
#include "engines/NodeModulesScanner.h"
#include "engines/ProjectScanner.h"
#include "engines/ScannerService.h"
#include "model/FileIdentity.h"
#include "model/ScanPaths.h"
#include "platform/SettingsStore.h"

#include <QDateTime>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class Bookmark;
class Executor;
class Notifier;
class UsageAnalytics;

using ScanRoots = std::vector<std::string>;

// The scans, as the view model's workers call them. Each call blocks its worker until the engine
// has finished and sends nothing after it returns; callbacks come from the engine's own threads,
// several at once. Cancelling the token makes a call return soon, except where the kernel holds a
// read (the view model never waits for it).
class ScanEngines
{
public:
    virtual ~ScanEngines() = default;

    virtual std::vector<CacheCategoryData> scanCaches(const ScanRoots &roots,
        const PathSet &excluded, const ScannerService::ProgressCallback &progress,
        const CancellationToken &token)
        = 0;
    virtual void scanNodeModules(const ScanRoots &roots, const PathSet &excluded,
        const CancellationToken &token, const NodeModulesScanner::FindCallback &onItem,
        const NodeModulesScanner::ProgressCallback &onProgress)
        = 0;
    virtual void scanProjects(const ScanRoots &roots, const PathSet &excluded,
        const CancellationToken &token, const ProjectScanner::FindCallback &onItem,
        const ProjectScanner::ProgressCallback &onProgress)
        = 0;
    virtual void scanLargeFiles(std::int64_t minSize, const ScanRoots &roots,
        const PathSet &excluded, const CancellationToken &token,
        const LargeFileScanner::FindCallback &onItem,
        const LargeFileScanner::ProgressCallback &onProgress)
        = 0;
    virtual std::vector<DuplicateScanner::Group> scanDuplicates(const ScanRoots &roots,
        const PathSet &excluded, const DuplicateScanner::ProgressCallback &progress,
        const CancellationToken &token)
        = 0;
    virtual DiskSpaceInfo analyzeDisk(const ScanRoots &roots, const PathSet &excluded,
        const CancellationToken &token, const DiskSpaceService::ProgressCallback &progress)
        = 0;
};

// The deletions, as the view model's cleaning workers call them: one item (or one duplicate
// group) per call, given as plain values copied on the GUI thread. Each call blocks its worker
// until the item is gone or has failed; progress comes from the removing thread. Never cancelled.
class CleanerEngine
{
public:
    virtual ~CleanerEngine() = default;

    virtual CleanOutcome deleteCacheItem(
        const CacheItemData &item, const CleanerService::Progress &progress)
        = 0;
    virtual CleanOutcome runDockerCleanup(const CacheItemData &item) = 0;
    // The rules of one cleaning of node_modules or project folders, from the cleaner's own
    // environment and the scan roots as it begins (the cleaner never deletes one of them).
    virtual std::shared_ptr<CleanerService::FolderCleaning> beginFolderCleaning(
        const ScanRoots &roots)
        = 0;
    // `run`: from beginFolderCleaning, shared by the folders of one cleaning, so that the rules
    // are read once per run.
    virtual CleanOutcome deleteNodeModules(const CleanerService::NodeModulesData &item,
        CleanerService::FolderCleaning &run, const CleanerService::Progress &progress)
        = 0;
    virtual CleanOutcome deleteProjectGarbage(const CleanerService::ProjectGarbageData &item,
        CleanerService::FolderCleaning &run, const CleanerService::Progress &progress)
        = 0;
    // A large file, refused unless it is still what the scan saw. `run` is shared by the files
    // of one cleaning, so that every selected name of a hard-linked file can go.
    virtual CleanOutcome deleteFile(const std::string &path, std::int64_t size,
        const std::optional<FileIdentity> &expected, CleanerService::FileCleaning &run)
        = 0;
    // The selected copies of one duplicate group, always keeping one copy; one outcome per copy.
    virtual std::vector<CleanOutcome> deleteDuplicateCopies(
        const std::vector<CleanerService::DuplicateCopy> &copies)
        = 0;
    // What a partial removal left of a folder item: its allocated bytes as the folder scans
    // measure them, on the item's own mount only, 0 when only empty folders or empty files
    // remain.
    virtual std::int64_t remainingSize(const std::string &path) = 0;
};

// The time of day, for scan durations.
class Clock
{
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const = 0;
};

// Reads the stored settings; GUI thread.
class SettingsReader
{
public:
    virtual ~SettingsReader() = default;
    virtual std::optional<SettingsValue> value(const QString &key) const = 0;
};

// Everything the view model reaches outside itself. The scans and the cleaner are shared with the
// workers that call them, so a worker that outlives the view model still has them; the rest is
// used on the GUI thread only and must outlive the view model (not owned).
struct ScannerServices
{
    std::shared_ptr<ScanEngines> scans;
    std::shared_ptr<CleanerEngine> cleaner;
    Notifier *notifier = nullptr; // not owned
    UsageAnalytics *usageEvents = nullptr; // not owned
    const Clock *clock = nullptr; // not owned
    const SettingsReader *settings = nullptr; // not owned
    // Starts and ends access on the root-disk grant; the same instance the access managers use.
    Bookmark *access = nullptr; // not owned
    Executor *executor = nullptr; // not owned; shared by every window
    // Where the Node.js tools keep global packages; null: nowhere.
    std::shared_ptr<const GlobalPackageFolders> globalPackages;
};
