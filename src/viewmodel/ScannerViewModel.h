#pragma once

#include "engines/UsageEvents.h"
#include "model/CleanupItem.h"
#include "model/DuplicateFileItem.h"
#include "viewmodel/AppStorageBacked.h"
#include "viewmodel/FlowRunner.h"
#include "viewmodel/LargeFileFigures.h"
#include "viewmodel/ScannerServices.h"
#include "viewmodel/ScannerViewModelState.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

class FolderAccessManager;

// What one scan works on, computed on the GUI thread at its start and handed to the worker.
struct ScanScope
{
    ScanRoots roots;
    PathSet excluded;
};

// The access a flow's run took: the root-disk path and the granted folders on which access was
// started, each to be ended exactly once with endScopedAccess.
struct ScopedAccessToken
{
    std::optional<std::string> rootURL;
    std::vector<std::string> folderURLs;
};

// The window's one state holder: it runs every scan, analysis and cleaning the window offers, one
// flow per tool section, and keeps what the screens show (ScannerViewModelState). GUI thread.
// Every engine call runs on the shared executor through FlowRunner; results come back as plain
// values and records are built here. A stop or a new start returns at once and drops what the
// old run sends later; destruction does the same and ends the access its runs still hold.
// The FolderAccessManager and the duplicate hash cache are the process's own, shared with other
// windows (the hash cache lives in the scan engines). Each flow's operations are implemented in
// their own file (CacheFlow.cpp, FolderFlows.cpp, ...); flow-private steps live in a friend
// struct of that file, so a new flow adds here only its public operations and that friend line.
class ScannerViewModel final : public ScannerViewModelState
{
    Q_OBJECT

public:
    // The minimum a large file must reach, in MiB: the stored setting when it is a whole number
    // from 1 to this, else 100. The limit keeps the size in bytes within 64 bits.
    static constexpr std::int64_t MaxLargeFilesMinSizeMB = 8'796'093'022'207;
    static constexpr std::int64_t DefaultLargeFilesMinSizeMB = 100;

    // `folderAccess` is not owned and outlives the view model; its excluded paths are restored
    // by its owner. `services` must be complete.
    ScannerViewModel(
        ScannerServices services, FolderAccessManager *folderAccess, QObject *parent = nullptr);
    ~ScannerViewModel() override;

    FolderAccessManager *folderAccessManager() const { return m_folderAccess; }
    std::int64_t largeFilesMinSizeMB() const { return m_largeFilesMinSizeMB.wrappedValue(); }

    // Access, roots, exclusions, scoped access and scan timing, shared by every flow.
    bool hasAnyAccess() const;
    PathSet excludedPathSet() const;
    ScanRoots scanRoots() const;
    ScanRoots userScanRoots() const;
    ScopedAccessToken beginScopedAccess();
    void endScopedAccess(const ScopedAccessToken &token);
    void markScanStarted(UsageEvents::ScanType scanType);
    void markScanFinished(UsageEvents::ScanType scanType, std::int64_t itemCount);

    // Developer-cache flow (CacheFlow.cpp).
    void startCacheScan();
    void stopCacheScan();
    void cleanSelectedCaches();
    void dismissCacheCompletion();
    std::int64_t selectedCacheSize() const;
    CleanupItemList selectedCacheItems() const;
    QStringList categoryNames() const;
    QString pendingScanCategoryNames() const;

    // node_modules flow (FolderFlows.cpp).
    void startNodeModulesScan();
    void stopNodeModulesScan();
    void cleanSelectedNodeModules();
    void dismissNodeModulesCompletion();
    // Every figure of the node_modules section follows the shown folders (both switches): a
    // folder they hide is neither counted nor cleaned, even while it stays selected.
    std::int64_t selectedNodeModulesSize() const;
    NodeModulesItemList selectedNodeModulesItems() const; // shown and selected, found order
    NodeModulesItemList shownNodeModulesItems() const; // found order
    NodeModulesItemList visibleNodeModulesItems() const; // shown, in the picker's order
    static const std::set<std::string, std::less<>> &toolingDirectoryNames();
    static bool isToolingPath(const std::string &path);
    // A node_modules that belongs to a tool, not a project: in an editor's folder, among the
    // global packages of the Node.js tools, or an editor's or tool's own install. Hidden by the
    // "Hide IDE / tooling" switch.
    bool isToolingItem(const NodeModulesItem &item) const;
    // A node_modules among the global packages of the Node.js tools: marked as such on its row.
    bool isGlobalInstall(const NodeModulesItem &item) const;
    // Not a global install, but what an editor or tool installed in its own place (the user's
    // application data or settings, an editor's folder): marked as such on its row.
    bool isToolInstall(const NodeModulesItem &item) const;

