#include "viewmodel/ScannerViewModel.h"

#include "engines/ScanNotifications.h"
#include "platform/Logging.h"
#include "platform/PathText.h"
#include "viewmodel/FlowSupport.h"

#include <algorithm>
#include <utility>

using FlowSupport::CleanReport;
using UsageEvents::CleanType;
using UsageEvents::ScanType;

namespace {

constexpr std::int64_t MiB = 1'048'576;

} // namespace

// The large-file flow's steps. The scan runs on a worker and reports plain finds; the records are
// made here, on the GUI thread. Each file is deleted with the identity the scan saw, so a file
// replaced or rewritten since is refused and frees nothing.
struct LargeFileFlowSteps
{
    static void applyFind(ScannerViewModel &vm, const LargeFileFind &find)
    {
        // Overlapping granted folders report one file twice.
        const auto &items = vm.largeFileItems();
        const bool known = std::any_of(items.begin(), items.end(),
            [&find](const auto &item) { return item->path() == find.path; });
        if (known)
            return;
        auto item = LargeFileScanner::makeItem(find);
        vm.m_largeFileItems.change(
            [&item](LargeFileItemList &list) { ListOrder::insertBySize(list, std::move(item)); });
    }

    static void applyProgress(ScannerViewModel &vm, const LargeFileScanner::ScanProgress &event)
    {
        if (!vm.largeFilesState().isScanning())
            return;
        vm.m_largeFilesScanStatus.set(pathText(event.currentPath));
        // The walks report from several threads; the number shown never goes back within a scan.
        vm.m_largeFilesFoundCount.set(std::max(vm.largeFilesFoundCount(), event.foundCount));
        vm.m_lfScanProgress.set(event.fraction);
    }

    static void finishScan(ScannerViewModel &vm)
    {
        vm.m_isLargeFilesScanning.set(false);
        if (!vm.largeFilesState().isScanning())
            return;
        vm.m_largeFilesScanStoppedEarly.set(false);
        vm.m_largeFilesState.set(ScanFlowState::results());
        const auto count = static_cast<std::int64_t>(vm.largeFileItems().size());
        vm.markScanFinished(ScanType::LargeFiles, count);
        ScanNotifications::notifyLargeFilesScanComplete(
            *vm.m_services.notifier, count, vm.totalLargeFilesSize());
    }

    static void applyCleanReport(ScannerViewModel &vm, const CleanReport &report)
    {
        FlowSupport::applyCleanReport(report, vm.m_lfCleaningItemName, vm.m_lfCleaningProgress,
            vm.m_lastCleanedLargeFilePaths);
        if (report.isGone)
            noteNameGone(vm, report.path);
        FlowSupport::deselectUntouched(
            report, vm.largeFileItems(), [](const LargeFileItem &item) { return item.path(); });
    }

    // A name of a file with several is gone: the file has one name fewer, so its last listed
    // name becomes a file of its own.
    static void noteNameGone(ScannerViewModel &vm, const std::string &path)
    {
        for (const auto &item : vm.largeFileItems()) {
            if (item->path() == path && item->footprint().linkCount > 1) {
                ++vm.m_lfRemovedNames[LargeFileFigures::keyOf(*item)];
                return;
            }
        }
    }

    static void finishCleaning(ScannerViewModel &vm, const FlowSupport::CleanRunResult &result)
    {
        vm.m_largeFilesState.set(ScanFlowState::complete(result.freed, result.summary));
        FlowSupport::announceCleaningEnd(*vm.m_services.usageEvents, *vm.m_services.notifier,
            CleanType::LargeFiles, result.freed);
    }
};

void ScannerViewModel::startLargeFilesScan()
{
    const auto scope = startScope(ScanType::LargeFiles);
    if (!scope) {
        qCCritical(lcScannerViewModel, "No disk access — cannot scan large files");
        m_showNoAccessAlert.set(true);
        m_largeFilesState.set(ScanFlowState::idle());
        return;
    }
    const FlowRunner::Run run = m_runner.begin(Lane::LargeFileScan);
    m_lfCancellationToken.set(run.token);
    m_largeFilesState.set(ScanFlowState::scanning());
    markScanStarted(ScanType::LargeFiles);
    m_largeFilesScanStoppedEarly.set(false);
    m_largeFileItems.set({});
    m_lfRemovedNames.clear();
    m_lfFileCleaning = std::make_shared<CleanerService::FileCleaning>();
    m_isLargeFilesScanning.set(true);
    m_largeFilesScanStatus.set(QString());
    m_largeFilesFoundCount.set(0);
    m_lfScanProgress.set(0.0);
    // Read once per scan and kept with its results: the list answers to the threshold it was
    // made with, whatever the setting says later.
    const std::int64_t minSizeMB = largeFilesMinSizeMB();
    m_largeFilesResultsMinSizeMB.set(minSizeMB);
    m_lfScanTask.set(run.generation);

    runWithScopedAccess(run,
        [this, scans = m_services.scans, scope = *scope, token = run.token,
            minSize = minSizeMB * MiB](const FlowRunner::Events &events) {
            scans->scanLargeFiles(
                minSize, scope.roots, scope.excluded, *token,
                [this, events](const LargeFileFind &find) {
                    events.post([this, find] { LargeFileFlowSteps::applyFind(*this, find); });
                },
                [this, events](const LargeFileScanner::ScanProgress &event) {
                    events.post([this, event] { LargeFileFlowSteps::applyProgress(*this, event); });
                });
            events.post([this] { LargeFileFlowSteps::finishScan(*this); });
        });
}

