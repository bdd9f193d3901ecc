#pragma once

#include "analysis/DiskSpaceService.h"
#include "concurrency/CancellationToken.h"
#include "model/DiskAccessManager.h"
#include "model/DuplicateFileGroup.h"
#include "model/LargeFileItem.h"
#include "model/NodeModulesItem.h"
#include "model/ProjectGarbageItem.h"
#include "model/ScanPaths.h"
#include "viewmodel/ListOrder.h"
#include "viewmodel/NodeModulesSortOrder.h"
#include "viewmodel/Observed.h"
#include "viewmodel/ScanFlowState.h"
#include "viewmodel/SidebarSection.h"

#include <QDateTime>
#include <QMap>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <optional>

// Start time of each running scan, keyed by its scan type's name.
using ScanStartTimes = QMap<QString, QDateTime>;
// The run a flow's task stands for: its generation, or none. Equal when it is the same run.
using TaskHandle = std::optional<quint64>;
using CancellationTokenRef = std::shared_ptr<CancellationToken>;
using NameSet = QSet<QString>;
using DuplicateFileGroupList = QList<std::shared_ptr<DuplicateFileGroup>>;
using OptionalSidebarSection = std::optional<SidebarSection>;
using OptionalDiskSpaceInfo = std::optional<DiskSpaceInfo>;
using OptionalText = std::optional<QString>;

