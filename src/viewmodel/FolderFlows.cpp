/*
 * Runs the node_modules and project-folder scan, clean and dismiss flows of ScannerViewModel, and
 * derives the lists the screen shows from their records. start resets a section's fields and hands
 * the scan to a worker on that section's lane. Each find and progress report is posted back as an
 * event and applied by applyItem and applyStatus. finishScan closes the scan only if stop has not
 * already moved the state on. clean turns the shown, selected records into cleaning steps that
 * share one cleaner run and applies each report as it arrives; a folder removed in one section is
 * dropped from, or subtracted from, the other, since a project folder and its node_modules can
 * both be listed.
 */
#include "viewmodel/ScannerViewModel.h"

#include "engines/ScanNotifications.h"
#include "model/PathConstants.h"
#include "model/ScanPaths.h"
#include "platform/Logging.h"
#include "platform/PathText.h"
#include "viewmodel/FlowSupport.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <type_traits>

using FlowSupport::CleanReport;
using UsageEvents::CleanType;
using UsageEvents::ScanType;

namespace {

// Shorthand for an observed property of the view model's state, so FolderFields can name each one
// by its value type.
template <typename T> using Field = Observed<ScannerViewModelState, T>;

// The properties one folder flow works on.
template <typename Item> struct FolderFields
{
    // References into one view model: setting a field here sets that view model's own property, so
    // a FolderFields is only usable while that view model exists.
    Field<ScanFlowState> &state;
    Field<QList<std::shared_ptr<Item>>> &items;
    Field<bool> &isScanning;
    Field<QString> &status;
    Field<std::int64_t> &foundCount;
    Field<PathSet> &lastCleanedPaths;
    Field<QString> &cleaningItemName;
    Field<double> &cleaningProgress;
    // Holds the run generation while a scan runs; stop clears it to std::nullopt.
    Field<TaskHandle> &scanTask;
    // The running scan's cancellation token; stop sets it to nullptr after stopping the lane.
    Field<CancellationTokenRef> &token;
    Field<bool> &stoppedEarly;
};

// Folders of 1 MiB and more stay visible when small ones are hidden.
constexpr std::int64_t SmallFolderLimit = 1'048'576;

// The folders of editors and tools that hold node_modules of their own.
constexpr const auto &ToolingNames = PathConstants::ToolingFolderNames;
// isToolingPath looks up only the components that start with a dot.
static_assert(std::all_of(ToolingNames.begin(), ToolingNames.end(),
    [](std::string_view name) { return name.starts_with('.'); }));

} // namespace

// The node_modules and project-folder flows: one set of steps, the differences as data (the
// Kind structs below). Scans run on a worker and report plain values; records are made here.
struct FolderFlowSteps
{
    // The node_modules kind: the types, runner lanes, usage-event kinds, messages and per-record
    // functions that the shared steps call through Kind::.
    struct NodeModules
    {
        using Item = NodeModulesItem;
        using Find = NodeModulesFind;
        using Data = CleanerService::NodeModulesData;
        static constexpr Lane ScanLane = Lane::NodeModulesScan;
        static constexpr Lane CleaningLane = Lane::NodeModulesCleaning;
        static constexpr ScanType Scan = ScanType::NodeModules;
        static constexpr CleanType Clean = CleanType::NodeModules;
        static constexpr const char *NoScanAccess = "No disk access — cannot scan node_modules";
        static constexpr const char *NoCleanAccess = "No disk access — cannot clean node_modules";

