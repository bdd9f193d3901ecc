#include "ui/tools/ViewModelSources.h"

#include "viewmodel/ScannerViewModel.h"

namespace {

using VM = ScannerViewModelState;

} // namespace

ViewModelNodeModulesSource::ViewModelNodeModulesSource(ScannerViewModel *viewModel, QObject *parent)
    : ViewModelFlowSource(viewModel,
        { .state = &VM::nmState,
            .stateChanged = &VM::nmStateChanged,
            .start = &ScannerViewModel::startNodeModulesScan,
            .stop = &ScannerViewModel::stopNodeModulesScan,
            .cleaningItemName = &VM::nmCleaningItemName,
            .cleaningItemNameChanged = &VM::nmCleaningItemNameChanged,
            .cleaningProgress = &VM::nmCleaningProgress,
            .cleaningProgressChanged = &VM::nmCleaningProgressChanged,
            .setShowCleanConfirmation = &VM::setShowNodeModulesCleanConfirmation,
            .dismissCompletion = &ScannerViewModel::dismissNodeModulesCompletion },
        parent)
{
    connect(
        viewModel, &VM::nodeModulesFoundCountChanged, this, &ToolFlowSource::scanProgressChanged);
    connect(viewModel, &VM::nodeModulesItemsChanged, this, &ToolFlowSource::itemsChanged);
    connect(
        viewModel, &VM::nodeModulesScanStoppedEarlyChanged, this, &ToolFlowSource::itemsChanged);
    connect(viewModel, &VM::nmSortOrderChanged, this, &ToolFlowSource::optionsChanged);
    connect(viewModel, &VM::nmHideSmallChanged, this, &ToolFlowSource::optionsChanged);
    connect(viewModel, &VM::nmHideToolingChanged, this, &ToolFlowSource::optionsChanged);
}

std::int64_t ViewModelNodeModulesSource::foundCount() const
{
    return viewModel()->nodeModulesFoundCount();
}
bool ViewModelNodeModulesSource::isStoppedEarly() const
{
    return viewModel()->nodeModulesScanStoppedEarly();
}
NodeModulesSortOrder ViewModelNodeModulesSource::sortOrder() const
{
    return viewModel()->nmSortOrder();
}
void ViewModelNodeModulesSource::setSortOrder(NodeModulesSortOrder order)
{
    viewModel()->setNmSortOrder(order);
}
NodeModulesItemList ViewModelNodeModulesSource::items() const
{
    return viewModel()->nodeModulesItems();
}
NodeModulesItemList ViewModelNodeModulesSource::visibleItems() const
{
    return viewModel()->visibleNodeModulesItems();
}
NodeModulesItemList ViewModelNodeModulesSource::selectedItems() const
{
    return viewModel()->selectedNodeModulesItems();
}
std::int64_t ViewModelNodeModulesSource::selectedSize() const
{
    return viewModel()->selectedNodeModulesSize();
}
bool ViewModelNodeModulesSource::hideSmall() const
{
    return viewModel()->nmHideSmall();
}
void ViewModelNodeModulesSource::setHideSmall(bool hide)
{
    viewModel()->setNmHideSmall(hide);
}
bool ViewModelNodeModulesSource::hideTooling() const
{
    return viewModel()->nmHideTooling();
}
void ViewModelNodeModulesSource::setHideTooling(bool hide)
{
    viewModel()->setNmHideTooling(hide);
}
bool ViewModelNodeModulesSource::isGlobalInstall(const NodeModulesItem &item) const
{
    return viewModel()->isGlobalInstall(item);
}
bool ViewModelNodeModulesSource::isToolInstall(const NodeModulesItem &item) const
{
    return viewModel()->isToolInstall(item);
}

ViewModelProjectSource::ViewModelProjectSource(ScannerViewModel *viewModel, QObject *parent)
    : ViewModelFlowSource(viewModel,
        { .state = &VM::projState,
            .stateChanged = &VM::projStateChanged,
            .start = &ScannerViewModel::startProjectScan,
            .stop = &ScannerViewModel::stopProjectScan,
            .cleaningItemName = &VM::projCleaningItemName,
            .cleaningItemNameChanged = &VM::projCleaningItemNameChanged,
            .cleaningProgress = &VM::projCleaningProgress,
            .cleaningProgressChanged = &VM::projCleaningProgressChanged,
            .setShowCleanConfirmation = &VM::setShowProjectCleanConfirmation,
            .dismissCompletion = &ScannerViewModel::dismissProjectCompletion },
        parent)
{
    connect(viewModel, &VM::projectFoundCountChanged, this, &ToolFlowSource::scanProgressChanged);
    connect(viewModel, &VM::projectGarbageItemsChanged, this, &ToolFlowSource::itemsChanged);
    connect(viewModel, &VM::projectScanStoppedEarlyChanged, this, &ToolFlowSource::itemsChanged);
    connect(viewModel, &VM::projSortOrderChanged, this, &ToolFlowSource::optionsChanged);
    connect(viewModel, &VM::projHideSmallChanged, this, &ToolFlowSource::optionsChanged);
}

