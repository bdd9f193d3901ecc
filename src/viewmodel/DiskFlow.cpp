/*
 * Runs the disk analysis on a worker and applies its progress and result to the view model on the
 * GUI thread. startDiskAnalysis resets the disk properties, opens a run on the DiskAnalysis lane
 * and hands the analysis to runWithScopedAccess. Each progress event and the final info are posted
 * back as DiskFlowSteps calls. Both steps act only while the disk state reads scanning.
 */
#include "viewmodel/ScannerViewModel.h"

#include "platform/Logging.h"
#include "platform/PathText.h"
#include "viewmodel/FlowSupport.h"

using UsageEvents::ScanType;

// The disk-analysis flow's steps. The analysis runs on a worker with the run's token, so a stop
// ends its walks; what a stopped or superseded analysis still sends is dropped by its generation.
struct DiskFlowSteps
{
    static void applyProgress(ScannerViewModel &vm, const DiskSpaceService::ScanProgress &event)
    {
        if (!vm.diskState().isScanning())
            return;
        // A negative count leaves the bar as it is; a total below 1 gives 0, otherwise 3 of 12
        // categories gives 0.25.
        if (event.completedCategories >= 0) {
            vm.m_diskScanProgress.set(event.totalCategories < 1
                    ? 0.0
                    : static_cast<double>(event.completedCategories)
                        / static_cast<double>(event.totalCategories));
        }
        // Empty names keep the text already shown.
        if (!event.lastCategoryName.empty())
            vm.m_diskScanLastCategory.set(pathText(event.lastCategoryName));
        if (!event.currentScanningPath.empty())
            vm.m_diskScanCurrentPath.set(pathText(event.currentScanningPath));
    }

    static void finish(ScannerViewModel &vm, const DiskSpaceInfo &info)
    {
        if (!vm.diskState().isScanning())
            return;
        vm.m_diskSpaceInfo.set(info);
        vm.m_diskState.set(ScanFlowState::results());
        // The bar is set full even when the last progress event stopped short of the total.
        vm.m_diskScanProgress.set(1.0);
        vm.m_diskScanCurrentPath.set(QString());
        // The analysis reports its number of categories as the found count.
        vm.markScanFinished(
            ScanType::DiskAnalyzer, static_cast<std::int64_t>(info.categories.size()));
    }
};

void ScannerViewModel::startDiskAnalysis()
{
    const auto scope = startScope(ScanType::DiskAnalyzer);
    // Without a scope nothing starts: the alert shows and the state goes back to idle.
    if (!scope) {
        qCCritical(lcScannerViewModel, "No disk access — cannot analyze disk");
        m_showNoAccessAlert.set(true);
        m_diskState.set(ScanFlowState::idle());
        return;
    }
    const FlowRunner::Run run = m_runner.begin(Lane::DiskAnalysis);
    m_diskState.set(ScanFlowState::scanning());
    markScanStarted(ScanType::DiskAnalyzer);
    m_diskSpaceInfo.set(std::nullopt);
    m_diskScanProgress.set(0.0);
    m_diskScanLastCategory.set(QString());
    m_diskScanCurrentPath.set(QString());
    m_diskAnalysisTask.set(run.generation);

    runWithScopedAccess(run,
        [this, scans = m_services.scans, scope = *scope, token = run.token](
            const FlowRunner::Events &events) {
            DiskSpaceInfo info = scans->analyzeDisk(scope.roots, scope.excluded, *token,
                [this, events](const DiskSpaceService::ScanProgress &event) {
                    events.post([this, event] { DiskFlowSteps::applyProgress(*this, event); });
                });
            events.post([this, info = std::move(info)] { DiskFlowSteps::finish(*this, info); });
        });
}

void ScannerViewModel::stopDiskAnalysis()
{
    // The state becomes results with no info. The info stays the nullopt set at start, and finish,
    // seeing no scanning state, no longer applies a late result.
    m_runner.stop(Lane::DiskAnalysis);
    m_diskAnalysisTask.set(std::nullopt);
    m_diskState.set(ScanFlowState::results());
    m_diskScanCurrentPath.set(QString());
}
