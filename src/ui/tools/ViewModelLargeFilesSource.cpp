#include "ui/tools/ViewModelSources.h"

#include "platform/Logging.h"
#include "viewmodel/ListOrder.h"
#include "viewmodel/ScannerViewModel.h"

#include <QHash>

// ---- Adapter point: the large-file flow of the view model ----
// The screens need the view model's large-file operations and computed members, and the minimum
// size the listed scan used. While the view model's large-file flow is not built in
// (QB_HAS_LARGE_FILE_FLOW unset), the computed members are derived here from the view model's
// large-file list and options, and the operations only log. The listed threshold is recorded
// here, per view model, when this source starts a scan (every large-file scan starts from these
// screens), read from the same setting the view model reads at that start; once the view model
// keeps the threshold with its results, listedMinSizeMB() reads it from there instead.

namespace {

// The threshold of the last scan each view model started through this source.
QHash<const ScannerViewModel *, std::int64_t> &listedThresholds()
{
    static QHash<const ScannerViewModel *, std::int64_t> thresholds;
    return thresholds;
}

#ifndef QB_HAS_LARGE_FILE_FLOW
template <typename List> std::int64_t sumOfSizes(const List &items, bool selectedOnly)
{
    std::int64_t sum = 0;
    for (const auto &item : items) {
        if (!selectedOnly || item->isSelected())
            sum += item->size();
    }
    return sum;
}
#endif

} // namespace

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
    connect(viewModel, &VM::lfSortOrderChanged, this, &ToolFlowSource::optionsChanged);
    connect(viewModel, &QObject::destroyed, [viewModel] { listedThresholds().remove(viewModel); });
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
std::int64_t ViewModelLargeFilesSource::currentMinSizeMB() const
{
    return m_viewModel->largeFilesMinSizeMB();
}

std::int64_t ViewModelLargeFilesSource::listedMinSizeMB() const
{
    return listedThresholds().value(m_viewModel, m_viewModel->largeFilesMinSizeMB());
}

void ViewModelLargeFilesSource::start()
{
    // The view model reads the same setting once at its start, right below.
    listedThresholds().insert(m_viewModel, m_viewModel->largeFilesMinSizeMB());
#ifdef QB_HAS_LARGE_FILE_FLOW
    m_viewModel->startLargeFilesScan();
#else
    qCWarning(lcScannerViewModel) << "The large-file flow is not available in this build";
#endif
}

#ifdef QB_HAS_LARGE_FILE_FLOW

void ViewModelLargeFilesSource::stop()
{
    m_viewModel->stopLargeFilesScan();
}
void ViewModelLargeFilesSource::dismissCompletion()
{
    m_viewModel->dismissLargeFilesCompletion();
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

#else

void ViewModelLargeFilesSource::stop()
{
    qCWarning(lcScannerViewModel) << "The large-file flow is not available in this build";
}
void ViewModelLargeFilesSource::dismissCompletion()
{
    qCWarning(lcScannerViewModel) << "The large-file flow is not available in this build";
}
LargeFileItemList ViewModelLargeFilesSource::sortedItems() const
{
    return ListOrder::sorted(m_viewModel->largeFileItems(), m_viewModel->lfSortOrder());
}
std::int64_t ViewModelLargeFilesSource::totalSize() const
{
    return sumOfSizes(m_viewModel->largeFileItems(), false);
}
LargeFileItemList ViewModelLargeFilesSource::selectedItems() const
{
    LargeFileItemList selected = m_viewModel->largeFileItems();
    selected.removeIf([](const auto &item) { return !item->isSelected(); });
    return selected;
}
std::int64_t ViewModelLargeFilesSource::selectedSize() const
{
    return sumOfSizes(m_viewModel->largeFileItems(), true);
}

#endif