        // A record's identity is its node_modules path: applyItem compares it to drop repeated
        // finds, and applyCleanReport matches it against each report's path.
        static const std::string &key(const Item &item) { return item.nodeModulesPath(); }
        static const std::string &key(const Find &find) { return find.nodeModulesPath; }
        static std::shared_ptr<Item> make(const Find &find)
        {
            return NodeModulesScanner::makeItem(find);
        }
        static Data data(const Item &item) { return Data::from(item); }
        // Only what the screen shows selected: a folder the switches hide is not cleaned.
        static QList<std::shared_ptr<Item>> toClean(const ScannerViewModel &vm)
        {
            return vm.selectedNodeModulesItems();
        }
        static const std::string &path(const Data &data) { return data.nodeModulesPath; }
        static CleanOutcome remove(CleanerEngine &cleaner, const Data &data,
            CleanerService::FolderCleaning &run, const CleanerService::Progress &progress)
        {
            return cleaner.deleteNodeModules(data, run, progress);
        }
        template <typename OnItem, typename OnProgress>
        static void scan(ScanEngines &scans, const ScanScope &scope, const CancellationToken &token,
            OnItem onItem, OnProgress onProgress)
        {
            scans.scanNodeModules(scope.roots, scope.excluded, token, onItem, onProgress);
        }
        static void notify(Notifier &notifier, std::int64_t count, std::int64_t bytes)
        {
            ScanNotifications::notifyNodeModulesScanComplete(notifier, count, bytes);
        }
        // Brace initialisation binds by position, so these members must stay in the order
        // FolderFields declares its references.
        static FolderFields<Item> fields(ScannerViewModel &vm)
        {
            return { vm.m_nmState, vm.m_nodeModulesItems, vm.m_isNodeModulesScanning,
                vm.m_nodeModulesScanStatus, vm.m_nodeModulesFoundCount, vm.m_lastCleanedNmPaths,
                vm.m_nmCleaningItemName, vm.m_nmCleaningProgress, vm.m_nmScanTask,
                vm.m_nmCancellationToken, vm.m_nodeModulesScanStoppedEarly };
        }
    };

    // The project kind: the same shape as NodeModules, keyed by the project's folder path and
    // using the project lanes, scanner and cleaner calls.
    struct Projects
    {
        using Item = ProjectGarbageItem;
        using Find = ProjectGarbageFind;
        using Data = CleanerService::ProjectGarbageData;
        static constexpr Lane ScanLane = Lane::ProjectScan;
        static constexpr Lane CleaningLane = Lane::ProjectCleaning;
        static constexpr ScanType Scan = ScanType::ProjectCaches;
        static constexpr CleanType Clean = CleanType::ProjectCaches;
        static constexpr const char *NoScanAccess = "No disk access — cannot scan projects";
        static constexpr const char *NoCleanAccess
            = "No disk access — cannot clean project garbage";

        static const std::string &key(const Item &item) { return item.folderPath(); }
        static const std::string &key(const Find &find) { return find.folderPath; }
        static std::shared_ptr<Item> make(const Find &find)
        {
            return ProjectScanner::makeItem(find);
        }
        static Data data(const Item &item) { return Data::from(item); }
        // Only what the screen shows selected: a folder the switch hides is not cleaned.
        static QList<std::shared_ptr<Item>> toClean(const ScannerViewModel &vm)
        {
            return vm.selectedProjectGarbageItems();
        }
        static const std::string &path(const Data &data) { return data.folderPath; }
        static CleanOutcome remove(CleanerEngine &cleaner, const Data &data,
            CleanerService::FolderCleaning &run, const CleanerService::Progress &progress)
        {
            return cleaner.deleteProjectGarbage(data, run, progress);
        }
        template <typename OnItem, typename OnProgress>
        static void scan(ScanEngines &scans, const ScanScope &scope, const CancellationToken &token,
            OnItem onItem, OnProgress onProgress)
        {
            scans.scanProjects(scope.roots, scope.excluded, token, onItem, onProgress);
        }
        static void notify(Notifier &notifier, std::int64_t count, std::int64_t bytes)
        {
            ScanNotifications::notifyProjectScanComplete(notifier, count, bytes);
        }
        static FolderFields<Item> fields(ScannerViewModel &vm)
        {
            return { vm.m_projState, vm.m_projectGarbageItems, vm.m_isProjectScanning,
                vm.m_projectScanStatus, vm.m_projectFoundCount, vm.m_lastCleanedProjPaths,
                vm.m_projCleaningItemName, vm.m_projCleaningProgress, vm.m_projScanTask,
                vm.m_projCancellationToken, vm.m_projectScanStoppedEarly };
        }
    };