    // Project-folder flow (FolderFlows.cpp).
    void startProjectScan();
    void stopProjectScan();
    void cleanSelectedProjectGarbage();
    void dismissProjectCompletion();
    // Every figure of the project section follows the shown folders ("Hide < 1 MB"): a folder
    // the switch hides is neither offered, counted, nor cleaned, even while it stays selected.
    std::int64_t selectedProjectGarbageSize() const;
    ProjectGarbageItemList selectedProjectGarbageItems() const; // shown and selected, found order
    ProjectGarbageItemList shownProjectGarbageItems() const; // found order
    ProjectGarbageItemList visibleProjectGarbageItems() const; // shown, in the picker's order
    ProjectGarbageItemList topProjectGarbageItems() const; // the ten largest shown

    // Large-file flow (LargeFileFlow.cpp).
    void startLargeFilesScan();
    void stopLargeFilesScan();
    void cleanSelectedLargeFiles();
    void dismissLargeFilesCompletion();
    // What each listed large file frees, what its row shows; the files the last cleaning removed
    // are no longer listed, and the names it removed no longer keep any file's data.
    LargeFileFigures largeFileFigures() const;
    // What deleting all listed, or all selected, large files can give back: allocated bytes,
    // each file once, as the figures add them up.
    std::int64_t totalLargeFilesSize() const;
    std::int64_t selectedLargeFilesSize() const;
    LargeFileItemList selectedLargeFileItems() const;
    // In the picker's order; by size, the order of the figures the rows show.
    LargeFileItemList sortedLargeFileItems() const;

    // Duplicate flow (DuplicateFlow.cpp).
    void startDuplicateScan();
    void stopDuplicateScan();
    void cleanSelectedDuplicates();
    void dismissDuplicatesCompletion();
    std::int64_t totalWastedSize() const;
    std::int64_t selectedDuplicatesSize() const;
    DuplicateFileItemList selectedDuplicateItems() const;

    // Disk-analysis flow (DiskFlow.cpp).
    void startDiskAnalysis();
    void stopDiskAnalysis();

private:
    friend struct CacheFlowSteps;
    friend struct FolderFlowSteps;
    friend struct LargeFileFlowSteps;
    friend struct DuplicateFlowSteps;
    friend struct DiskFlowSteps;

    // The roots and exclusions of a start of `scanType` (scanRoots or userScanRoots, as the type
    // asks), or none when the start must be refused for want of access: no access at all, or
    // access whose folders all failed to resolve, which would scan nothing and report "clean".
    std::optional<ScanScope> startScope(UsageEvents::ScanType scanType) const;
    // Runs `work` on a worker for `run`, with scoped access begun now and ended once the work has
    // returned (or at teardown, if it never does).
    void runWithScopedAccess(
        const FlowRunner::Run &run, std::function<void(const FlowRunner::Events &)> work);
    // Whether the root-disk grant is active and names a folder.
    std::optional<std::string> activeRootDisk() const;
    // The normalised path of every reachable granted folder whose bookmark resolves, in order.
    ScanRoots resolvedGrantedFolders() const;

    ScannerServices m_services;
    FolderAccessManager *m_folderAccess; // not owned; the process's one, outlives the view model
    AppStorageBacked<std::int64_t> m_largeFilesMinSizeMB;
    // The names of hard-linked large files that cleanings removed since the scan, and the
    // cleanings' shared record of them: a name left of such a file changed its status time by
    // its sibling's removal, not by any change of its own.
    LargeFileFigures::RemovedNames m_lfRemovedNames;
    std::shared_ptr<CleanerService::FileCleaning> m_lfFileCleaning
        = std::make_shared<CleanerService::FileCleaning>();
    FlowRunner m_runner { this, m_services.executor };
};
