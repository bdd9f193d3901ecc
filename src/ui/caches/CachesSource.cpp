#include "ui/caches/CachesSource.h"

namespace {

using VM = ScannerViewModelState;

} // namespace

ViewModelCachesSource::ViewModelCachesSource(ScannerViewModel *viewModel, QObject *parent)
    : ViewModelFlowSource(viewModel,
        { .state = &VM::cacheState,
            .stateChanged = &VM::cacheStateChanged,
            .start = &ScannerViewModel::startCacheScan,
            .stop = &ScannerViewModel::stopCacheScan,
            .cleaningItemName = &VM::cleaningItemName,
            .cleaningItemNameChanged = &VM::cleaningItemNameChanged,
            .cleaningProgress = &VM::cleaningProgress,
            .cleaningProgressChanged = &VM::cleaningProgressChanged,
            .setShowCleanConfirmation = &VM::setShowCleanConfirmation,
            .dismissCompletion = &ScannerViewModel::dismissCacheCompletion },
        parent)
{
    // Each progress event changes some of the scanning screen's three values.
    connect(viewModel, &VM::categoriesChanged, this, &FlowSource::scanProgressChanged);
    connect(viewModel, &VM::scannedSizeSoFarChanged, this, &FlowSource::scanProgressChanged);
    connect(viewModel, &VM::allScanCategoryNamesChanged, this, &FlowSource::scanProgressChanged);
    connect(viewModel, &VM::doneScanCategoryNamesChanged, this, &FlowSource::scanProgressChanged);
    connect(viewModel, &VM::categoriesChanged, this, &CachesSource::itemsChanged);
    connect(viewModel, &VM::cacheScanStoppedEarlyChanged, this, &CachesSource::itemsChanged);
    connect(viewModel, &VM::cacheUnmeasuredNotesChanged, this, &CachesSource::itemsChanged);
}

QStringList ViewModelCachesSource::categoryNames() const
{
    return viewModel()->categoryNames();
}
std::int64_t ViewModelCachesSource::scannedSizeSoFar() const
{
    return viewModel()->scannedSizeSoFar();
}
QString ViewModelCachesSource::pendingScanCategoryNames() const
{
    return viewModel()->pendingScanCategoryNames();
}
CleanupCategoryList ViewModelCachesSource::categories() const
{
    return viewModel()->categories();
}
bool ViewModelCachesSource::isStoppedEarly() const
{
    return viewModel()->cacheScanStoppedEarly();
}
QStringList ViewModelCachesSource::unmeasuredNotes() const
{
    return viewModel()->cacheUnmeasuredNotes();
}
CleanupItemList ViewModelCachesSource::selectedItems() const
{
    return viewModel()->selectedCacheItems();
}
std::int64_t ViewModelCachesSource::selectedSize() const
{
    return viewModel()->selectedCacheSize();
}