    template <typename Kind> static void start(ScannerViewModel &vm)
    {
        FolderFields<typename Kind::Item> f = Kind::fields(vm);
        // startScope yields nothing when no access is granted; the scan then never starts, an
        // alert is raised and the section returns to idle.
        const auto scope = vm.startScope(Kind::Scan);
        if (!scope) {
            qCCritical(lcScannerViewModel, "%s", Kind::NoScanAccess);
            vm.m_showNoAccessAlert.set(true);
            f.state.set(ScanFlowState::idle());
            return;
        }
        // Beginning a run on the scan lane gives the token the worker checks and the generation
        // stored as the scan task.
        const FlowRunner::Run run = vm.m_runner.begin(Kind::ScanLane);
        f.token.set(run.token);
        f.state.set(ScanFlowState::scanning());
        vm.markScanStarted(Kind::Scan);
        f.stoppedEarly.set(false);
        // The previous scan's records are dropped here, before any find of this run is applied.
        f.items.set({});
        f.isScanning.set(true);
        f.status.set(QString());
        f.foundCount.set(0);
        f.scanTask.set(run.generation);

        // The posted callbacks hold only this raw pointer, so they rely on the view model still
        // existing when their events are delivered.
        ScannerViewModel *self = &vm;
        // The worker body captures the scan engines, a copy of the scope and the token, and reads
        // no view model state itself.
        vm.runWithScopedAccess(run,
            [self, scans = vm.m_services.scans, scope = *scope, token = run.token](
                const FlowRunner::Events &events) {
                // Each find and each progress report is posted as an event instead of being
                // applied here, so records and properties are changed by applyItem and
                // applyStatus, not by the scanning code.
                Kind::scan(
                    *scans, scope, *token,
                    [self, events](const typename Kind::Find &find) {
                        events.post([self, find] { applyItem<Kind>(*self, find); });
                    },
                    [self, events](const std::string &projectPath, std::int64_t count) {
                        events.post([self, projectPath, count] {
                            applyStatus<Kind>(*self, projectPath, count);
                        });
                    });
                // Posted once Kind::scan returns; finishScan itself decides whether the scan still
                // counts as running.
                events.post([self] { finishScan<Kind>(*self); });
            });
    }

    // Lists one find unless a record with the same key is already listed, so the same folder
    // reported twice appears once.
    template <typename Kind>
    static void applyItem(ScannerViewModel &vm, const typename Kind::Find &find)
    {
        FolderFields<typename Kind::Item> f = Kind::fields(vm);
        const auto &items = f.items.get();
        const bool known = std::any_of(items.begin(), items.end(),
            [&find](const auto &item) { return Kind::key(*item) == Kind::key(find); });
        if (known)
            return;
        auto item = Kind::make(find);
        // The record is moved into the list through ListOrder::insertBySize in a single change of
        // the property.
        f.items.change([&item](auto &list) { ListOrder::insertBySize(list, std::move(item)); });
    }

    template <typename Kind>
    static void applyStatus(
        ScannerViewModel &vm, const std::string &projectPath, std::int64_t count)
    {
        FolderFields<typename Kind::Item> f = Kind::fields(vm);
        f.status.set(pathText(projectPath));
        // Counts come from several walks; the number shown never goes back within a scan.
        f.foundCount.set(std::max(f.foundCount.get(), count));
    }

    // Ends a scan when the worker is done. isScanning is cleared in every case, but if the state
    // is no longer scanning, as after stop, nothing is marked finished and no notification is
    // sent.
    template <typename Kind> static void finishScan(ScannerViewModel &vm)
    {
        FolderFields<typename Kind::Item> f = Kind::fields(vm);
        f.isScanning.set(false);
        if (!f.state.get().isScanning())
            return;
        f.stoppedEarly.set(false);
        f.state.set(ScanFlowState::results());
        // The finished count is the number of listed records, which excludes repeated finds, not
        // the largest progress count shown while scanning.
        const auto count = static_cast<std::int64_t>(f.items.get().size());
        vm.markScanFinished(Kind::Scan, count);
        Kind::notify(*vm.m_services.notifier, count, FlowSupport::totalSize(f.items.get()));
    }

    // Stops the scan lane and keeps what was found so far as results; if the worker's finishScan
    // event still arrives, it finds the state not scanning and only clears isScanning.
    template <typename Kind> static void stop(ScannerViewModel &vm)
    {
        FolderFields<typename Kind::Item> f = Kind::fields(vm);
        f.stoppedEarly.set(true);
        vm.m_runner.stop(Kind::ScanLane);
        f.token.set(nullptr);
        f.scanTask.set(std::nullopt);
        f.isScanning.set(false);
        f.status.set(QString());
        f.state.set(ScanFlowState::results());
    }