std::int64_t ViewModelProjectSource::foundCount() const
{
    return viewModel()->projectFoundCount();
}
bool ViewModelProjectSource::isStoppedEarly() const
{
    return viewModel()->projectScanStoppedEarly();
}
NodeModulesSortOrder ViewModelProjectSource::sortOrder() const
{
    return viewModel()->projSortOrder();
}
void ViewModelProjectSource::setSortOrder(NodeModulesSortOrder order)
{
    viewModel()->setProjSortOrder(order);
}
ProjectGarbageItemList ViewModelProjectSource::items() const
{
    return viewModel()->projectGarbageItems();
}
ProjectGarbageItemList ViewModelProjectSource::visibleItems() const
{
    return viewModel()->visibleProjectGarbageItems();
}
ProjectGarbageItemList ViewModelProjectSource::topItems() const
{
    return viewModel()->topProjectGarbageItems();
}
ProjectGarbageItemList ViewModelProjectSource::selectedItems() const
{
    return viewModel()->selectedProjectGarbageItems();
}
std::int64_t ViewModelProjectSource::selectedSize() const
{
    return viewModel()->selectedProjectGarbageSize();
}
bool ViewModelProjectSource::hideSmall() const
{
    return viewModel()->projHideSmall();
}
void ViewModelProjectSource::setHideSmall(bool hide)
{
    viewModel()->setProjHideSmall(hide);
}

ViewModelLargeFilesSource::ViewModelLargeFilesSource(ScannerViewModel *viewModel, QObject *parent)
    : ViewModelFlowSource(viewModel,
        { .state = &VM::largeFilesState,
            .stateChanged = &VM::largeFilesStateChanged,
            .start = &ScannerViewModel::startLargeFilesScan,
            .stop = &ScannerViewModel::stopLargeFilesScan,
            .cleaningItemName = &VM::lfCleaningItemName,
            .cleaningItemNameChanged = &VM::lfCleaningItemNameChanged,
            .cleaningProgress = &VM::lfCleaningProgress,
            .cleaningProgressChanged = &VM::lfCleaningProgressChanged,
            .setShowCleanConfirmation = &VM::setShowLargeFilesCleanConfirmation,
            .dismissCompletion = &ScannerViewModel::dismissLargeFilesCompletion },
        parent)
{
    connect(
        viewModel, &VM::largeFilesFoundCountChanged, this, &ToolFlowSource::scanProgressChanged);
    connect(viewModel, &VM::lfScanProgressChanged, this, &ToolFlowSource::scanProgressChanged);
    connect(viewModel, &VM::largeFileItemsChanged, this, &ToolFlowSource::itemsChanged);
    connect(viewModel, &VM::largeFilesScanStoppedEarlyChanged, this, &ToolFlowSource::itemsChanged);
    // The listed threshold is part of what the results say about the list.
    connect(viewModel, &VM::largeFilesResultsMinSizeMBChanged, this, &ToolFlowSource::itemsChanged);
    connect(viewModel, &VM::lfSortOrderChanged, this, &ToolFlowSource::optionsChanged);
}

std::int64_t ViewModelLargeFilesSource::foundCount() const
{
    return viewModel()->largeFilesFoundCount();
}
double ViewModelLargeFilesSource::scanProgress() const
{
    return viewModel()->lfScanProgress();
}
bool ViewModelLargeFilesSource::isStoppedEarly() const
{
    return viewModel()->largeFilesScanStoppedEarly();
}
NodeModulesSortOrder ViewModelLargeFilesSource::sortOrder() const
{
    return viewModel()->lfSortOrder();
}
void ViewModelLargeFilesSource::setSortOrder(NodeModulesSortOrder order)
{
    viewModel()->setLfSortOrder(order);
}
LargeFileItemList ViewModelLargeFilesSource::items() const
{
    return viewModel()->largeFileItems();
}
LargeFileItemList ViewModelLargeFilesSource::sortedItems() const
{
    return viewModel()->sortedLargeFileItems();
}
std::int64_t ViewModelLargeFilesSource::totalSize() const
{
    return viewModel()->totalLargeFilesSize();
}
LargeFileItemList ViewModelLargeFilesSource::selectedItems() const
{
    return viewModel()->selectedLargeFileItems();
}
std::int64_t ViewModelLargeFilesSource::selectedSize() const
{
    return viewModel()->selectedLargeFilesSize();
}
LargeFileFigures ViewModelLargeFilesSource::figures() const
{
    return viewModel()->largeFileFigures();
}
std::int64_t ViewModelLargeFilesSource::currentMinSizeMB() const
{
    return viewModel()->largeFilesMinSizeMB();
}
std::int64_t ViewModelLargeFilesSource::listedMinSizeMB() const
{
    return viewModel()->largeFilesResultsMinSizeMB();
}
