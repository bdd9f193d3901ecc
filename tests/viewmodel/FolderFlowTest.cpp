#include "ViewModelFakes.h"

#include "engines/ScanNotifications.h"
#include "model/AccessJson.h"
#include "support/LogCapture.h"

#include <QJsonArray>

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

namespace {

constexpr std::int64_t MiB = 1'048'576;

// What a scripted worker does for a found folder: report it with its size.
using Emit = std::function<void(const std::string &name, std::int64_t size)>;
using Hook = std::function<void(const Emit &)>;

// The node_modules and project-folder flows seen through one face, so one table drives both.
struct FolderFlowApi
{
    std::string name;
    QString scanType;
    std::string leaf; // the found folder's own name
    std::function<void(ScannerViewModel &)> start, stop, clean, dismiss;
    std::function<void(FakeScans &, const std::string &root, Hook)> install;
    std::function<ScanFlowState(const ScannerViewModel &)> state;
    std::function<std::vector<std::string>(const ScannerViewModel &)> listed; // keys, in order
    std::function<void(ScannerViewModel &, const std::string &key)> select;
    std::function<std::int64_t(const ScannerViewModel &)> foundCount;
    std::function<bool(const ScannerViewModel &)> isScanning, stoppedEarly;
    std::function<QString(const ScannerViewModel &)> status;
    std::function<double(const ScannerViewModel &)> cleaningProgress;
    std::function<QString(const ScannerViewModel &)> cleaningName;
    void (ScannerViewModel::*cleaningProgressChanged)();
    std::function<ScanNotifications::Message(std::int64_t, std::int64_t)> notice;
    std::function<QString(const std::string &name)> cleaningLabel;
};

template <typename List> std::vector<std::string> keysOf(const List &items)
{
    std::vector<std::string> keys;
    for (const auto &item : items) {
        if constexpr (std::is_same_v<typename List::value_type::element_type, NodeModulesItem>)
            keys.push_back(item->nodeModulesPath());
        else
            keys.push_back(item->folderPath());
    }
    return keys;
}

template <typename List> void selectKey(const List &items, const std::string &key)
{
    for (const auto &item : items) {
        if (keysOf(List { item }).front() == key)
            item->setSelected(true);
    }
}

const FolderFlowApi NodeModulesApi {
    "NodeModules",
    "node_modules",
    "node_modules",
    [](ScannerViewModel &vm) { vm.startNodeModulesScan(); },
    [](ScannerViewModel &vm) { vm.stopNodeModulesScan(); },
    [](ScannerViewModel &vm) { vm.cleanSelectedNodeModules(); },
    [](ScannerViewModel &vm) { vm.dismissNodeModulesCompletion(); },
    [](FakeScans &scans, const std::string &root, Hook hook) {
        scans.nodeModules = [root, hook](const ScanScope &, const CancellationToken &,
                                const NodeModulesScanner::FindCallback &onItem,
                                const NodeModulesScanner::ProgressCallback &onProgress) {
            std::int64_t count = 0;
            hook([&](const std::string &name, std::int64_t size) {
                const std::string project = root + "/" + name;
                onProgress(project, ++count);
                onItem({ name, project, project + "/node_modules", size, std::nullopt });
            });
        };
    },
    [](const ScannerViewModel &vm) { return vm.nmState(); },
    [](const ScannerViewModel &vm) { return keysOf(vm.nodeModulesItems()); },
    [](ScannerViewModel &vm, const std::string &key) { selectKey(vm.nodeModulesItems(), key); },
    [](const ScannerViewModel &vm) { return vm.nodeModulesFoundCount(); },
    [](const ScannerViewModel &vm) { return vm.isNodeModulesScanning(); },
    [](const ScannerViewModel &vm) { return vm.nodeModulesScanStoppedEarly(); },
    [](const ScannerViewModel &vm) { return vm.nodeModulesScanStatus(); },
    [](const ScannerViewModel &vm) { return vm.nmCleaningProgress(); },
    [](const ScannerViewModel &vm) { return vm.nmCleaningItemName(); },
    &ScannerViewModel::nmCleaningProgressChanged,
    &ScanNotifications::nodeModulesScanComplete,
    [](const std::string &name) { return QString::fromStdString(name); },
};

const FolderFlowApi ProjectsApi {
    "Projects",
    "project_caches",
    "target",
    [](ScannerViewModel &vm) { vm.startProjectScan(); },
    [](ScannerViewModel &vm) { vm.stopProjectScan(); },
    [](ScannerViewModel &vm) { vm.cleanSelectedProjectGarbage(); },
    [](ScannerViewModel &vm) { vm.dismissProjectCompletion(); },
    [](FakeScans &scans, const std::string &root, Hook hook) {
        scans.projects = [root, hook](const ScanScope &, const CancellationToken &,
                             const ProjectScanner::FindCallback &onItem,
                             const ProjectScanner::ProgressCallback &onProgress) {
            std::int64_t count = 0;
            hook([&](const std::string &name, std::int64_t size) {
                const std::string project = root + "/" + name;
                onProgress(project, ++count);
                onItem({ name, project, "target", project + "/target", size, std::nullopt });
            });
        };
    },
    [](const ScannerViewModel &vm) { return vm.projState(); },
    [](const ScannerViewModel &vm) { return keysOf(vm.projectGarbageItems()); },
    [](ScannerViewModel &vm, const std::string &key) { selectKey(vm.projectGarbageItems(), key); },
    [](const ScannerViewModel &vm) { return vm.projectFoundCount(); },
    [](const ScannerViewModel &vm) { return vm.isProjectScanning(); },
    [](const ScannerViewModel &vm) { return vm.projectScanStoppedEarly(); },
    [](const ScannerViewModel &vm) { return vm.projectScanStatus(); },
    [](const ScannerViewModel &vm) { return vm.projCleaningProgress(); },
    [](const ScannerViewModel &vm) { return vm.projCleaningItemName(); },
    &ScannerViewModel::projCleaningProgressChanged,
    &ScanNotifications::projectScanComplete,
    [](const std::string &name) { return QString::fromStdString(name) + "/target"; },
};

// One thing a scripted scan worker does, in order, while the test's thread runs it.
struct Step
{
    enum Kind { Find, Deliver, Stop, Restart } kind;
    std::string name;
    std::int64_t size = 0;
};
Step found(std::string name, std::int64_t size)
{
    return { Step::Find, std::move(name), size };
}
const Step deliver { Step::Deliver, {} };
const Step stop { Step::Stop, {} };
const Step restart { Step::Restart, {} };

enum class Access { Granted, None, GrantVanished };

struct ScanScript
{
    const char *name;
    Access access;
    std::vector<std::vector<Step>> runs; // what each successive scan's worker does
    ScanFlowState state;
    std::vector<std::string> listed; // names, in list order
    std::int64_t foundCount;
    bool stoppedEarly;
    std::vector<QString> events;
    // The end-of-scan notice: count and bytes, or none.
    std::optional<std::pair<std::int64_t, std::int64_t>> notice;
    friend void PrintTo(const ScanScript &s, std::ostream *out) { *out << s.name; }
};

class FolderFlowScan
    : public ::testing::TestWithParam<std::tuple<const FolderFlowApi *, ScanScript>>
{
protected:
    const FolderFlowApi &api = *std::get<0>(GetParam());
    const ScanScript &script = std::get<1>(GetParam());
    ViewModelHarness harness;
};

TEST_P(FolderFlowScan, FollowsTheScript)
{
    if (script.access == Access::Granted)
        harness.grant("work");
    if (script.access == Access::GrantVanished) {
        harness.grant("work");
        harness.tree.remove("work");
    }
    const std::string root = harness.tree.path("work");
    ScannerViewModel &vm = harness.viewModel();
    std::size_t nextRun = 0;
    api.install(*harness.scans, root, [&](const Emit &find) {
        for (const Step &step : script.runs.at(nextRun++)) {
            switch (step.kind) {
            case Step::Find:
                find(step.name, step.size);
                break;
            case Step::Deliver:
                deliverPosted();
                break;
            case Step::Stop:
                api.stop(vm);
                break;
            case Step::Restart:
                api.start(vm);
                break;
            }
        }
    });
    LogCapture log("ScannerViewModel");

    api.start(vm);
    harness.executor.runAll();
    deliverPosted();

    EXPECT_EQ(api.state(vm), script.state);
    std::vector<std::string> expected;
    for (const std::string &name : script.listed)
        expected.push_back(root + "/" + name + "/" + api.leaf);
    EXPECT_EQ(api.listed(vm), expected);
    EXPECT_EQ(api.foundCount(vm), script.foundCount);
    EXPECT_EQ(api.stoppedEarly(vm), script.stoppedEarly);
    EXPECT_FALSE(api.isScanning(vm));
    EXPECT_EQ(harness.analytics.names(), script.events);
    for (const auto &event : harness.analytics.events)
        EXPECT_EQ(event.params.value("scan_type"), api.scanType);
    if (script.notice) {
        ASSERT_EQ(harness.notifier.posts.size(), 1u);
        const auto message = api.notice(script.notice->first, script.notice->second);
        EXPECT_EQ(harness.notifier.posts[0].title, message.title);
        EXPECT_EQ(harness.notifier.posts[0].body, message.body);
        EXPECT_EQ(harness.notifier.posts[0].identifier, message.identifier);
    } else {
        EXPECT_TRUE(harness.notifier.posts.empty());
    }
    if (script.access != Access::Granted) {
        EXPECT_TRUE(vm.showNoAccessAlert());
        EXPECT_EQ(log.errors().size(), 1u);
        EXPECT_TRUE(harness.scans->calls.empty());
    } else {
        EXPECT_FALSE(vm.showNoAccessAlert());
    }
    EXPECT_EQ(harness.executor.pending(), 0u);
}

const std::vector<QString> startedAndCompleted { "scan_started", "scan_completed" };

INSTANTIATE_TEST_SUITE_P(Scripts, FolderFlowScan,
    ::testing::Combine(::testing::Values(&NodeModulesApi, &ProjectsApi),
        ::testing::Values(
            ScanScript { "NormalScan", Access::Granted,
                { { found("a", 5 * MiB), found("b", 9 * MiB), found("c", 5 * MiB),
                    found("a", 7 * MiB) } },
                ScanFlowState::results(), { "b", "a", "c" }, 4, false, startedAndCompleted,
                std::pair<std::int64_t, std::int64_t> { 3, 19 * MiB } },
            ScanScript { "NothingFound", Access::Granted, { {} }, ScanFlowState::results(), {}, 0,
                false, startedAndCompleted, std::pair<std::int64_t, std::int64_t> { 0, 0 } },
            ScanScript { "StopInTheMiddle", Access::Granted,
                { { found("a", 2 * MiB), found("b", 3 * MiB), deliver, stop, found("late", MiB) } },
                ScanFlowState::results(), { "b", "a" }, 2, true, { "scan_started" }, std::nullopt },
            ScanScript { "RestartWhileTheOldScanStillSends", Access::Granted,
                { { found("old", 2 * MiB), deliver, restart, found("older", 3 * MiB) },
                    { found("new", MiB) } },
                ScanFlowState::results(), { "new" }, 1, false,
                { "scan_started", "scan_started", "scan_completed" },
                std::pair<std::int64_t, std::int64_t> { 1, MiB } },
            ScanScript { "NoAccess", Access::None, {}, ScanFlowState::idle(), {}, 0, false, {},
                std::nullopt },
            ScanScript { "AccessButNoFolderResolves", Access::GrantVanished, {},
                ScanFlowState::idle(), {}, 0, false, {}, std::nullopt })),
    [](const auto &info) {
        return std::get<0>(info.param)->name + std::string(std::get<1>(info.param).name);
    });

class FolderFlowClean : public ::testing::TestWithParam<const FolderFlowApi *>
{
protected:
    // Scans the folders a (3 MiB), b (2 MiB) and c (1 MiB) of the granted "work".
    void scanThree()
    {
        harness.grant("work");
        api.install(*harness.scans, root(), [](const Emit &find) {
            find("a", 3 * MiB);
            find("b", 2 * MiB);
            find("c", MiB);
        });
        api.start(vm());
        harness.executor.runAll();
        deliverPosted();
        harness.analytics.events.clear();
        harness.notifier.posts.clear();
    }
    std::string root() const { return harness.tree.path("work"); }
    std::string key(const std::string &name) const { return root() + "/" + name + "/" + api.leaf; }
    ScannerViewModel &vm() { return harness.viewModel(); }