    // Cleans the shown, selected records of one kind. Without any access it raises the alert and
    // changes no flow state.
    template <typename Kind> static void clean(ScannerViewModel &vm)
    {
        FolderFields<typename Kind::Item> f = Kind::fields(vm);
        if (!vm.hasAnyAccess()) {
            qCCritical(lcScannerViewModel, "%s", Kind::NoCleanAccess);
            vm.m_showNoAccessAlert.set(true);
            return;
        }
        // The records are read once here; toggling a switch or a selection during the run does not
        // change which folders the steps remove.
        const auto items = Kind::toClean(vm);
        // The confirmed count is recorded before any deletion, even when the list is empty.
        UsageEvents::trackCleanConfirmed(*vm.m_services.usageEvents, Kind::Clean, items.size());
        // Filled as the cleaner reports folders gone or refused by a rule: the dismissal removes
        // only those.
        f.lastCleanedPaths.set({});
        f.state.set(ScanFlowState::cleaning());
        f.cleaningProgress.set(0.0);
        f.cleaningItemName.set(QString());

        FlowSupport::DeletionScope scope { vm.scanRoots(), vm.excludedPathSet() };
        // One set of rules for the whole run: each repository's index is read once.
        auto run = vm.m_services.cleaner->beginFolderCleaning(scope.roots);
        // One step per record: its label, its path, the removal call and a call that measures what
        // remains at the path. Each removal call dereferences the same run created above.
        std::vector<FlowSupport::CleanStep> steps;
        for (const auto &item : items) {
            const typename Kind::Data data = Kind::data(*item);
            steps.push_back({ CleanerService::label(data), Kind::path(data), true,
                [cleaner = vm.m_services.cleaner, data, run](
                    const CleanerService::Progress &progress) {
                    return Kind::remove(*cleaner, data, *run, progress);
                },
                [cleaner = vm.m_services.cleaner, path = Kind::path(data)] {
                    return cleaner->remainingSize(path);
                } });
        }
        ScannerViewModel *self = &vm;
        // The worker passes the steps to runCleaning, which hands each report to applyCleanReport;
        // the result's totals are posted to finishCleaning once runCleaning returns.
        vm.runWithScopedAccess(vm.m_runner.begin(Kind::CleaningLane),
            [self, steps = std::move(steps), scope = std::move(scope)](
                const FlowRunner::Events &events) {
                const FlowSupport::CleanRunResult result = FlowSupport::runCleaning(steps, scope,
                    events,
                    [self](const CleanReport &report) { applyCleanReport<Kind>(*self, report); });
                events.post([self, result] { finishCleaning<Kind>(*self, result); });
            });
    }

    // Applies one step's report: progress, item name and cleaned paths through FlowSupport, then
    // the record's remaining size and selection, then the effect of a removed folder on the other
    // section.
    template <typename Kind>
    static void applyCleanReport(ScannerViewModel &vm, const CleanReport &report)
    {
        FolderFields<typename Kind::Item> f = Kind::fields(vm);
        FlowSupport::applyCleanReport(
            report, f.cleaningItemName, f.cleaningProgress, f.lastCleanedPaths);
        const auto key = [](const typename Kind::Item &item) { return Kind::key(item); };
        FlowSupport::applyRemainingSize(report, f.items.get(), key);
        FlowSupport::deselectUntouched(report, f.items.get(), key);
        // The rule would refuse the folder at every later cleaning: like a removed one it leaves
        // the list and the figures, and a new scan lists it again if it still qualifies.
        if (report.isRefusedByRule)
            f.lastCleanedPaths.change([&report](PathSet &paths) { paths.insert(report.path); });
        if (!report.isGone)
            return;
        // The cleaned section keeps its row until its completion is dismissed; the other
        // section lists the same folders (a project's node_modules) and drops them now.
        std::int64_t goneBytes = 0;
        for (const auto &item : f.items.get()) {
            if (Kind::key(*item) == report.path)
                goneBytes = item->size();
        }
        // Chosen at compile time: the other kind is always the one passed to forgetGone.
        if constexpr (std::is_same_v<Kind, NodeModules>)
            forgetGone<Projects>(vm, report.path, goneBytes);
        else
            forgetGone<NodeModules>(vm, report.path, goneBytes);
    }

