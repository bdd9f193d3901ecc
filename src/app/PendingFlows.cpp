#include "app/PendingFlows.h"

#include "model/DuplicateFileGroup.h"
#include "platform/Logging.h"
#include "viewmodel/ScannerViewModel.h"

namespace PendingFlows {

std::int64_t totalLargeFilesSize(const ScannerViewModel &viewModel)
{
    std::int64_t total = 0;
    for (const auto &item : viewModel.largeFileItems())
        total += item->size();
    return total;
}

std::int64_t totalWastedSize(const ScannerViewModel &viewModel)
{
    std::int64_t total = 0;
    for (const auto &group : viewModel.duplicateGroups())
        total += group->wastedSize();
    return total;
}

CleanSelection largeFilesSelection(const ScannerViewModel &viewModel)
{
    CleanSelection selection;
    for (const auto &item : viewModel.largeFileItems()) {
        if (item->isSelected()) {
            ++selection.count;
            selection.bytes += item->size();
        }
    }
    return selection;
}

CleanSelection duplicatesSelection(const ScannerViewModel &viewModel)
{
    CleanSelection selection;
    for (const auto &group : viewModel.duplicateGroups()) {
        for (const auto &item : group->items()) {
            if (item->isSelected()) {
                ++selection.count;
                selection.bytes += item->size();
            }
        }
    }
    return selection;
}

void cleanSelectedLargeFiles(ScannerViewModel &)
{
    qCWarning(lcScannerViewModel) << "Large-file cleaning is not available in this build";
}

void cleanSelectedDuplicates(ScannerViewModel &)
{
    qCWarning(lcScannerViewModel) << "Duplicate cleaning is not available in this build";
}

} // namespace PendingFlows
