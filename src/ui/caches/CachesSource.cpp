#include "ui/caches/CachesSource.h"

#include "viewmodel/ScannerViewModel.h"

ViewModelCachesSource::ViewModelCachesSource(ScannerViewModel *viewModel, QObject *parent)
    : CachesSource(parent)
    , m_viewModel(viewModel)
{
    using VM = ScannerViewModelState;
    connect(viewModel, &VM::cacheStateChanged, this, &FlowSource::stateChanged);
    // Each progress event changes some of the scanning screen's three values.
    connect(viewModel, &VM::categoriesChanged, this, &FlowSource::scanProgressChanged);
    connect(viewModel, &VM::scannedSizeSoFarChanged, this, &FlowSource::scanProgressChanged);
    connect(viewModel, &VM::allScanCategoryNamesChanged, this, &FlowSource::scanProgressChanged);
    connect(viewModel, &VM::doneScanCategoryNamesChanged, this, &FlowSource::scanProgressChanged);
    connect(viewModel, &VM::cleaningItemNameChanged, this, &FlowSource::cleaningChanged);
    connect(viewModel, &VM::cleaningProgressChanged, this, &FlowSource::cleaningChanged);
    connect(viewModel, &VM::categoriesChanged, this, &CachesSource::itemsChanged);
    connect(viewModel, &VM::cacheScanStoppedEarlyChanged, this, &CachesSource::itemsChanged);
    connect(viewModel, &VM::cacheUnmeasuredNotesChanged, this, &CachesSource::itemsChanged);
}

ScanFlowState ViewModelCachesSource::state() const
{
    return m_viewModel->cacheState();
}
QString ViewModelCachesSource::cleaningItemName() const
{
    return m_viewModel->cleaningItemName();
}
double ViewModelCachesSource::cleaningProgress() const
{
    return m_viewModel->cleaningProgress();
}
void ViewModelCachesSource::start()
{
    m_viewModel->startCacheScan();
}
void ViewModelCachesSource::stop()
{
    m_viewModel->stopCacheScan();
}
void ViewModelCachesSource::requestCleanConfirmation()
{
    m_viewModel->setShowCleanConfirmation(true);
}
void ViewModelCachesSource::dismissCompletion()
{
    m_viewModel->dismissCacheCompletion();
}
QStringList ViewModelCachesSource::categoryNames() const
{
    return m_viewModel->categoryNames();
}
std::int64_t ViewModelCachesSource::scannedSizeSoFar() const
{
    return m_viewModel->scannedSizeSoFar();
}
QString ViewModelCachesSource::pendingScanCategoryNames() const
{
    return m_viewModel->pendingScanCategoryNames();
}
CleanupCategoryList ViewModelCachesSource::categories() const
{
    return m_viewModel->categories();
}
bool ViewModelCachesSource::isStoppedEarly() const
{
    return m_viewModel->cacheScanStoppedEarly();
}
QStringList ViewModelCachesSource::unmeasuredNotes() const
{
    return m_viewModel->cacheUnmeasuredNotes();
}
CleanupItemList ViewModelCachesSource::selectedItems() const
{
    return m_viewModel->selectedCacheItems();
}
std::int64_t ViewModelCachesSource::selectedSize() const
{
    return m_viewModel->selectedCacheSize();
}
