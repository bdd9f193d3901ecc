#include "ui/caches/CachesSource.h"

#include "viewmodel/ScannerViewModel.h"

ViewModelCachesSource::ViewModelCachesSource(ScannerViewModel *viewModel, QObject *parent)
    : FlowSource(parent)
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
void ViewModelCachesSource::dismissCompletion()
{
    m_viewModel->dismissCacheCompletion();
}
