#include "viewmodel/ScannerViewModel.h"

#include "analysis/DuplicateGroupRecords.h"
#include "engines/ScanNotifications.h"
#include "model/HardLinkSet.h"
#include "platform/Logging.h"
#include "platform/PathText.h"
#include "viewmodel/FlowSupport.h"

#include <QSet>

#include <algorithm>

using FlowSupport::CleanReport;
using UsageEvents::CleanType;
using UsageEvents::ScanType;

namespace {

// One selected copy of a cleaning run: what the cleaning screen shows for it, and where its
// result is in its group's call (none when it was skipped without a call).
struct RunCopy
{
    std::string label;
    std::string path;
    std::optional<std::size_t> position;
};

// One group of a cleaning run: every copy with the scan's identity and the final selection, as
// the cleaner's keep-one-copy call takes them, and the copies of the run in group order.
struct RunGroup
{
    std::vector<CleanerService::DuplicateCopy> copies;
    std::vector<RunCopy> run;
};

} // namespace

// The duplicate flow's steps. Groups arrive once, when a scan runs to its end; the records are
// made here, on the GUI thread. Copies are deleted one group per cleaner call, which keeps at
// least one copy of every group and checks that a kept copy is still the file the scan saw.
struct DuplicateFlowSteps
{
    static void applyProgress(ScannerViewModel &vm, const DuplicateScanner::ScanProgress &event)
    {
        vm.m_dupScanPhase.set(pathText(event.phase));
        vm.m_dupScanStatus.set(pathText(event.currentPath));
        // Within a phase the count comes from several threads and never goes back on screen; a
        // phase opens with an event that names no file and counts nothing, and every event of
        // the phase before has arrived by then.
        const bool opensPhase = event.filesScanned == 0 && event.currentPath.empty();
        vm.m_dupFilesScanned.set(
            opensPhase ? 0 : std::max(vm.dupFilesScanned(), event.filesScanned));
        vm.m_dupScanProgress.set(event.fraction);
    }

    static void finishScan(ScannerViewModel &vm, const std::vector<DuplicateScanner::Group> &groups)
    {
        vm.m_isDuplicateScanning.set(false);
        if (!vm.dupState().isScanning())
            return;
        vm.m_duplicateGroups.set(makeDuplicateGroupRecords(groups));
        vm.m_dupScanStoppedEarly.set(false);
        vm.m_dupState.set(ScanFlowState::results());
        const auto count = static_cast<std::int64_t>(vm.duplicateGroups().size());
        vm.markScanFinished(ScanType::Duplicates, count);
        ScanNotifications::notifyDuplicatesScanComplete(
            *vm.m_services.notifier, count, vm.totalWastedSize());
    }

    // GUI thread: the groups holding a selected copy, as the cleaner will see them. A selected
    // copy outside the current scan roots or excluded is kept (and skipped in the run, 0 freed);
    // when every copy of a group is still selected, the cleaner keeps the first, so the run
    // leaves it out and it is never reported cleaned.
    static std::vector<RunGroup> planRun(
        const DuplicateFileGroupList &groups, const FlowSupport::DeletionScope &scope)
    {
        std::vector<RunGroup> plan;
        for (const auto &group : groups) {
            const DuplicateFileItemList &items = group->items();
            if (std::none_of(items.begin(), items.end(),
                    [](const auto &item) { return item->isSelected(); }))
                continue;
            RunGroup run;
            std::vector<bool> isSkipped;
            for (const auto &item : items) {
                const bool isAdmitted = scope.admits(item->path());
                isSkipped.push_back(item->isSelected() && !isAdmitted);
                run.copies.push_back(
                    { item->path(), item->identity(), item->isSelected() && isAdmitted });
            }
            const bool everySelected = std::all_of(run.copies.begin(), run.copies.end(),
                [](const auto &copy) { return copy.isSelected; });
            for (std::size_t i = 0; i < run.copies.size(); ++i) {
                const DuplicateFileItem &item = *items[static_cast<qsizetype>(i)];
                if (isSkipped[i]) {
                    qCCritical(lcScannerViewModel, "Skipped %s: outside the scan roots or excluded",
                        item.path().c_str());
                    run.run.push_back({ item.name(), item.path(), std::nullopt });
                } else if (run.copies[i].isSelected && !(everySelected && i == 0)) {
                    run.run.push_back({ item.name(), item.path(), i });
                }
            }
            plan.push_back(std::move(run));
        }
        return plan;
    }