void ScannerViewModel::stopLargeFilesScan()
{
    m_largeFilesScanStoppedEarly.set(true);
    m_runner.stop(Lane::LargeFileScan);
    m_lfCancellationToken.set(nullptr);
    m_lfScanTask.set(std::nullopt);
    m_isLargeFilesScanning.set(false);
    m_largeFilesScanStatus.set(QString());
    m_largeFilesState.set(ScanFlowState::results());
}

void ScannerViewModel::cleanSelectedLargeFiles()
{
    if (!hasAnyAccess()) {
        qCCritical(lcScannerViewModel, "No disk access — cannot clean large files");
        m_showNoAccessAlert.set(true);
        return;
    }
    const LargeFileItemList items = selectedLargeFileItems();
    UsageEvents::trackCleanConfirmed(*m_services.usageEvents, CleanType::LargeFiles, items.size());
    // Filled as the cleaner reports files gone: the dismissal removes only those.
    m_lastCleanedLargeFilePaths.set({});
    m_largeFilesState.set(ScanFlowState::cleaning());
    m_lfCleaningProgress.set(0.0);
    m_lfCleaningItemName.set(QString());

    std::vector<FlowSupport::CleanStep> steps;
    // Large Files lists every name of a hard-linked file; the cleanings of one scan's list let
    // all selected names go, in this run or a later one.
    const auto run = m_lfFileCleaning;
    for (const auto &item : items) {
        steps.push_back({ item->name(), item->path(), true,
            [cleaner = m_services.cleaner, path = item->path(), size = item->size(),
                identity = item->identity(), run](const CleanerService::Progress &) {
                return cleaner->deleteFile(path, size, identity, *run);
            },
            {} }); // a file is removed whole or not at all
    }
    runWithScopedAccess(m_runner.begin(Lane::LargeFileCleaning),
        [this, steps = std::move(steps),
            scope = FlowSupport::DeletionScope { userScanRoots(), excludedPathSet() }](
            const FlowRunner::Events &events) {
            const FlowSupport::CleanRunResult result
                = FlowSupport::runCleaning(steps, scope, events, [this](const CleanReport &report) {
                      LargeFileFlowSteps::applyCleanReport(*this, report);
                  });
            events.post([this, result] { LargeFileFlowSteps::finishCleaning(*this, result); });
        });
}

void ScannerViewModel::dismissLargeFilesCompletion()
{
    const LargeFileItemList kept = FlowSupport::withoutCleaned(largeFileItems(),
        lastCleanedLargeFilePaths(), [](const LargeFileItem &item) { return item.path(); });
    if (kept.size() != largeFileItems().size())
        m_largeFileItems.set(kept);
    m_lastCleanedLargeFilePaths.set({});
    m_largeFilesState.set(ScanFlowState::results());
}

LargeFileFigures ScannerViewModel::largeFileFigures() const
{
    return LargeFileFigures(
        FlowSupport::withoutCleaned(largeFileItems(), lastCleanedLargeFilePaths(),
            [](const LargeFileItem &item) { return item.path(); }),
        m_lfRemovedNames);
}

std::int64_t ScannerViewModel::totalLargeFilesSize() const
{
    return largeFileFigures().totalBytes();
}

std::int64_t ScannerViewModel::selectedLargeFilesSize() const
{
    return largeFileFigures().selectedBytes();
}

LargeFileItemList ScannerViewModel::selectedLargeFileItems() const
{
    return FlowSupport::selectedOf(largeFileItems());
}

LargeFileItemList ScannerViewModel::sortedLargeFileItems() const
{
    if (lfSortOrder() == NodeModulesSortOrder::size)
        return sortedByFigure(largeFileItems(), largeFileFigures());
    return ListOrder::sorted(largeFileItems(), lfSortOrder());
}
