#include "viewmodel/ScannerViewModel.h"

#include "engines/CacheCategoryData.h"
#include "engines/ScanNotifications.h"
#include "model/FolderAccessManager.h"
#include "platform/ByteCountFormatter.h"
#include "platform/Logging.h"
#include "viewmodel/FlowSupport.h"

#include <algorithm>

using FlowSupport::CleanReport;
using UsageEvents::CleanType;
using UsageEvents::ScanType;

// The developer-cache flow's steps: the scan runs on a worker and reports categories as plain
// values; records are built here, on the GUI thread.
struct CacheFlowSteps
{
    static void applyScanProgress(ScannerViewModel &vm, const ScannerService::ScanProgress &event)
    {
        if (!vm.cacheState().isScanning())
            return;
        const QString name = QString::fromStdString(event.categoryName);
        if (event.completedCategory) {
            const QString finished = QString::fromStdString(event.completedCategory->name);
            const auto &listed = vm.categories();
            const bool known = std::any_of(listed.begin(), listed.end(),
                [&finished](const auto &category) { return category->name() == finished; });
            if (!known) {
                auto record = CacheRecords::buildCategory(*event.completedCategory);
                vm.m_categories.change([&record](CleanupCategoryList &categories) {
                    categories.append(std::move(record));
                    ListOrder::sortByTotalSize(categories);
                });
            }
            vm.m_scannedSizeSoFar.set(totalOf(vm.categories()));
        }
        if (event.unmeasured) {
            const QString note = unmeasuredNote(name, *event.unmeasured);
            if (!vm.cacheUnmeasuredNotes().contains(note))
                vm.m_cacheUnmeasuredNotes.change(
                    [&note](QStringList &notes) { notes.append(note); });
        }
        if (event.categoryDone) {
            NameSet done = vm.doneScanCategoryNames();
            done.insert(name);
            vm.m_doneScanCategoryNames.set(std::move(done));
        } else if (!vm.allScanCategoryNames().contains(name)) {
            vm.m_allScanCategoryNames.change([&name](QStringList &names) { names.append(name); });
        }
    }

    static void finishScan(ScannerViewModel &vm, const std::vector<CacheCategoryData> &result)
    {
        if (!vm.cacheState().isScanning())
            return;
        CleanupCategoryList categories;
        for (const CacheCategoryData &category : result)
            categories.append(CacheRecords::buildCategory(category));
        vm.m_categories.set(std::move(categories));
        vm.m_cacheScanStoppedEarly.set(false);
        vm.m_cacheState.set(ScanFlowState::results());

        std::int64_t itemCount = 0;
        for (const auto &category : vm.categories())
            itemCount += category->items().size();
        vm.markScanFinished(ScanType::Caches, itemCount);

        const std::int64_t total = totalOf(vm.categories());
        if (total >= 1) {
            const qsizetype count = vm.categories().size();
            const QString body = QStringLiteral("Found ") + formatByteCount(total)
                + QStringLiteral(" of reclaimable space across ") + QString::number(count)
                + (count == 1 ? QStringLiteral(" category.") : QStringLiteral(" categories."));
            ScanNotifications::postScanNotification(*vm.m_services.notifier,
                QStringLiteral("Scan Complete"), body, QStringLiteral("scan-complete"));
        }
    }

    static void applyCleanProgress(ScannerViewModel &vm, const CleanReport &report)
    {
        FlowSupport::applyCleanReport(
            report, vm.m_cleaningItemName, vm.m_cleaningProgress, vm.m_lastCleanedCachePaths);
        // Each category's total follows its items' sizes by itself.
        for (const auto &category : vm.categories()) {
            const auto path = [](const CleanupItem &item) { return item.path(); };
            FlowSupport::applyRemainingSize(report, category->items(), path);
            FlowSupport::deselectUntouched(report, category->items(), path);
        }
    }