    // Worker: one cleaner call per group, then one after-copy report per copy of the run.
    static FlowSupport::CleanRunResult runCleaning(CleanerEngine &cleaner,
        const std::vector<RunGroup> &plan, int total, const FlowRunner::Events &events,
        const std::function<void(const CleanReport &)> &report)
    {
        std::int64_t freed = 0;
        FlowSupport::CleanTally tally;
        int index = 0;
        for (const RunGroup &group : plan) {
            const bool anySelected = std::any_of(group.copies.begin(), group.copies.end(),
                [](const auto &copy) { return copy.isSelected; });
            // The screen names the group's first copy of the run while the group is cleaned.
            if (anySelected && !group.run.empty()) {
                const CleanReport starting { { group.run.front().label, 0, index, total, 0.0 }, {},
                    false, std::nullopt };
                events.post([report, starting] { report(starting); });
            }
            const std::vector<CleanOutcome> results = anySelected
                ? cleaner.deleteDuplicateCopies(group.copies)
                : std::vector<CleanOutcome> {};
            CleanOutcome skipped;
            skipped.status = CleanOutcome::Status::RefusedByRule;
            skipped.error = FlowSupport::OutsideScopeReason;
            for (const RunCopy &copy : group.run) {
                // A copy skipped here, or kept by the cleaner, is not gone and frees nothing.
                const CleanOutcome &outcome = copy.position && *copy.position < results.size()
                    ? results[*copy.position]
                    : skipped;
                const bool isGone = outcome.isGone();
                const std::int64_t copyFreed = isGone ? outcome.freedBytes : 0;
                freed += copyFreed;
                CleanReport after { { copy.label, copyFreed, index++, total, 1.0 }, copy.path,
                    isGone, std::nullopt, FlowSupport::isLeftUntouched(outcome) };
                events.post([report, after] { report(after); });
                tally.add(outcome, copy.label);
            }
        }
        return { freed, tally.summary() };
    }

    static void applyCleanReport(ScannerViewModel &vm, const CleanReport &report)
    {
        FlowSupport::applyCleanReport(
            report, vm.m_dupCleaningItemName, vm.m_dupCleaningProgress, vm.m_lastCleanedDupPaths);
        for (const auto &group : vm.duplicateGroups())
            FlowSupport::deselectUntouched(
                report, group->items(), [](const DuplicateFileItem &item) { return item.path(); });
    }

    static void finishCleaning(ScannerViewModel &vm, const FlowSupport::CleanRunResult &result)
    {
        vm.m_dupState.set(ScanFlowState::complete(result.freed, result.summary));
        FlowSupport::announceCleaningEnd(*vm.m_services.usageEvents, *vm.m_services.notifier,
            CleanType::Duplicates, result.freed);
    }
};

void ScannerViewModel::startDuplicateScan()
{
    const auto scope = startScope(ScanType::Duplicates);
    if (!scope) {
        qCCritical(lcScannerViewModel, "No disk access — cannot scan duplicates");
        m_showNoAccessAlert.set(true);
        m_dupState.set(ScanFlowState::idle());
        return;
    }
    const FlowRunner::Run run = m_runner.begin(Lane::DuplicateScan);
    m_dupCancellationToken.set(run.token);
    m_dupState.set(ScanFlowState::scanning());
    markScanStarted(ScanType::Duplicates);
    m_dupScanStoppedEarly.set(false);
    m_duplicateGroups.set({});
    m_isDuplicateScanning.set(true);
    m_dupScanPhase.set(QString());
    m_dupScanStatus.set(QString());
    m_dupFilesScanned.set(0);
    m_dupScanProgress.set(-1.0);
    m_dupScanTask.set(run.generation);

    runWithScopedAccess(run,
        [this, scans = m_services.scans, scope = *scope, token = run.token](
            const FlowRunner::Events &events) {
            auto groups = scans->scanDuplicates(
                scope.roots, scope.excluded,
                [this, events](const DuplicateScanner::ScanProgress &event) {
                    events.post([this, event] { DuplicateFlowSteps::applyProgress(*this, event); });
                },
                *token);
            events.post([this, groups = std::move(groups)] {
                DuplicateFlowSteps::finishScan(*this, groups);
            });
        });
}