// The observed state of the window's view model: every property the screens read, with its change
// signal, grouped by flow. Each is an Observed value, so one rule decides who hears of a write
// (an equal value notifies nobody; record lists, tokens, the disk-access manager and the disk
// analysis's result always notify; an edit in place always notifies). Screens write only the
// properties with a public setter; the rest are written by ScannerViewModel's operations.
// Paths are bytes (std::string) and compare as bytes; display texts are QStrings. GUI thread.
class ScannerViewModelState : public QObject
{
    Q_OBJECT
    // shared
    Q_PROPERTY(ScanStartTimes mvpScanStartedAt READ mvpScanStartedAt NOTIFY mvpScanStartedAtChanged)
    Q_PROPERTY(OptionalSidebarSection selectedSection READ selectedSection WRITE setSelectedSection
            NOTIFY selectedSectionChanged)
    Q_PROPERTY(DiskAccessManager *diskAccessManager READ diskAccessManager WRITE
            setDiskAccessManager NOTIFY diskAccessManagerChanged)
    Q_PROPERTY(bool showNoAccessAlert READ showNoAccessAlert WRITE setShowNoAccessAlert NOTIFY
            showNoAccessAlertChanged)
    // developer caches
    Q_PROPERTY(ScanFlowState cacheState READ cacheState NOTIFY cacheStateChanged)
    Q_PROPERTY(CleanupCategoryList categories READ categories NOTIFY categoriesChanged)
    Q_PROPERTY(std::int64_t scannedSizeSoFar READ scannedSizeSoFar NOTIFY scannedSizeSoFarChanged)
    Q_PROPERTY(QStringList allScanCategoryNames READ allScanCategoryNames NOTIFY
            allScanCategoryNamesChanged)
    Q_PROPERTY(NameSet doneScanCategoryNames READ doneScanCategoryNames NOTIFY
            doneScanCategoryNamesChanged)
    Q_PROPERTY(QString cleaningItemName READ cleaningItemName NOTIFY cleaningItemNameChanged)
    Q_PROPERTY(double cleaningProgress READ cleaningProgress NOTIFY cleaningProgressChanged)
    Q_PROPERTY(bool showCleanConfirmation READ showCleanConfirmation WRITE setShowCleanConfirmation
            NOTIFY showCleanConfirmationChanged)
    Q_PROPERTY(PathSet lastCleanedCachePaths READ lastCleanedCachePaths NOTIFY
            lastCleanedCachePathsChanged)
    Q_PROPERTY(TaskHandle cacheScanTask READ cacheScanTask NOTIFY cacheScanTaskChanged)
    Q_PROPERTY(
        bool cacheScanStoppedEarly READ cacheScanStoppedEarly NOTIFY cacheScanStoppedEarlyChanged)
    Q_PROPERTY(QStringList cacheUnmeasuredNotes READ cacheUnmeasuredNotes NOTIFY
            cacheUnmeasuredNotesChanged)
    // node_modules
    Q_PROPERTY(ScanFlowState nmState READ nmState NOTIFY nmStateChanged)
    Q_PROPERTY(
        NodeModulesItemList nodeModulesItems READ nodeModulesItems NOTIFY nodeModulesItemsChanged)
    Q_PROPERTY(
        bool isNodeModulesScanning READ isNodeModulesScanning NOTIFY isNodeModulesScanningChanged)
    Q_PROPERTY(QString nodeModulesScanStatus READ nodeModulesScanStatus NOTIFY
            nodeModulesScanStatusChanged)
    Q_PROPERTY(std::int64_t nodeModulesFoundCount READ nodeModulesFoundCount NOTIFY
            nodeModulesFoundCountChanged)
    Q_PROPERTY(bool showNodeModulesCleanConfirmation READ showNodeModulesCleanConfirmation WRITE
            setShowNodeModulesCleanConfirmation NOTIFY showNodeModulesCleanConfirmationChanged)
    Q_PROPERTY(PathSet lastCleanedNmPaths READ lastCleanedNmPaths NOTIFY lastCleanedNmPathsChanged)
    Q_PROPERTY(QString nmCleaningItemName READ nmCleaningItemName NOTIFY nmCleaningItemNameChanged)
    Q_PROPERTY(double nmCleaningProgress READ nmCleaningProgress NOTIFY nmCleaningProgressChanged)
    Q_PROPERTY(NodeModulesSortOrder nmSortOrder READ nmSortOrder WRITE setNmSortOrder NOTIFY
            nmSortOrderChanged)
    Q_PROPERTY(bool nmHideSmall READ nmHideSmall WRITE setNmHideSmall NOTIFY nmHideSmallChanged)
    Q_PROPERTY(
        bool nmHideTooling READ nmHideTooling WRITE setNmHideTooling NOTIFY nmHideToolingChanged)
    Q_PROPERTY(TaskHandle nmScanTask READ nmScanTask NOTIFY nmScanTaskChanged)
    Q_PROPERTY(CancellationTokenRef nmCancellationToken READ nmCancellationToken NOTIFY
            nmCancellationTokenChanged)
    Q_PROPERTY(bool nodeModulesScanStoppedEarly READ nodeModulesScanStoppedEarly NOTIFY
            nodeModulesScanStoppedEarlyChanged)
    // project folders
    Q_PROPERTY(ScanFlowState projState READ projState NOTIFY projStateChanged)
    Q_PROPERTY(ProjectGarbageItemList projectGarbageItems READ projectGarbageItems NOTIFY
            projectGarbageItemsChanged)
    Q_PROPERTY(bool isProjectScanning READ isProjectScanning NOTIFY isProjectScanningChanged)
    Q_PROPERTY(QString projectScanStatus READ projectScanStatus NOTIFY projectScanStatusChanged)
    Q_PROPERTY(
        std::int64_t projectFoundCount READ projectFoundCount NOTIFY projectFoundCountChanged)
    Q_PROPERTY(bool showProjectCleanConfirmation READ showProjectCleanConfirmation WRITE
            setShowProjectCleanConfirmation NOTIFY showProjectCleanConfirmationChanged)
    Q_PROPERTY(
        PathSet lastCleanedProjPaths READ lastCleanedProjPaths NOTIFY lastCleanedProjPathsChanged)
    Q_PROPERTY(
        QString projCleaningItemName READ projCleaningItemName NOTIFY projCleaningItemNameChanged)
    Q_PROPERTY(
        double projCleaningProgress READ projCleaningProgress NOTIFY projCleaningProgressChanged)
    Q_PROPERTY(NodeModulesSortOrder projSortOrder READ projSortOrder WRITE setProjSortOrder NOTIFY
            projSortOrderChanged)
    Q_PROPERTY(
        bool projHideSmall READ projHideSmall WRITE setProjHideSmall NOTIFY projHideSmallChanged)
    Q_PROPERTY(TaskHandle projScanTask READ projScanTask NOTIFY projScanTaskChanged)
    Q_PROPERTY(CancellationTokenRef projCancellationToken READ projCancellationToken NOTIFY
            projCancellationTokenChanged)
    Q_PROPERTY(bool projectScanStoppedEarly READ projectScanStoppedEarly NOTIFY
            projectScanStoppedEarlyChanged)
    // large files
    Q_PROPERTY(ScanFlowState largeFilesState READ largeFilesState NOTIFY largeFilesStateChanged)
    Q_PROPERTY(LargeFileItemList largeFileItems READ largeFileItems NOTIFY largeFileItemsChanged)
    Q_PROPERTY(
        bool isLargeFilesScanning READ isLargeFilesScanning NOTIFY isLargeFilesScanningChanged)
    Q_PROPERTY(
        QString largeFilesScanStatus READ largeFilesScanStatus NOTIFY largeFilesScanStatusChanged)
    Q_PROPERTY(std::int64_t largeFilesFoundCount READ largeFilesFoundCount NOTIFY
            largeFilesFoundCountChanged)
    Q_PROPERTY(double lfScanProgress READ lfScanProgress NOTIFY lfScanProgressChanged)
    Q_PROPERTY(bool showLargeFilesCleanConfirmation READ showLargeFilesCleanConfirmation WRITE
            setShowLargeFilesCleanConfirmation NOTIFY showLargeFilesCleanConfirmationChanged)
    Q_PROPERTY(PathSet lastCleanedLargeFilePaths READ lastCleanedLargeFilePaths NOTIFY
            lastCleanedLargeFilePathsChanged)
    Q_PROPERTY(QString lfCleaningItemName READ lfCleaningItemName NOTIFY lfCleaningItemNameChanged)
    Q_PROPERTY(double lfCleaningProgress READ lfCleaningProgress NOTIFY lfCleaningProgressChanged)
    Q_PROPERTY(NodeModulesSortOrder lfSortOrder READ lfSortOrder WRITE setLfSortOrder NOTIFY
            lfSortOrderChanged)
    Q_PROPERTY(TaskHandle lfScanTask READ lfScanTask NOTIFY lfScanTaskChanged)
    Q_PROPERTY(CancellationTokenRef lfCancellationToken READ lfCancellationToken NOTIFY
            lfCancellationTokenChanged)
    Q_PROPERTY(bool largeFilesScanStoppedEarly READ largeFilesScanStoppedEarly NOTIFY
            largeFilesScanStoppedEarlyChanged)
    Q_PROPERTY(std::int64_t largeFilesResultsMinSizeMB READ largeFilesResultsMinSizeMB NOTIFY
            largeFilesResultsMinSizeMBChanged)
    // duplicates
    Q_PROPERTY(ScanFlowState dupState READ dupState NOTIFY dupStateChanged)
    Q_PROPERTY(
        DuplicateFileGroupList duplicateGroups READ duplicateGroups NOTIFY duplicateGroupsChanged)
    Q_PROPERTY(bool isDuplicateScanning READ isDuplicateScanning NOTIFY isDuplicateScanningChanged)
    Q_PROPERTY(QString dupScanPhase READ dupScanPhase NOTIFY dupScanPhaseChanged)
    Q_PROPERTY(QString dupScanStatus READ dupScanStatus NOTIFY dupScanStatusChanged)
    Q_PROPERTY(std::int64_t dupFilesScanned READ dupFilesScanned NOTIFY dupFilesScannedChanged)
    Q_PROPERTY(double dupScanProgress READ dupScanProgress NOTIFY dupScanProgressChanged)
    Q_PROPERTY(bool showDuplicatesCleanConfirmation READ showDuplicatesCleanConfirmation WRITE
            setShowDuplicatesCleanConfirmation NOTIFY showDuplicatesCleanConfirmationChanged)
    Q_PROPERTY(
        PathSet lastCleanedDupPaths READ lastCleanedDupPaths NOTIFY lastCleanedDupPathsChanged)
    Q_PROPERTY(
        QString dupCleaningItemName READ dupCleaningItemName NOTIFY dupCleaningItemNameChanged)
    Q_PROPERTY(
        double dupCleaningProgress READ dupCleaningProgress NOTIFY dupCleaningProgressChanged)
    Q_PROPERTY(TaskHandle dupScanTask READ dupScanTask NOTIFY dupScanTaskChanged)
    Q_PROPERTY(CancellationTokenRef dupCancellationToken READ dupCancellationToken NOTIFY
            dupCancellationTokenChanged)
    Q_PROPERTY(bool dupScanStoppedEarly READ dupScanStoppedEarly NOTIFY dupScanStoppedEarlyChanged)
    // disk analysis
    Q_PROPERTY(ScanFlowState diskState READ diskState NOTIFY diskStateChanged)
    Q_PROPERTY(OptionalDiskSpaceInfo diskSpaceInfo READ diskSpaceInfo NOTIFY diskSpaceInfoChanged)
    Q_PROPERTY(double diskScanProgress READ diskScanProgress NOTIFY diskScanProgressChanged)
    Q_PROPERTY(
        QString diskScanLastCategory READ diskScanLastCategory NOTIFY diskScanLastCategoryChanged)
    Q_PROPERTY(
        QString diskScanCurrentPath READ diskScanCurrentPath NOTIFY diskScanCurrentPathChanged)
    Q_PROPERTY(OptionalText diskHoveredCategory READ diskHoveredCategory WRITE
            setDiskHoveredCategory NOTIFY diskHoveredCategoryChanged)
    Q_PROPERTY(TaskHandle diskAnalysisTask READ diskAnalysisTask NOTIFY diskAnalysisTaskChanged)

public:
    explicit ScannerViewModelState(QObject *parent = nullptr);