    // Drops the folders at or below `path`, which a cleaning of the other section removed, and
    // takes `goneBytes` off each folder that held it.
    template <typename Kind>
    static void forgetGone(ScannerViewModel &vm, const std::string &path, std::int64_t goneBytes)
    {
        // Example: node_modules at /p/node_modules goes with 300 MiB; a project record keyed /p of
        // 800 MiB lies above it and becomes 500 MiB, never below 0. If project /p goes instead, a
        // node_modules record keyed /p/node_modules lies at or below it and is dropped.
        FolderFields<typename Kind::Item> f = Kind::fields(vm);
        bool holdsGone = false;
        for (const auto &item : f.items.get()) {
            const std::string &key = Kind::key(*item);
            if (matchesBase(key, path))
                holdsGone = true;
            else if (matchesBase(path, key))
                item->setSize(std::max<std::int64_t>(0, item->size() - goneBytes));
        }
        // The list property is changed only when some record is to be dropped.
        if (holdsGone) {
            f.items.change([&path](auto &list) {
                list.removeIf(
                    [&path](const auto &item) { return matchesBase(Kind::key(*item), path); });
            });
        }
    }

    template <typename Kind>
    static void finishCleaning(ScannerViewModel &vm, const FlowSupport::CleanRunResult &result)
    {
        // The completion state keeps the freed bytes and summary until dismiss.
        Kind::fields(vm).state.set(ScanFlowState::complete(result.freed, result.summary));
        FlowSupport::announceCleaningEnd(
            *vm.m_services.usageEvents, *vm.m_services.notifier, Kind::Clean, result.freed);
    }

    // Drops the records whose paths the cleaning reported, clears those paths and returns to
    // results.
    template <typename Kind> static void dismiss(ScannerViewModel &vm)
    {
        FolderFields<typename Kind::Item> f = Kind::fields(vm);
        const auto kept = FlowSupport::withoutCleaned(f.items.get(), f.lastCleanedPaths.get(),
            [](const typename Kind::Item &item) { return Kind::key(item); });
        // The list is replaced only when a record was dropped, so a cleaning that removed nothing
        // leaves the property unchanged.
        if (kept.size() != f.items.get().size())
            f.items.change([&kept](auto &list) { list = kept; });
        f.lastCleanedPaths.set({});
        f.state.set(ScanFlowState::results());
    }

    template <typename Item>
    static QList<std::shared_ptr<Item>> withoutSmall(QList<std::shared_ptr<Item>> items)
    {
        // Sizes below SmallFolderLimit go: 1,048,575 bytes is hidden, 1,048,576 stays.
        items.removeIf([](const auto &item) { return item->size() < SmallFolderLimit; });
        return items;
    }
};

void ScannerViewModel::startNodeModulesScan()
{
    FolderFlowSteps::start<FolderFlowSteps::NodeModules>(*this);
}

void ScannerViewModel::stopNodeModulesScan()
{
    FolderFlowSteps::stop<FolderFlowSteps::NodeModules>(*this);
}

void ScannerViewModel::cleanSelectedNodeModules()
{
    FolderFlowSteps::clean<FolderFlowSteps::NodeModules>(*this);
}

void ScannerViewModel::dismissNodeModulesCompletion()
{
    FolderFlowSteps::dismiss<FolderFlowSteps::NodeModules>(*this);
}

// Sums only the selected records that are shown, the same set cleanSelectedNodeModules removes.
std::int64_t ScannerViewModel::selectedNodeModulesSize() const
{
    return FlowSupport::totalSize(selectedNodeModulesItems());
}

NodeModulesItemList ScannerViewModel::selectedNodeModulesItems() const
{
    return FlowSupport::selectedOf(shownNodeModulesItems());
}

