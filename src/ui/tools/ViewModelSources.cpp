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