    // shared
    const ScanStartTimes &mvpScanStartedAt() const { return m_mvpScanStartedAt; }
    const OptionalSidebarSection &selectedSection() const { return m_selectedSection; }
    DiskAccessManager *diskAccessManager() const { return m_diskAccessManager; }
    bool showNoAccessAlert() const { return m_showNoAccessAlert; }
    // developer caches
    const ScanFlowState &cacheState() const { return m_cacheState; }
    const CleanupCategoryList &categories() const { return m_categories; }
    std::int64_t scannedSizeSoFar() const { return m_scannedSizeSoFar; }
    const QStringList &allScanCategoryNames() const { return m_allScanCategoryNames; }
    const NameSet &doneScanCategoryNames() const { return m_doneScanCategoryNames; }
    const QString &cleaningItemName() const { return m_cleaningItemName; }
    double cleaningProgress() const { return m_cleaningProgress; }
    bool showCleanConfirmation() const { return m_showCleanConfirmation; }
    const PathSet &lastCleanedCachePaths() const { return m_lastCleanedCachePaths; }
    const TaskHandle &cacheScanTask() const { return m_cacheScanTask; }
    bool cacheScanStoppedEarly() const { return m_cacheScanStoppedEarly; }
    // One line for each category whose tool is there but whose data the last scan could not
    // measure, with the reason ("Docker data could not be measured: ..."): such a category is
    // not in `categories`, yet the system is not clean because of it.
    const QStringList &cacheUnmeasuredNotes() const { return m_cacheUnmeasuredNotes; }
    // node_modules
    const ScanFlowState &nmState() const { return m_nmState; }
    const NodeModulesItemList &nodeModulesItems() const { return m_nodeModulesItems; }
    bool isNodeModulesScanning() const { return m_isNodeModulesScanning; }
    const QString &nodeModulesScanStatus() const { return m_nodeModulesScanStatus; }
    std::int64_t nodeModulesFoundCount() const { return m_nodeModulesFoundCount; }
    bool showNodeModulesCleanConfirmation() const { return m_showNodeModulesCleanConfirmation; }
    const PathSet &lastCleanedNmPaths() const { return m_lastCleanedNmPaths; }
    const QString &nmCleaningItemName() const { return m_nmCleaningItemName; }
    double nmCleaningProgress() const { return m_nmCleaningProgress; }
    NodeModulesSortOrder nmSortOrder() const { return m_nmSortOrder; }
    bool nmHideSmall() const { return m_nmHideSmall; }
    bool nmHideTooling() const { return m_nmHideTooling; }
    const TaskHandle &nmScanTask() const { return m_nmScanTask; }
    const CancellationTokenRef &nmCancellationToken() const { return m_nmCancellationToken; }
    bool nodeModulesScanStoppedEarly() const { return m_nodeModulesScanStoppedEarly; }
    // project folders
    const ScanFlowState &projState() const { return m_projState; }
    const ProjectGarbageItemList &projectGarbageItems() const { return m_projectGarbageItems; }
    bool isProjectScanning() const { return m_isProjectScanning; }
    const QString &projectScanStatus() const { return m_projectScanStatus; }
    std::int64_t projectFoundCount() const { return m_projectFoundCount; }
    bool showProjectCleanConfirmation() const { return m_showProjectCleanConfirmation; }
    const PathSet &lastCleanedProjPaths() const { return m_lastCleanedProjPaths; }
    const QString &projCleaningItemName() const { return m_projCleaningItemName; }
    double projCleaningProgress() const { return m_projCleaningProgress; }
    NodeModulesSortOrder projSortOrder() const { return m_projSortOrder; }
    bool projHideSmall() const { return m_projHideSmall; }
    const TaskHandle &projScanTask() const { return m_projScanTask; }
    const CancellationTokenRef &projCancellationToken() const { return m_projCancellationToken; }
    bool projectScanStoppedEarly() const { return m_projectScanStoppedEarly; }
    // large files
    const ScanFlowState &largeFilesState() const { return m_largeFilesState; }
    const LargeFileItemList &largeFileItems() const { return m_largeFileItems; }
    bool isLargeFilesScanning() const { return m_isLargeFilesScanning; }
    const QString &largeFilesScanStatus() const { return m_largeFilesScanStatus; }
    std::int64_t largeFilesFoundCount() const { return m_largeFilesFoundCount; }
    double lfScanProgress() const { return m_lfScanProgress; }
    bool showLargeFilesCleanConfirmation() const { return m_showLargeFilesCleanConfirmation; }
    const PathSet &lastCleanedLargeFilePaths() const { return m_lastCleanedLargeFilePaths; }
    const QString &lfCleaningItemName() const { return m_lfCleaningItemName; }
    double lfCleaningProgress() const { return m_lfCleaningProgress; }
    NodeModulesSortOrder lfSortOrder() const { return m_lfSortOrder; }
    const TaskHandle &lfScanTask() const { return m_lfScanTask; }
    const CancellationTokenRef &lfCancellationToken() const { return m_lfCancellationToken; }
    bool largeFilesScanStoppedEarly() const { return m_largeFilesScanStoppedEarly; }
    // The minimum, in MiB, that the listed files were found with (the setting may have changed
    // since); the default until a scan starts.
    std::int64_t largeFilesResultsMinSizeMB() const { return m_largeFilesResultsMinSizeMB; }
    // duplicates
    const ScanFlowState &dupState() const { return m_dupState; }
    const DuplicateFileGroupList &duplicateGroups() const { return m_duplicateGroups; }
    bool isDuplicateScanning() const { return m_isDuplicateScanning; }
    const QString &dupScanPhase() const { return m_dupScanPhase; }
    const QString &dupScanStatus() const { return m_dupScanStatus; }
    std::int64_t dupFilesScanned() const { return m_dupFilesScanned; }
    double dupScanProgress() const { return m_dupScanProgress; }
    bool showDuplicatesCleanConfirmation() const { return m_showDuplicatesCleanConfirmation; }
    const PathSet &lastCleanedDupPaths() const { return m_lastCleanedDupPaths; }
    const QString &dupCleaningItemName() const { return m_dupCleaningItemName; }
    double dupCleaningProgress() const { return m_dupCleaningProgress; }
    const TaskHandle &dupScanTask() const { return m_dupScanTask; }
    const CancellationTokenRef &dupCancellationToken() const { return m_dupCancellationToken; }
    bool dupScanStoppedEarly() const { return m_dupScanStoppedEarly; }
    // disk analysis
    const ScanFlowState &diskState() const { return m_diskState; }
    const OptionalDiskSpaceInfo &diskSpaceInfo() const { return m_diskSpaceInfo; }
    double diskScanProgress() const { return m_diskScanProgress; }
    const QString &diskScanLastCategory() const { return m_diskScanLastCategory; }
    const QString &diskScanCurrentPath() const { return m_diskScanCurrentPath; }
    const OptionalText &diskHoveredCategory() const { return m_diskHoveredCategory; }
    const TaskHandle &diskAnalysisTask() const { return m_diskAnalysisTask; }