    static void finishCleaning(ScannerViewModel &vm, const FlowSupport::CleanRunResult &result)
    {
        vm.m_cacheState.set(ScanFlowState::complete(result.freed, result.summary));
        FlowSupport::announceCleaningEnd(
            *vm.m_services.usageEvents, *vm.m_services.notifier, CleanType::Caches, result.freed);
    }

    // "Docker data could not be measured: the Docker daemon did not answer within 30 seconds."
    static QString unmeasuredNote(
        const QString &category, const DockerService::MeasureFailure &failure)
    {
        using Reason = DockerService::MeasureFailure::Reason;
        QString reason;
        switch (failure.reason) {
        case Reason::NoAnswer: {
            // Whole seconds, rounded up: a limit is never shown shorter than it was.
            const auto seconds = (failure.limit.count() + 999) / 1000;
            reason = QStringLiteral("the Docker daemon did not answer within %1 %2")
                         .arg(seconds)
                         .arg(seconds == 1 ? QStringLiteral("second") : QStringLiteral("seconds"));
            break;
        }
        case Reason::Failed:
            reason = QStringLiteral("the docker command failed (is the Docker daemon running?)");
            break;
        case Reason::NotStarted:
            reason = QStringLiteral("the docker command could not be started");
            break;
        case Reason::Crashed:
            reason = QStringLiteral("the docker command stopped unexpectedly");
            break;
        case Reason::TooMuchOutput:
            reason = QStringLiteral("the docker command printed far more than expected");
            break;
        case Reason::Unreadable:
            reason = QStringLiteral("the docker command printed something that could not be read");
            break;
        case Reason::Stopped:
            reason = QStringLiteral("the scan was stopped");
            break;
        }
        return category + QStringLiteral(" data could not be measured: ") + reason
            + QStringLiteral(".");
    }

    static std::int64_t totalOf(const CleanupCategoryList &categories)
    {
        std::int64_t total = 0;
        for (const auto &category : categories)
            total += category->totalSize();
        return total;
    }
};

void ScannerViewModel::startCacheScan()
{
    const auto scope = startScope(ScanType::Caches);
    if (!scope) {
        qCCritical(lcScannerViewModel, "No disk access — cannot scan caches");
        m_showNoAccessAlert.set(true);
        m_cacheState.set(ScanFlowState::idle());
        return;
    }
    const FlowRunner::Run run = m_runner.begin(Lane::CacheScan);
    m_cacheState.set(ScanFlowState::scanning());
    markScanStarted(ScanType::Caches);
    m_cacheScanStoppedEarly.set(false);
    m_cacheUnmeasuredNotes.set({});
    m_categories.set({});
    m_scannedSizeSoFar.set(0);
    m_allScanCategoryNames.set({});
    m_doneScanCategoryNames.set({});

    const DiskAccessManager *disk = diskAccessManager();
    std::vector<std::string> reachable;
    for (const GrantedFolder &folder : m_folderAccess->grantedFolders()) {
        if (folder.isReachable)
            reachable.push_back(folder.path);
    }
    qCInfo(lcScannerViewModel,
        "startCacheScan: hasRootDisk=%s, folderBookmarks=%s, roots=%s, excluded=%s",
        disk && disk->hasAccess() ? "true" : "false",
        qUtf8Printable(FlowSupport::describe(reachable)),
        qUtf8Printable(FlowSupport::describe(scope->roots)),
        qUtf8Printable(FlowSupport::describe(scope->excluded)));

    m_cacheScanTask.set(run.generation);
    runWithScopedAccess(run,
        [this, scans = m_services.scans, scope = *scope, token = run.token](
            const FlowRunner::Events &events) {
            auto result = scans->scanCaches(
                scope.roots, scope.excluded,
                [this, events](const ScannerService::ScanProgress &event) {
                    events.post([this, event] { CacheFlowSteps::applyScanProgress(*this, event); });
                },
                *token);
            events.post(
                [this, result = std::move(result)] { CacheFlowSteps::finishScan(*this, result); });
        });
}