void ScannerViewModel::stopDuplicateScan()
{
    m_dupScanStoppedEarly.set(true);
    m_runner.stop(Lane::DuplicateScan);
    m_dupCancellationToken.set(nullptr);
    m_dupScanTask.set(std::nullopt);
    m_isDuplicateScanning.set(false);
    m_dupScanPhase.set(QString());
    m_dupScanStatus.set(QString());
    m_dupState.set(ScanFlowState::results());
}

void ScannerViewModel::cleanSelectedDuplicates()
{
    if (!hasAnyAccess()) {
        qCCritical(lcScannerViewModel, "No disk access — cannot clean duplicates");
        m_showNoAccessAlert.set(true);
        return;
    }
    std::vector<RunGroup> plan = DuplicateFlowSteps::planRun(
        duplicateGroups(), FlowSupport::DeletionScope { userScanRoots(), excludedPathSet() });
    int total = 0;
    for (const RunGroup &group : plan)
        total += static_cast<int>(group.run.size());
    UsageEvents::trackCleanConfirmed(*m_services.usageEvents, CleanType::Duplicates, total);
    // Filled as the cleaner reports copies gone: the dismissal removes only those.
    m_lastCleanedDupPaths.set({});
    m_dupState.set(ScanFlowState::cleaning());
    m_dupCleaningProgress.set(0.0);
    m_dupCleaningItemName.set(QString());

    runWithScopedAccess(m_runner.begin(Lane::DuplicateCleaning),
        [this, cleaner = m_services.cleaner, plan = std::move(plan), total](
            const FlowRunner::Events &events) {
            const FlowSupport::CleanRunResult result = DuplicateFlowSteps::runCleaning(
                *cleaner, plan, total, events, [this](const CleanReport &report) {
                    DuplicateFlowSteps::applyCleanReport(*this, report);
                });
            events.post([this, result] { DuplicateFlowSteps::finishCleaning(*this, result); });
        });
}

void ScannerViewModel::dismissDuplicatesCompletion()
{
    const PathSet &cleaned = lastCleanedDupPaths();
    // A group goes only when the cleaning left one copy of its content. A removed name whose file
    // has other names (outside the scan, or left out as hard links) left its data on disk, a copy
    // the group no longer lists: such a group stays while two copies remain, so the section never
    // says no duplicates are left.
    QSet<const DuplicateFileGroup *> done;
    for (const auto &group : duplicateGroups()) {
        DuplicateFileItemList kept = FlowSupport::withoutCleaned(
            group->items(), cleaned, [](const DuplicateFileItem &item) { return item.path(); });
        if (kept.size() == group->items().size())
            continue;
        const auto copiesLeftElsewhere = std::count_if(
            group->items().begin(), group->items().end(), [&cleaned](const auto &item) {
                return cleaned.contains(item->path()) && item->footprint().linkCount > 1;
            });
        if (kept.size() + copiesLeftElsewhere < 2)
            done.insert(group.get());
        group->setItems(std::move(kept));
    }
    if (!done.isEmpty())
        m_duplicateGroups.change([&done](DuplicateFileGroupList &list) {
            list.removeIf([&done](const auto &group) { return done.contains(group.get()); });
        });
    m_lastCleanedDupPaths.set({});
    m_dupState.set(ScanFlowState::results());
}

std::int64_t ScannerViewModel::totalWastedSize() const
{
    std::int64_t total = 0;
    for (const auto &group : duplicateGroups())
        total += group->wastedSize();
    return total;
}

std::int64_t ScannerViewModel::selectedDuplicatesSize() const
{
    // What deleting them releases: a copy whose file has another name outside the selection (a
    // hard link the scan left out) frees nothing.
    return HardLinkSet::releasableBytes(selectedDuplicateItems());
}

DuplicateFileItemList ScannerViewModel::selectedDuplicateItems() const
{
    DuplicateFileItemList selected;
    for (const auto &group : duplicateGroups())
        selected.append(FlowSupport::selectedOf(group->items()));
    return selected;
}