    const FolderFlowApi &api = *GetParam();
    ViewModelHarness harness;
};

TEST_P(FolderFlowClean, OneFailureFreesTheRestAndStaysListed)
{
    scanThree();
    api.select(vm(), key("a"));
    api.select(vm(), key("c"));
    harness.cleaner->failing.insert(key("c"));
    std::vector<double> progress;
    QObject::connect(&vm(), api.cleaningProgressChanged, &vm(),
        [&] { progress.push_back(api.cleaningProgress(vm())); });

    api.clean(vm());
    EXPECT_EQ(api.state(vm()), ScanFlowState::cleaning());
    harness.executor.runAll();
    deliverPosted();

    EXPECT_EQ(harness.cleaner->deleted, (std::vector<std::string> { key("a"), key("c") }));
    if (api.name == "Projects") { // the cleaner protects the roots the scan walked
        EXPECT_EQ(harness.cleaner->projectRoots, std::vector<ScanRoots>(2, ScanRoots { root() }));
    }
    // One run for both folders: its rules, and each repository's index, are read once.
    ASSERT_EQ(harness.cleaner->runs.size(), 2u);
    EXPECT_EQ(harness.cleaner->runs[0], harness.cleaner->runs[1]);
    // The half-removed folder is not gone, but the half that went counts.
    EXPECT_EQ(api.state(vm()),
        ScanFlowState::complete(3 * MiB + MiB / 2,
            CleanSummary { CleanSummary::Result::SomeRemain, 1, "permission denied",
                api.cleaningLabel("c") }));
    EXPECT_EQ(progress, (std::vector<double> { 0.25, 0.5, 0.75, 1.0 }));
    EXPECT_EQ(api.cleaningName(vm()), api.cleaningLabel("c"));
    ASSERT_EQ(harness.analytics.events.size(), 2u);
    EXPECT_EQ(harness.analytics.events[0].name, "clean_confirmed");
    EXPECT_EQ(harness.analytics.events[0].params,
        (QVariantMap { { "clean_type", api.scanType }, { "items_bucket", "1_10" } }));
    EXPECT_EQ(harness.analytics.events[1].name, "clean_completed");
    EXPECT_EQ(harness.analytics.events[1].params,
        (QVariantMap { { "clean_type", api.scanType }, { "freed_bucket", "under_100mb" } }));
    ASSERT_EQ(harness.notifier.posts.size(), 1u);
    EXPECT_EQ(harness.notifier.posts[0].title, "Cleanup Complete");
    EXPECT_EQ(harness.notifier.posts[0].body, "Recovered 3.7 MB of disk space.");
    EXPECT_EQ(harness.notifier.posts[0].identifier, "clean-complete");

    // Only the folder the cleaner reported gone leaves the list.
    api.dismiss(vm());
    EXPECT_EQ(api.state(vm()), ScanFlowState::results());
    EXPECT_EQ(api.listed(vm()), (std::vector<std::string> { key("b"), key("c") }));
}

// A rule refuses a folder at every cleaning while it stays as it is: like a removed folder it
// leaves the list, and with it every figure, at the dismissal, while a folder the system refused
// stays. A new scan lists it again if it still finds it.
TEST_P(FolderFlowClean, AFolderARuleRefusedLeavesTheListLikeARemovedOne)
{
    scanThree();
    for (const char *name : { "a", "b", "c" })
        api.select(vm(), key(name));
    harness.cleaner->ruleRefusing[key("b")] = "holds files tracked by git";
    harness.cleaner->refusing.insert(key("c"));

    api.clean(vm());
    harness.executor.runAll();
    deliverPosted();
    EXPECT_EQ(api.state(vm()),
        ScanFlowState::complete(3 * MiB,
            CleanSummary { CleanSummary::Result::SomeRemain, 2, "holds files tracked by git",
                api.cleaningLabel("b"), 1, true }));
    api.dismiss(vm());
    EXPECT_EQ(api.listed(vm()), (std::vector<std::string> { key("c") }));

    api.start(vm());
    harness.executor.runAll();
    deliverPosted();
    EXPECT_EQ(api.listed(vm()), (std::vector<std::string> { key("a"), key("b"), key("c") }));
}

TEST_P(FolderFlowClean, NothingFreedPostsNoNotice)
{
    scanThree();
    api.select(vm(), key("b"));
    harness.cleaner->refusing.insert(key("b"));
    api.clean(vm());
    harness.executor.runAll();
    deliverPosted();
    EXPECT_EQ(api.state(vm()),
        ScanFlowState::complete(0,
            CleanSummary { CleanSummary::Result::NoneRemoved, 1, "operation not permitted",
                api.cleaningLabel("b") }));
    EXPECT_TRUE(harness.notifier.posts.empty());
    EXPECT_EQ(harness.analytics.events.back().params.value("freed_bucket"), "0");
    api.dismiss(vm());
    EXPECT_EQ(api.listed(vm()), (std::vector<std::string> { key("a"), key("b"), key("c") }));
}

TEST_P(FolderFlowClean, NothingSelectedCompletesWithZero)
{
    scanThree();
    api.clean(vm());
    harness.executor.runAll();
    deliverPosted();
    EXPECT_EQ(api.state(vm()), ScanFlowState::complete(0));
    EXPECT_EQ(
        harness.analytics.names(), (std::vector<QString> { "clean_confirmed", "clean_completed" }));
    EXPECT_EQ(harness.analytics.events[0].params.value("items_bucket"), "0");
    EXPECT_TRUE(harness.notifier.posts.empty());
}

TEST_P(FolderFlowClean, WithoutAccessNothingHappens)
{
    scanThree();
    api.select(vm(), key("a"));
    harness.folderAccess.removeGrantedFolder(harness.folderAccess.grantedFolders().at(0).id);
    LogCapture log("ScannerViewModel");
    api.clean(vm());
    EXPECT_TRUE(vm().showNoAccessAlert());
    EXPECT_EQ(log.errors().size(), 1u);
    EXPECT_EQ(api.state(vm()), ScanFlowState::results());
    EXPECT_EQ(harness.executor.pending(), 0u);
    EXPECT_TRUE(harness.analytics.events.empty());
}

TEST_P(FolderFlowClean, AFolderNoLongerUnderARootIsSkipped)
{
    scanThree();
    api.select(vm(), key("a"));
    api.select(vm(), key("b"));
    // The folder moved out of reach between the scan and the cleaning: an exclusion now covers it.
    QJsonArray array;
    array.append(ExcludedPath { QUuid::createUuid(), root() + "/a", "a" }.toJson());
    harness.settingsStore.setData(
        FolderAccessManager::ExcludedPathsKey, AccessJson::encodeArray(array));
    harness.folderAccess.restoreExcludedPaths();
    LogCapture log("ScannerViewModel");
    api.clean(vm());
    harness.executor.runAll();
    deliverPosted();
    EXPECT_EQ(harness.cleaner->deleted, (std::vector<std::string> { key("b") }));
    EXPECT_EQ(api.state(vm()),
        ScanFlowState::complete(2 * MiB,
            CleanSummary { CleanSummary::Result::SomeRemain, 1, "outside the scanned folders",
                api.cleaningLabel("a"), 1, true }));
    EXPECT_EQ(log.errors().size(), 1u);
    // Left untouched, it stays listed but is no longer selected: the next cleaning neither asks
    // for it again nor counts it.
    const std::vector<std::string> selected = api.name == "Projects"
        ? keysOf(vm().selectedProjectGarbageItems())
        : keysOf(vm().selectedNodeModulesItems());
    EXPECT_EQ(selected, (std::vector<std::string> { key("b") })) << "b goes at the dismissal";
    api.dismiss(vm());
    EXPECT_EQ(api.listed(vm()), (std::vector<std::string> { key("a"), key("c") }));
}

TEST_P(FolderFlowClean, ScopedAccessIsBalancedWhateverEndsTheRuns)
{
    harness.grant("work");
    const std::string work = root();
    api.install(*harness.scans, work, [](const Emit &) {});
    api.start(vm());
    api.stop(vm()); // stopped before its worker ran
    api.start(vm());
    api.start(vm()); // supersedes the one before
    harness.executor.runNext(); // the stopped one returns
    api.clean(vm());
    EXPECT_EQ(harness.bookmarks.accessCount(work), 4);
    harness.executor.runAll();
    deliverPosted();
    EXPECT_EQ(harness.bookmarks.accessCount(work), 0);

    api.start(vm()); // never returns before the window closes
    EXPECT_EQ(harness.bookmarks.accessCount(work), 1);
    harness.destroyViewModel();
    EXPECT_EQ(harness.bookmarks.accessCount(work), 0);
    harness.executor.runAll();
    deliverPosted();
    EXPECT_EQ(harness.bookmarks.accessCount(work), 0);
}

INSTANTIATE_TEST_SUITE_P(Flows, FolderFlowClean, ::testing::Values(&NodeModulesApi, &ProjectsApi),
    [](const auto &info) { return info.param->name; });

} // namespace
