#include "ui/tools/ViewModelSources.h"

#include "viewmodel/ScannerViewModel.h"

ViewModelNodeModulesSource::ViewModelNodeModulesSource(ScannerViewModel *viewModel, QObject *parent)
    : NodeModulesSource(parent)
    , m_viewModel(viewModel)
{
    using VM = ScannerViewModelState;
    connect(viewModel, &VM::nmStateChanged, this, &ToolFlowSource::stateChanged);
    connect(
        viewModel, &VM::nodeModulesFoundCountChanged, this, &ToolFlowSource::scanProgressChanged);
    connect(viewModel, &VM::nmCleaningItemNameChanged, this, &ToolFlowSource::cleaningChanged);
    connect(viewModel, &VM::nmCleaningProgressChanged, this, &ToolFlowSource::cleaningChanged);
    connect(viewModel, &VM::nodeModulesItemsChanged, this, &ToolFlowSource::itemsChanged);
    connect(
        viewModel, &VM::nodeModulesScanStoppedEarlyChanged, this, &ToolFlowSource::itemsChanged);
    connect(viewModel, &VM::nmSortOrderChanged, this, &ToolFlowSource::optionsChanged);
    connect(viewModel, &VM::nmHideSmallChanged, this, &ToolFlowSource::optionsChanged);
    connect(viewModel, &VM::nmHideToolingChanged, this, &ToolFlowSource::optionsChanged);
}

ScanFlowState ViewModelNodeModulesSource::state() const
{
    return m_viewModel->nmState();
}
std::int64_t ViewModelNodeModulesSource::foundCount() const
{
    return m_viewModel->nodeModulesFoundCount();
}
QString ViewModelNodeModulesSource::cleaningItemName() const
{
    return m_viewModel->nmCleaningItemName();
}
double ViewModelNodeModulesSource::cleaningProgress() const
{
    return m_viewModel->nmCleaningProgress();
}
bool ViewModelNodeModulesSource::isStoppedEarly() const
{
    return m_viewModel->nodeModulesScanStoppedEarly();
}
void ViewModelNodeModulesSource::start()
{
    m_viewModel->startNodeModulesScan();
}
void ViewModelNodeModulesSource::stop()
{
    m_viewModel->stopNodeModulesScan();
}
void ViewModelNodeModulesSource::dismissCompletion()
{
    m_viewModel->dismissNodeModulesCompletion();
}
void ViewModelNodeModulesSource::requestCleanConfirmation()
{
    m_viewModel->setShowNodeModulesCleanConfirmation(true);
}
NodeModulesSortOrder ViewModelNodeModulesSource::sortOrder() const
{
    return m_viewModel->nmSortOrder();
}
void ViewModelNodeModulesSource::setSortOrder(NodeModulesSortOrder order)
{
    m_viewModel->setNmSortOrder(order);
}
NodeModulesItemList ViewModelNodeModulesSource::items() const
{
    return m_viewModel->nodeModulesItems();
}
NodeModulesItemList ViewModelNodeModulesSource::visibleItems() const
{
    return m_viewModel->visibleNodeModulesItems();
}
NodeModulesItemList ViewModelNodeModulesSource::selectedItems() const
{
    return m_viewModel->selectedNodeModulesItems();
}
std::int64_t ViewModelNodeModulesSource::selectedSize() const
{
    return m_viewModel->selectedNodeModulesSize();
}
bool ViewModelNodeModulesSource::hideSmall() const
{
    return m_viewModel->nmHideSmall();
}
void ViewModelNodeModulesSource::setHideSmall(bool hide)
{
    m_viewModel->setNmHideSmall(hide);
}
bool ViewModelNodeModulesSource::hideTooling() const
{
    return m_viewModel->nmHideTooling();
}
void ViewModelNodeModulesSource::setHideTooling(bool hide)
{
    m_viewModel->setNmHideTooling(hide);
}
bool ViewModelNodeModulesSource::isGlobalInstall(const NodeModulesItem &item) const
{
    return m_viewModel->isGlobalInstall(item);
}
bool ViewModelNodeModulesSource::isToolInstall(const NodeModulesItem &item) const
{
    return m_viewModel->isToolInstall(item);
}

ViewModelProjectSource::ViewModelProjectSource(ScannerViewModel *viewModel, QObject *parent)
    : ProjectSource(parent)
    , m_viewModel(viewModel)
{
    using VM = ScannerViewModelState;
    connect(viewModel, &VM::projStateChanged, this, &ToolFlowSource::stateChanged);
    connect(viewModel, &VM::projectFoundCountChanged, this, &ToolFlowSource::scanProgressChanged);
    connect(viewModel, &VM::projCleaningItemNameChanged, this, &ToolFlowSource::cleaningChanged);
    connect(viewModel, &VM::projCleaningProgressChanged, this, &ToolFlowSource::cleaningChanged);
    connect(viewModel, &VM::projectGarbageItemsChanged, this, &ToolFlowSource::itemsChanged);
    connect(viewModel, &VM::projectScanStoppedEarlyChanged, this, &ToolFlowSource::itemsChanged);
    connect(viewModel, &VM::projSortOrderChanged, this, &ToolFlowSource::optionsChanged);
    connect(viewModel, &VM::projHideSmallChanged, this, &ToolFlowSource::optionsChanged);
}