    // Written by the screens, the sidebar and the main window.
    void setSelectedSection(OptionalSidebarSection value)
    {
        m_selectedSection.set(std::move(value));
    }
    void setDiskAccessManager(DiskAccessManager *value)
    {
        m_diskAccessManager.set(std::move(value));
    }
    void setShowNoAccessAlert(bool value) { m_showNoAccessAlert.set(std::move(value)); }
    void setShowCleanConfirmation(bool value) { m_showCleanConfirmation.set(std::move(value)); }
    void setShowNodeModulesCleanConfirmation(bool value)
    {
        m_showNodeModulesCleanConfirmation.set(std::move(value));
    }
    void setNmSortOrder(NodeModulesSortOrder value) { m_nmSortOrder.set(std::move(value)); }
    void setNmHideSmall(bool value) { m_nmHideSmall.set(std::move(value)); }
    void setNmHideTooling(bool value) { m_nmHideTooling.set(std::move(value)); }
    void setShowProjectCleanConfirmation(bool value)
    {
        m_showProjectCleanConfirmation.set(std::move(value));
    }
    void setProjSortOrder(NodeModulesSortOrder value) { m_projSortOrder.set(std::move(value)); }
    void setProjHideSmall(bool value) { m_projHideSmall.set(std::move(value)); }
    void setShowLargeFilesCleanConfirmation(bool value)
    {
        m_showLargeFilesCleanConfirmation.set(std::move(value));
    }
    void setLfSortOrder(NodeModulesSortOrder value) { m_lfSortOrder.set(std::move(value)); }
    void setShowDuplicatesCleanConfirmation(bool value)
    {
        m_showDuplicatesCleanConfirmation.set(std::move(value));
    }
    void setDiskHoveredCategory(OptionalText value) { m_diskHoveredCategory.set(std::move(value)); }

signals:
    // shared
    void mvpScanStartedAtChanged();
    void selectedSectionChanged();
    void diskAccessManagerChanged();
    void showNoAccessAlertChanged();
    // developer caches
    void cacheStateChanged();
    void categoriesChanged();
    void scannedSizeSoFarChanged();
    void allScanCategoryNamesChanged();
    void doneScanCategoryNamesChanged();
    void cleaningItemNameChanged();
    void cleaningProgressChanged();
    void showCleanConfirmationChanged();
    void lastCleanedCachePathsChanged();
    void cacheScanTaskChanged();
    void cacheScanStoppedEarlyChanged();
    void cacheUnmeasuredNotesChanged();
    // node_modules
    void nmStateChanged();
    void nodeModulesItemsChanged();
    void isNodeModulesScanningChanged();
    void nodeModulesScanStatusChanged();
    void nodeModulesFoundCountChanged();
    void showNodeModulesCleanConfirmationChanged();
    void lastCleanedNmPathsChanged();
    void nmCleaningItemNameChanged();
    void nmCleaningProgressChanged();
    void nmSortOrderChanged();
    void nmHideSmallChanged();
    void nmHideToolingChanged();
    void nmScanTaskChanged();
    void nmCancellationTokenChanged();
    void nodeModulesScanStoppedEarlyChanged();
    // project folders
    void projStateChanged();
    void projectGarbageItemsChanged();
    void isProjectScanningChanged();
    void projectScanStatusChanged();
    void projectFoundCountChanged();
    void showProjectCleanConfirmationChanged();
    void lastCleanedProjPathsChanged();
    void projCleaningItemNameChanged();
    void projCleaningProgressChanged();
    void projSortOrderChanged();
    void projHideSmallChanged();
    void projScanTaskChanged();
    void projCancellationTokenChanged();
    void projectScanStoppedEarlyChanged();
    // large files
    void largeFilesStateChanged();
    void largeFileItemsChanged();
    void isLargeFilesScanningChanged();
    void largeFilesScanStatusChanged();
    void largeFilesFoundCountChanged();
    void lfScanProgressChanged();
    void showLargeFilesCleanConfirmationChanged();
    void lastCleanedLargeFilePathsChanged();
    void lfCleaningItemNameChanged();
    void lfCleaningProgressChanged();
    void lfSortOrderChanged();
    void lfScanTaskChanged();
    void lfCancellationTokenChanged();
    void largeFilesScanStoppedEarlyChanged();
    void largeFilesResultsMinSizeMBChanged();
    // duplicates
    void dupStateChanged();
    void duplicateGroupsChanged();
    void isDuplicateScanningChanged();
    void dupScanPhaseChanged();
    void dupScanStatusChanged();
    void dupFilesScannedChanged();
    void dupScanProgressChanged();
    void showDuplicatesCleanConfirmationChanged();
    void lastCleanedDupPathsChanged();
    void dupCleaningItemNameChanged();
    void dupCleaningProgressChanged();
    void dupScanTaskChanged();
    void dupCancellationTokenChanged();
    void dupScanStoppedEarlyChanged();
    // disk analysis
    void diskStateChanged();
    void diskSpaceInfoChanged();
    void diskScanProgressChanged();
    void diskScanLastCategoryChanged();
    void diskScanCurrentPathChanged();
    void diskHoveredCategoryChanged();
    void diskAnalysisTaskChanged();

protected:
    template <typename T> using Property = Observed<ScannerViewModelState, T>;