void ScannerViewModel::stopCacheScan()
{
    m_cacheScanStoppedEarly.set(true);
    m_runner.stop(Lane::CacheScan);
    m_cacheScanTask.set(std::nullopt);
    m_cacheState.set(ScanFlowState::results());
}

void ScannerViewModel::cleanSelectedCaches()
{
    if (!hasAnyAccess()) {
        qCCritical(lcScannerViewModel, "No disk access — cannot clean caches");
        m_showNoAccessAlert.set(true);
        return;
    }
    const CleanupItemList items = selectedCacheItems();
    UsageEvents::trackCleanConfirmed(*m_services.usageEvents, CleanType::Caches, items.size());
    // Filled as the cleaner reports items gone: the dismissal removes only those.
    m_lastCleanedCachePaths.set({});
    m_cacheState.set(ScanFlowState::cleaning());
    m_cleaningProgress.set(0.0);
    m_cleaningItemName.set(QString());

    std::vector<FlowSupport::CleanStep> steps;
    for (const auto &item : items) {
        const CacheItemData data = CacheRecords::itemData(*item);
        FlowSupport::CleanStep step { CleanerService::label(data), data.path, !data.isDockerCommand,
            {}, {} };
        step.remove
            = [cleaner = m_services.cleaner, data](const CleanerService::Progress &progress) {
                  return data.isDockerCommand ? cleaner->runDockerCleanup(data)
                                              : cleaner->deleteCacheItem(data, progress);
              };
        if (!data.isDockerCommand)
            step.measureRemains = [cleaner = m_services.cleaner, path = data.path] {
                return cleaner->remainingSize(path);
            };
        steps.push_back(std::move(step));
    }
    const FlowRunner::Run run = m_runner.begin(Lane::CacheCleaning);
    runWithScopedAccess(run,
        [this, steps = std::move(steps),
            scope = FlowSupport::DeletionScope { scanRoots(), excludedPathSet(),
                FlowSupport::DeletionScope::Reach::CacheLocations }](
            const FlowRunner::Events &events) {
            const FlowSupport::CleanRunResult result
                = FlowSupport::runCleaning(steps, scope, events, [this](const CleanReport &report) {
                      CacheFlowSteps::applyCleanProgress(*this, report);
                  });
            events.post([this, result] { CacheFlowSteps::finishCleaning(*this, result); });
        });
}

void ScannerViewModel::dismissCacheCompletion()
{
    const PathSet &cleaned = lastCleanedCachePaths();
    for (const auto &category : categories()) {
        CleanupItemList kept = FlowSupport::withoutCleaned(
            category->items(), cleaned, [](const CleanupItem &item) { return item.path(); });
        if (kept.size() != category->items().size())
            category->setItems(std::move(kept));
    }
    const bool anyEmpty = std::any_of(categories().begin(), categories().end(),
        [](const auto &category) { return category->items().isEmpty(); });
    if (anyEmpty) {
        m_categories.change([](CleanupCategoryList &list) {
            list.removeIf([](const auto &category) { return category->items().isEmpty(); });
        });
    }
    m_lastCleanedCachePaths.set({});
    m_cacheState.set(ScanFlowState::results());
}

std::int64_t ScannerViewModel::selectedCacheSize() const
{
    return FlowSupport::totalSize(selectedCacheItems());
}

CleanupItemList ScannerViewModel::selectedCacheItems() const
{
    CleanupItemList selected;
    for (const auto &category : categories())
        selected.append(FlowSupport::selectedOf(category->items()));
    return selected;
}

QStringList ScannerViewModel::categoryNames() const
{
    QStringList names;
    for (const auto &category : categories())
        names.append(category->name());
    return names;
}

QString ScannerViewModel::pendingScanCategoryNames() const
{
    QStringList pending;
    for (const QString &name : allScanCategoryNames()) {
        if (!doneScanCategoryNames().contains(name))
            pending.append(name);
    }
    return pending.join(QStringLiteral(", "));
}