ScanFlowState ViewModelProjectSource::state() const
{
    return m_viewModel->projState();
}
std::int64_t ViewModelProjectSource::foundCount() const
{
    return m_viewModel->projectFoundCount();
}
QString ViewModelProjectSource::cleaningItemName() const
{
    return m_viewModel->projCleaningItemName();
}
double ViewModelProjectSource::cleaningProgress() const
{
    return m_viewModel->projCleaningProgress();
}
bool ViewModelProjectSource::isStoppedEarly() const
{
    return m_viewModel->projectScanStoppedEarly();
}
void ViewModelProjectSource::start()
{
    m_viewModel->startProjectScan();
}
void ViewModelProjectSource::stop()
{
    m_viewModel->stopProjectScan();
}
void ViewModelProjectSource::dismissCompletion()
{
    m_viewModel->dismissProjectCompletion();
}
void ViewModelProjectSource::requestCleanConfirmation()
{
    m_viewModel->setShowProjectCleanConfirmation(true);
}
NodeModulesSortOrder ViewModelProjectSource::sortOrder() const
{
    return m_viewModel->projSortOrder();
}
void ViewModelProjectSource::setSortOrder(NodeModulesSortOrder order)
{
    m_viewModel->setProjSortOrder(order);
}
ProjectGarbageItemList ViewModelProjectSource::items() const
{
    return m_viewModel->projectGarbageItems();
}
ProjectGarbageItemList ViewModelProjectSource::visibleItems() const
{
    return m_viewModel->visibleProjectGarbageItems();
}
ProjectGarbageItemList ViewModelProjectSource::topItems() const
{
    return m_viewModel->topProjectGarbageItems();
}
ProjectGarbageItemList ViewModelProjectSource::selectedItems() const
{
    return m_viewModel->selectedProjectGarbageItems();
}
std::int64_t ViewModelProjectSource::selectedSize() const
{
    return m_viewModel->selectedProjectGarbageSize();
}
bool ViewModelProjectSource::hideSmall() const
{
    return m_viewModel->projHideSmall();
}
void ViewModelProjectSource::setHideSmall(bool hide)
{
    m_viewModel->setProjHideSmall(hide);
}

ViewModelLargeFilesSource::ViewModelLargeFilesSource(ScannerViewModel *viewModel, QObject *parent)
    : LargeFilesSource(parent)
    , m_viewModel(viewModel)
{
    using VM = ScannerViewModelState;
    connect(viewModel, &VM::largeFilesStateChanged, this, &ToolFlowSource::stateChanged);
    connect(
        viewModel, &VM::largeFilesFoundCountChanged, this, &ToolFlowSource::scanProgressChanged);
    connect(viewModel, &VM::lfScanProgressChanged, this, &ToolFlowSource::scanProgressChanged);
    connect(viewModel, &VM::lfCleaningItemNameChanged, this, &ToolFlowSource::cleaningChanged);
    connect(viewModel, &VM::lfCleaningProgressChanged, this, &ToolFlowSource::cleaningChanged);
    connect(viewModel, &VM::largeFileItemsChanged, this, &ToolFlowSource::itemsChanged);
    connect(viewModel, &VM::largeFilesScanStoppedEarlyChanged, this, &ToolFlowSource::itemsChanged);
    // The listed threshold is part of what the results say about the list.
    connect(viewModel, &VM::largeFilesResultsMinSizeMBChanged, this, &ToolFlowSource::itemsChanged);
    connect(viewModel, &VM::lfSortOrderChanged, this, &ToolFlowSource::optionsChanged);
}

ScanFlowState ViewModelLargeFilesSource::state() const
{
    return m_viewModel->largeFilesState();
}
std::int64_t ViewModelLargeFilesSource::foundCount() const
{
    return m_viewModel->largeFilesFoundCount();
}
double ViewModelLargeFilesSource::scanProgress() const
{
    return m_viewModel->lfScanProgress();
}
QString ViewModelLargeFilesSource::cleaningItemName() const
{
    return m_viewModel->lfCleaningItemName();
}
double ViewModelLargeFilesSource::cleaningProgress() const
{
    return m_viewModel->lfCleaningProgress();
}
bool ViewModelLargeFilesSource::isStoppedEarly() const
{
    return m_viewModel->largeFilesScanStoppedEarly();
}
void ViewModelLargeFilesSource::start()
{
    m_viewModel->startLargeFilesScan();
}
void ViewModelLargeFilesSource::stop()
{
    m_viewModel->stopLargeFilesScan();
}
void ViewModelLargeFilesSource::dismissCompletion()
{
    m_viewModel->dismissLargeFilesCompletion();
}
void ViewModelLargeFilesSource::requestCleanConfirmation()
{
    m_viewModel->setShowLargeFilesCleanConfirmation(true);
}
NodeModulesSortOrder ViewModelLargeFilesSource::sortOrder() const
{
    return m_viewModel->lfSortOrder();
}
void ViewModelLargeFilesSource::setSortOrder(NodeModulesSortOrder order)
{
    m_viewModel->setLfSortOrder(order);
}
LargeFileItemList ViewModelLargeFilesSource::items() const
{
    return m_viewModel->largeFileItems();
}
LargeFileItemList ViewModelLargeFilesSource::sortedItems() const
{
    return m_viewModel->sortedLargeFileItems();
}
std::int64_t ViewModelLargeFilesSource::totalSize() const
{
    return m_viewModel->totalLargeFilesSize();
}
LargeFileItemList ViewModelLargeFilesSource::selectedItems() const
{
    return m_viewModel->selectedLargeFileItems();
}
std::int64_t ViewModelLargeFilesSource::selectedSize() const
{
    return m_viewModel->selectedLargeFilesSize();
}
std::int64_t ViewModelLargeFilesSource::currentMinSizeMB() const
{
    return m_viewModel->largeFilesMinSizeMB();
}
std::int64_t ViewModelLargeFilesSource::listedMinSizeMB() const
{
    return m_viewModel->largeFilesResultsMinSizeMB();
}