    // shared
    Property<ScanStartTimes> m_mvpScanStartedAt { this,
        &ScannerViewModelState::mvpScanStartedAtChanged };
    Property<OptionalSidebarSection> m_selectedSection { this,
        &ScannerViewModelState::selectedSectionChanged, SidebarSection::caches };
    Property<DiskAccessManager *> m_diskAccessManager { this,
        &ScannerViewModelState::diskAccessManagerChanged, nullptr };
    Property<bool> m_showNoAccessAlert { this, &ScannerViewModelState::showNoAccessAlertChanged,
        false };
    // developer caches
    Property<ScanFlowState> m_cacheState { this, &ScannerViewModelState::cacheStateChanged };
    Property<CleanupCategoryList> m_categories { this, &ScannerViewModelState::categoriesChanged };
    Property<std::int64_t> m_scannedSizeSoFar { this,
        &ScannerViewModelState::scannedSizeSoFarChanged, 0 };
    Property<QStringList> m_allScanCategoryNames { this,
        &ScannerViewModelState::allScanCategoryNamesChanged };
    Property<NameSet> m_doneScanCategoryNames { this,
        &ScannerViewModelState::doneScanCategoryNamesChanged };
    Property<QString> m_cleaningItemName { this, &ScannerViewModelState::cleaningItemNameChanged };
    Property<double> m_cleaningProgress { this, &ScannerViewModelState::cleaningProgressChanged,
        0.0 };
    Property<bool> m_showCleanConfirmation { this,
        &ScannerViewModelState::showCleanConfirmationChanged, false };
    Property<PathSet> m_lastCleanedCachePaths { this,
        &ScannerViewModelState::lastCleanedCachePathsChanged };
    Property<TaskHandle> m_cacheScanTask { this, &ScannerViewModelState::cacheScanTaskChanged };
    Property<bool> m_cacheScanStoppedEarly { this,
        &ScannerViewModelState::cacheScanStoppedEarlyChanged, false };
    Property<QStringList> m_cacheUnmeasuredNotes { this,
        &ScannerViewModelState::cacheUnmeasuredNotesChanged };
    // node_modules
    Property<ScanFlowState> m_nmState { this, &ScannerViewModelState::nmStateChanged };
    Property<NodeModulesItemList> m_nodeModulesItems { this,
        &ScannerViewModelState::nodeModulesItemsChanged };
    Property<bool> m_isNodeModulesScanning { this,
        &ScannerViewModelState::isNodeModulesScanningChanged, false };
    Property<QString> m_nodeModulesScanStatus { this,
        &ScannerViewModelState::nodeModulesScanStatusChanged };
    Property<std::int64_t> m_nodeModulesFoundCount { this,
        &ScannerViewModelState::nodeModulesFoundCountChanged, 0 };
    Property<bool> m_showNodeModulesCleanConfirmation { this,
        &ScannerViewModelState::showNodeModulesCleanConfirmationChanged, false };
    Property<PathSet> m_lastCleanedNmPaths { this,
        &ScannerViewModelState::lastCleanedNmPathsChanged };
    Property<QString> m_nmCleaningItemName { this,
        &ScannerViewModelState::nmCleaningItemNameChanged };
    Property<double> m_nmCleaningProgress { this, &ScannerViewModelState::nmCleaningProgressChanged,
        0.0 };
    Property<NodeModulesSortOrder> m_nmSortOrder { this, &ScannerViewModelState::nmSortOrderChanged,
        NodeModulesSortOrder::size };
    Property<bool> m_nmHideSmall { this, &ScannerViewModelState::nmHideSmallChanged, true };
    Property<bool> m_nmHideTooling { this, &ScannerViewModelState::nmHideToolingChanged, true };
    Property<TaskHandle> m_nmScanTask { this, &ScannerViewModelState::nmScanTaskChanged };
    Property<CancellationTokenRef> m_nmCancellationToken { this,
        &ScannerViewModelState::nmCancellationTokenChanged };
    Property<bool> m_nodeModulesScanStoppedEarly { this,
        &ScannerViewModelState::nodeModulesScanStoppedEarlyChanged, false };
    // project folders
    Property<ScanFlowState> m_projState { this, &ScannerViewModelState::projStateChanged };
    Property<ProjectGarbageItemList> m_projectGarbageItems { this,
        &ScannerViewModelState::projectGarbageItemsChanged };
    Property<bool> m_isProjectScanning { this, &ScannerViewModelState::isProjectScanningChanged,
        false };
    Property<QString> m_projectScanStatus { this,
        &ScannerViewModelState::projectScanStatusChanged };
    Property<std::int64_t> m_projectFoundCount { this,
        &ScannerViewModelState::projectFoundCountChanged, 0 };
    Property<bool> m_showProjectCleanConfirmation { this,
        &ScannerViewModelState::showProjectCleanConfirmationChanged, false };
    Property<PathSet> m_lastCleanedProjPaths { this,
        &ScannerViewModelState::lastCleanedProjPathsChanged };
    Property<QString> m_projCleaningItemName { this,
        &ScannerViewModelState::projCleaningItemNameChanged };
    Property<double> m_projCleaningProgress { this,
        &ScannerViewModelState::projCleaningProgressChanged, 0.0 };
    Property<NodeModulesSortOrder> m_projSortOrder { this,
        &ScannerViewModelState::projSortOrderChanged, NodeModulesSortOrder::size };
    Property<bool> m_projHideSmall { this, &ScannerViewModelState::projHideSmallChanged, true };
    Property<TaskHandle> m_projScanTask { this, &ScannerViewModelState::projScanTaskChanged };
    Property<CancellationTokenRef> m_projCancellationToken { this,
        &ScannerViewModelState::projCancellationTokenChanged };
    Property<bool> m_projectScanStoppedEarly { this,
        &ScannerViewModelState::projectScanStoppedEarlyChanged, false };
    // large files
    Property<ScanFlowState> m_largeFilesState { this,
        &ScannerViewModelState::largeFilesStateChanged };
    Property<LargeFileItemList> m_largeFileItems { this,
        &ScannerViewModelState::largeFileItemsChanged };
    Property<bool> m_isLargeFilesScanning { this,
        &ScannerViewModelState::isLargeFilesScanningChanged, false };
    Property<QString> m_largeFilesScanStatus { this,
        &ScannerViewModelState::largeFilesScanStatusChanged };
    Property<std::int64_t> m_largeFilesFoundCount { this,
        &ScannerViewModelState::largeFilesFoundCountChanged, 0 };
    Property<double> m_lfScanProgress { this, &ScannerViewModelState::lfScanProgressChanged, 0.0 };
    Property<bool> m_showLargeFilesCleanConfirmation { this,
        &ScannerViewModelState::showLargeFilesCleanConfirmationChanged, false };
    Property<PathSet> m_lastCleanedLargeFilePaths { this,
        &ScannerViewModelState::lastCleanedLargeFilePathsChanged };
    Property<QString> m_lfCleaningItemName { this,
        &ScannerViewModelState::lfCleaningItemNameChanged };
    Property<double> m_lfCleaningProgress { this, &ScannerViewModelState::lfCleaningProgressChanged,
        0.0 };
    Property<NodeModulesSortOrder> m_lfSortOrder { this, &ScannerViewModelState::lfSortOrderChanged,
        NodeModulesSortOrder::size };
    Property<TaskHandle> m_lfScanTask { this, &ScannerViewModelState::lfScanTaskChanged };
    Property<CancellationTokenRef> m_lfCancellationToken { this,
        &ScannerViewModelState::lfCancellationTokenChanged };
    Property<bool> m_largeFilesScanStoppedEarly { this,
        &ScannerViewModelState::largeFilesScanStoppedEarlyChanged, false };
    Property<std::int64_t> m_largeFilesResultsMinSizeMB { this,
        &ScannerViewModelState::largeFilesResultsMinSizeMBChanged, 100 };
    // duplicates
    Property<ScanFlowState> m_dupState { this, &ScannerViewModelState::dupStateChanged };
    Property<DuplicateFileGroupList> m_duplicateGroups { this,
        &ScannerViewModelState::duplicateGroupsChanged };
    Property<bool> m_isDuplicateScanning { this, &ScannerViewModelState::isDuplicateScanningChanged,
        false };
    Property<QString> m_dupScanPhase { this, &ScannerViewModelState::dupScanPhaseChanged };
    Property<QString> m_dupScanStatus { this, &ScannerViewModelState::dupScanStatusChanged };
    Property<std::int64_t> m_dupFilesScanned { this, &ScannerViewModelState::dupFilesScannedChanged,
        0 };
    Property<double> m_dupScanProgress { this, &ScannerViewModelState::dupScanProgressChanged,
        -1.0 };
    Property<bool> m_showDuplicatesCleanConfirmation { this,
        &ScannerViewModelState::showDuplicatesCleanConfirmationChanged, false };
    Property<PathSet> m_lastCleanedDupPaths { this,
        &ScannerViewModelState::lastCleanedDupPathsChanged };
    Property<QString> m_dupCleaningItemName { this,
        &ScannerViewModelState::dupCleaningItemNameChanged };
    Property<double> m_dupCleaningProgress { this,
        &ScannerViewModelState::dupCleaningProgressChanged, 0.0 };
    Property<TaskHandle> m_dupScanTask { this, &ScannerViewModelState::dupScanTaskChanged };
    Property<CancellationTokenRef> m_dupCancellationToken { this,
        &ScannerViewModelState::dupCancellationTokenChanged };
    Property<bool> m_dupScanStoppedEarly { this, &ScannerViewModelState::dupScanStoppedEarlyChanged,
        false };
    // disk analysis
    Property<ScanFlowState> m_diskState { this, &ScannerViewModelState::diskStateChanged };
    Property<OptionalDiskSpaceInfo> m_diskSpaceInfo { this,
        &ScannerViewModelState::diskSpaceInfoChanged };
    Property<double> m_diskScanProgress { this, &ScannerViewModelState::diskScanProgressChanged,
        0.0 };
    Property<QString> m_diskScanLastCategory { this,
        &ScannerViewModelState::diskScanLastCategoryChanged };
    Property<QString> m_diskScanCurrentPath { this,
        &ScannerViewModelState::diskScanCurrentPathChanged };
    Property<OptionalText> m_diskHoveredCategory { this,
        &ScannerViewModelState::diskHoveredCategoryChanged };
    Property<TaskHandle> m_diskAnalysisTask { this,
        &ScannerViewModelState::diskAnalysisTaskChanged };
};