// The hide-small switch is applied first, then the tooling switch, to a copy of the listed
// records.
NodeModulesItemList ScannerViewModel::shownNodeModulesItems() const
{
    NodeModulesItemList items = nodeModulesItems();
    if (nmHideSmall())
        items = FolderFlowSteps::withoutSmall(std::move(items));
    if (nmHideTooling())
        items.removeIf([this](const auto &item) { return isToolingItem(*item); });
    return items;
}

NodeModulesItemList ScannerViewModel::visibleNodeModulesItems() const
{
    return ListOrder::sorted(shownNodeModulesItems(), nmSortOrder());
}

bool ScannerViewModel::isToolingItem(const NodeModulesItem &item) const
{
    // A record counts as tooling when a path component names a tooling folder, or when it is a
    // global or tool install.
    return isToolingPath(item.projectPath()) || isGlobalInstall(item) || isToolInstall(item);
}

bool ScannerViewModel::isGlobalInstall(const NodeModulesItem &item) const
{
    // With no globalPackages service, only the record's own flag decides.
    return item.isGlobalInstall()
        || (m_services.globalPackages && m_services.globalPackages->holds(item.nodeModulesPath()));
}

bool ScannerViewModel::isToolInstall(const NodeModulesItem &item) const
{
    // A global install is not also counted as a tool install.
    return item.isToolInstall() && !isGlobalInstall(item);
}

const std::set<std::string, std::less<>> &ScannerViewModel::toolingDirectoryNames()
{
    // Built once; std::less<> lets isToolingPath look up a string_view without making a
    // std::string.
    static const std::set<std::string, std::less<>> names(ToolingNames.begin(), ToolingNames.end());
    return names;
}

bool ScannerViewModel::isToolingPath(const std::string &path)
{
    // Every tooling name starts with a dot, so only the components that do are looked up: the
    // shown list is filtered on every change, and most paths hold no dot at all.
    const std::string_view whole = path;
    // Example: in a/b.c/.x/d the dot of b.c is skipped because b precedes it, while .x runs to the
    // next slash and is looked up.
    for (std::size_t dot = whole.find('.'); dot != std::string_view::npos;
         dot = whole.find('.', dot + 1)) {
        // A dot at the start of the path also begins a component.
        if (dot > 0 && whole[dot - 1] != '/')
            continue;
        // For the last component end is npos, and substr then takes the rest of the path.
        const std::size_t end = whole.find('/', dot);
        if (toolingDirectoryNames().count(whole.substr(dot, end - dot)))
            return true;
    }
    return false;
}

void ScannerViewModel::startProjectScan()
{
    FolderFlowSteps::start<FolderFlowSteps::Projects>(*this);
}

void ScannerViewModel::stopProjectScan()
{
    FolderFlowSteps::stop<FolderFlowSteps::Projects>(*this);
}

void ScannerViewModel::cleanSelectedProjectGarbage()
{
    FolderFlowSteps::clean<FolderFlowSteps::Projects>(*this);
}

void ScannerViewModel::dismissProjectCompletion()
{
    FolderFlowSteps::dismiss<FolderFlowSteps::Projects>(*this);
}

std::int64_t ScannerViewModel::selectedProjectGarbageSize() const
{
    return FlowSupport::totalSize(selectedProjectGarbageItems());
}

ProjectGarbageItemList ScannerViewModel::selectedProjectGarbageItems() const
{
    return FlowSupport::selectedOf(shownProjectGarbageItems());
}

// Only the hide-small switch applies to project records.
ProjectGarbageItemList ScannerViewModel::shownProjectGarbageItems() const
{
    ProjectGarbageItemList items = projectGarbageItems();
    if (projHideSmall())
        items = FolderFlowSteps::withoutSmall(std::move(items));
    return items;
}

ProjectGarbageItemList ScannerViewModel::visibleProjectGarbageItems() const
{
    return ListOrder::sorted(shownProjectGarbageItems(), projSortOrder());
}

// The ten largest shown records, whatever sort order the list itself uses; fewer when fewer are
// shown.
ProjectGarbageItemList ScannerViewModel::topProjectGarbageItems() const
{
    ProjectGarbageItemList items
        = ListOrder::sorted(shownProjectGarbageItems(), NodeModulesSortOrder::size);
    if (items.size() > 10)
        items.resize(10);
    return items;
}
