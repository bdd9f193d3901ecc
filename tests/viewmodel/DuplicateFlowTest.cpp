#include "ViewModelFakes.h"

#include "engines/ScanNotifications.h"
#include "model/AccessJson.h"
#include "support/LogCapture.h"

#include <QJsonArray>

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace {

constexpr std::int64_t MiB = 1'048'576;

// A group of `copies` identical files named prefix1, prefix2, ... in `root`.
DuplicateScanner::Group groupOf(
    const std::string &root, const std::string &prefix, std::int64_t size, int copies)
{
    DuplicateScanner::Group group { prefix + "-hash", size, {} };
    for (int i = 1; i <= copies; ++i) {
        FileRecord file;
        file.name = prefix + std::to_string(i);
        file.path = root + "/" + file.name;
        file.size = size;
        file.inode = static_cast<std::uint64_t>(i);
        file.footprint = { size, 1 };
        group.files.push_back(file);
    }
    return group;
}

// The groups' copies by name, group by group.
std::vector<std::vector<std::string>> namesOf(const DuplicateFileGroupList &groups)
{
    std::vector<std::vector<std::string>> names;
    for (const auto &group : groups) {
        names.emplace_back();
        for (const auto &item : group->items())
            names.back().push_back(item->name());
    }
    return names;
}

// Which copies of one cleaner call were handed over as selected.
std::vector<bool> selectionOf(const std::vector<CleanerService::DuplicateCopy> &copies)
{
    std::vector<bool> flags;
    for (const auto &copy : copies)
        flags.push_back(copy.isSelected);
    return flags;
}

// One thing a scripted scan worker does, in order, while the test's thread runs it.
struct Step
{
    enum Kind { Progress, Deliver, Stop, Restart } kind;
    std::string phase;
    std::string path;
    std::int64_t files = 0;
};
Step progress(std::string phase, std::string path, std::int64_t files)
{
    return { Step::Progress, std::move(phase), std::move(path), files };
}
const Step deliver { Step::Deliver, {}, {}, 0 };
const Step stop { Step::Stop, {}, {}, 0 };
const Step restart { Step::Restart, {}, {}, 0 };

enum class Access { Granted, None };

// What one scan's worker does, and the prefixes and copy counts of the groups it returns.
struct ScriptedRun
{
    std::vector<Step> steps;
    std::vector<std::pair<std::string, int>> groups;
};

struct ScanScript
{
    const char *name;
    Access access;
    std::vector<ScriptedRun> runs;
    ScanFlowState state;
    std::vector<std::vector<std::string>> groups;
    std::int64_t filesScanned;
    QString phase;
    bool stoppedEarly;
    std::vector<QString> events;
    std::optional<std::pair<std::int64_t, std::int64_t>> notice; // groups and wasted bytes
    friend void PrintTo(const ScanScript &s, std::ostream *out) { *out << s.name; }
};

class DuplicateFlowScan : public ::testing::TestWithParam<ScanScript>
{
protected:
    const ScanScript &script = GetParam();
    ViewModelHarness harness;
};

TEST_P(DuplicateFlowScan, FollowsTheScript)
{
    if (script.access == Access::Granted)
        harness.grant("work");
    const std::string root = harness.tree.path("work");
    ScannerViewModel &vm = harness.viewModel();
    std::size_t nextRun = 0;
    harness.scans->duplicates
        = [&](const ScanScope &, const DuplicateScanner::ProgressCallback &onProgress,
              const CancellationToken &) {
              const ScriptedRun &run = script.runs.at(nextRun++);
              for (const Step &step : run.steps) {
                  switch (step.kind) {
                  case Step::Progress:
                      onProgress({ step.phase, step.path, step.files, 0, 0.5 });
                      break;
                  case Step::Deliver:
                      deliverPosted();
                      EXPECT_EQ(vm.dupScanProgress(), 0.5);
                      break;
                  case Step::Stop:
                      vm.stopDuplicateScan();
                      break;
                  case Step::Restart:
                      vm.startDuplicateScan();
                      EXPECT_EQ(vm.dupScanProgress(), -1.0);
                      EXPECT_EQ(vm.dupFilesScanned(), 0);
                      break;
                  }
              }
              std::vector<DuplicateScanner::Group> groups;
              for (const auto &[prefix, copies] : run.groups)
                  groups.push_back(groupOf(root, prefix, MiB, copies));
              return groups;
          };
    LogCapture log("ScannerViewModel");

    vm.startDuplicateScan();
    harness.executor.runAll();
    deliverPosted();

    EXPECT_EQ(vm.dupState(), script.state);
    EXPECT_EQ(namesOf(vm.duplicateGroups()), script.groups);
    EXPECT_EQ(vm.dupFilesScanned(), script.filesScanned);
    EXPECT_EQ(vm.dupScanPhase(), script.phase);
    EXPECT_EQ(vm.dupScanStoppedEarly(), script.stoppedEarly);
    EXPECT_FALSE(vm.isDuplicateScanning());
    EXPECT_EQ(harness.analytics.names(), script.events);
    for (const auto &event : harness.analytics.events)
        EXPECT_EQ(event.params.value("scan_type"), "duplicates");
    if (script.notice) {
        ASSERT_EQ(harness.notifier.posts.size(), 1u);
        const auto message = ScanNotifications::duplicatesScanComplete(
            script.notice->first, script.notice->second);
        EXPECT_EQ(harness.notifier.posts[0].body, message.body);
        EXPECT_EQ(harness.notifier.posts[0].identifier, "dup-scan-complete");
    } else {
        EXPECT_TRUE(harness.notifier.posts.empty());
    }
    EXPECT_EQ(vm.showNoAccessAlert(), script.access == Access::None);
    if (script.access == Access::None) {
        EXPECT_EQ(
            log.errors(), (std::vector<std::string> { "No disk access — cannot scan duplicates" }));
        EXPECT_EQ(vm.dupScanProgress(), -1.0);
        EXPECT_TRUE(harness.scans->calls.empty());
    }
    EXPECT_EQ(harness.executor.pending(), 0u);
}

const std::vector<QString> startedAndCompleted { "scan_started", "scan_completed" };

INSTANTIATE_TEST_SUITE_P(Scripts, DuplicateFlowScan,
    ::testing::Values(
        // Groups arrive once, at the end. Within a phase counts arriving out of order never
        // lower the figure; a phase's opening event (no file, no count) starts it again.
        ScanScript { "NormalScan", Access::Granted,
            { { { progress("Indexing files", "", 0), progress("Indexing work (0/1)", "/w", 40),
                    progress("Indexing work (0/1)", "/w", 30), deliver,
                    progress("Comparing files", "", 0), progress("Comparing (2/9)", "/w/x", 2),
                    progress("Comparing (1/9)", "/w/y", 1) },
                { { "a", 3 }, { "b", 2 } } } },
            ScanFlowState::results(), { { "a1", "a2", "a3" }, { "b1", "b2" } }, 2,
            "Comparing (1/9)", false, startedAndCompleted,
            std::pair<std::int64_t, std::int64_t> { 2, 3 * MiB } },
        ScanScript { "NothingFound", Access::Granted, { { {}, {} } }, ScanFlowState::results(), {},
            0, "", false, startedAndCompleted, std::pair<std::int64_t, std::int64_t> { 0, 0 } },
        // What a stopped scan returns is dropped; so is what it reports after the stop.
        ScanScript { "StopInTheMiddle", Access::Granted,
            { { { progress("Indexing work (0/1)", "/w", 40), deliver, stop,
                    progress("Comparing (5/9)", "/w/z", 5) },
                { { "a", 2 } } } },
            ScanFlowState::results(), {}, 40, "", true, { "scan_started" }, std::nullopt },
        ScanScript { "RestartWhileTheOldScanStillSends", Access::Granted,
            { { { progress("Indexing work (0/1)", "/w", 40), deliver, restart,
                    progress("Old phase", "/w/old", 77) },
                  { { "old", 2 } } },
                { { progress("Indexing work (0/1)", "/w", 3) }, { { "new", 2 } } } },
            ScanFlowState::results(), { { "new1", "new2" } }, 3, "Indexing work (0/1)", false,
            { "scan_started", "scan_started", "scan_completed" },
            std::pair<std::int64_t, std::int64_t> { 1, MiB } },
        ScanScript { "NoAccess", Access::None, {}, ScanFlowState::idle(), {}, 0, "", false, {},
            std::nullopt }),
    [](const auto &info) { return std::string(info.param.name); });

class DuplicateFlowClean : public ::testing::Test
{
protected:
    // Scans the groups a (3 copies of 1 MiB), b (2 copies) and c (2 copies) of "work".
    void scanGroups()
    {
        harness.grant("work");
        harness.scans->duplicates
            = [this](const ScanScope &, const DuplicateScanner::ProgressCallback &,
                  const CancellationToken &) {
                  return std::vector<DuplicateScanner::Group> { groupOf(root(), "a", MiB, 3),
                      groupOf(root(), "b", MiB, 2), groupOf(root(), "c", MiB, 2) };
              };
        vm().startDuplicateScan();
        harness.executor.runAll();
        deliverPosted();
        harness.analytics.events.clear();
        harness.notifier.posts.clear();
    }
    void select(const std::vector<std::string> &names)
    {
        for (const auto &group : vm().duplicateGroups()) {
            for (const auto &item : group->items())
                item->setSelected(
                    std::find(names.begin(), names.end(), item->name()) != names.end());
        }
    }
    std::string root() const { return harness.tree.path("work"); }
    std::string path(const std::string &name) const { return root() + "/" + name; }
    ScannerViewModel &vm() { return harness.viewModel(); }

    ViewModelHarness harness;
};

// The cleaning screen names a group's first copy of the run from the start of the group's
// cleaner call, at the share of the copies before it.
TEST_F(DuplicateFlowClean, NamesEachGroupFromTheStartOfItsCleaning)
{
    scanGroups();
    select({ "a1", "a3", "b2", "c2" });
    std::vector<std::pair<std::string, double>> shown;
    harness.cleaner->whileRemoving = [&](const std::string &) {
        deliverPosted();
        shown.emplace_back(vm().dupCleaningItemName().toStdString(), vm().dupCleaningProgress());
    };

    vm().cleanSelectedDuplicates();
    harness.executor.runAll();
    deliverPosted();

    EXPECT_EQ(shown,
        (std::vector<std::pair<std::string, double>> {
            { "a1", 0.0 }, { "a1", 0.0 }, { "b2", 0.5 }, { "c2", 0.75 } }));
}

TEST_F(DuplicateFlowClean, OneGroupPerCallOneFailureAndDismissThinsTheGroups)
{
    scanGroups();
    select({ "a1", "a3", "b2", "c2" });
    harness.cleaner->failing.insert(path("c2"));
    std::vector<double> progress;
    QObject::connect(&vm(), &ScannerViewModel::dupCleaningProgressChanged, &vm(),
        [&] { progress.push_back(vm().dupCleaningProgress()); });

    vm().cleanSelectedDuplicates();
    EXPECT_EQ(vm().dupState(), ScanFlowState::cleaning());
    harness.executor.runAll();
    deliverPosted();

    // Every group with a selected copy goes to the cleaner whole, in one call.
    ASSERT_EQ(harness.cleaner->duplicateCalls.size(), 3u);
    EXPECT_EQ(
        selectionOf(harness.cleaner->duplicateCalls[0]), (std::vector<bool> { true, false, true }));
    EXPECT_EQ(harness.cleaner->duplicateCalls[0][1].identity.inode, 2u);
    EXPECT_EQ(harness.cleaner->deleted,
        (std::vector<std::string> { path("a1"), path("a3"), path("b2"), path("c2") }));
    EXPECT_EQ(vm().dupState(),
        ScanFlowState::complete(3 * MiB,
            CleanSummary { CleanSummary::Result::SomeRemain, 1, "permission denied", "c2" }));
    EXPECT_EQ(progress, (std::vector<double> { 0.25, 0.5, 0.75, 1.0 }));
    EXPECT_EQ(vm().dupCleaningItemName(), "c2");
    EXPECT_EQ(
        harness.analytics.names(), (std::vector<QString> { "clean_confirmed", "clean_completed" }));
    EXPECT_EQ(harness.analytics.events[0].params.value("clean_type"), "duplicates");
    ASSERT_EQ(harness.notifier.posts.size(), 1u);
    EXPECT_EQ(harness.notifier.posts[0].identifier, "clean-complete");

    // a keeps a2 alone and goes; b is left with one copy and goes; c's failed copy stays.
    const auto kept = vm().duplicateGroups().at(2);
    vm().dismissDuplicatesCompletion();
    EXPECT_EQ(vm().dupState(), ScanFlowState::results());
    EXPECT_EQ(namesOf(vm().duplicateGroups()),
        (std::vector<std::vector<std::string>> { { "c1", "c2" } }));
    EXPECT_EQ(vm().duplicateGroups().at(0), kept);
    EXPECT_TRUE(kept->items().at(1)->isSelected());
    EXPECT_TRUE(vm().lastCleanedDupPaths().empty());
}

TEST_F(DuplicateFlowClean, DismissKeepsAThinnedGroupOfTwoInItsPlace)
{
    scanGroups();
    select({ "a1" });
    vm().cleanSelectedDuplicates();
    harness.executor.runAll();
    deliverPosted();
    vm().dismissDuplicatesCompletion();
    EXPECT_EQ(namesOf(vm().duplicateGroups()),
        (std::vector<std::vector<std::string>> { { "a2", "a3" }, { "b1", "b2" }, { "c1", "c2" } }));
    EXPECT_EQ(vm().duplicateGroups().at(0)->displayName(), "a2");
}

// Every copy of a group selected: the first is left out of the run, so it is neither counted,
// reported nor dismissed, and the wasted size never counts it.
TEST_F(DuplicateFlowClean, EveryCopySelectedLeavesTheFirstOutOfTheRun)
{
    scanGroups();
    EXPECT_EQ(vm().totalWastedSize(), 4 * MiB);
    select({ "a1", "a2", "a3" });
    EXPECT_EQ(vm().totalWastedSize(), 4 * MiB);
    EXPECT_EQ(vm().selectedDuplicatesSize(), 3 * MiB);

    vm().cleanSelectedDuplicates();
    harness.executor.runAll();
    deliverPosted();
    EXPECT_EQ(harness.analytics.events[0].params.value("items_bucket"), "1_10");
    EXPECT_EQ(vm().lastCleanedDupPaths(), (PathSet { path("a2"), path("a3") }));
    vm().dismissDuplicatesCompletion();
    EXPECT_EQ(namesOf(vm().duplicateGroups()),
        (std::vector<std::vector<std::string>> { { "b1", "b2" }, { "c1", "c2" } }));
}

TEST_F(DuplicateFlowClean, WithoutAccessNothingHappens)
{
    scanGroups();
    select({ "a2" });
    harness.folderAccess.removeGrantedFolder(harness.folderAccess.grantedFolders().at(0).id);
    LogCapture log("ScannerViewModel");
    vm().cleanSelectedDuplicates();
    EXPECT_TRUE(vm().showNoAccessAlert());
    EXPECT_EQ(
        log.errors(), (std::vector<std::string> { "No disk access — cannot clean duplicates" }));
    EXPECT_EQ(vm().dupState(), ScanFlowState::results());
    EXPECT_EQ(harness.executor.pending(), 0u);
    EXPECT_TRUE(harness.analytics.events.empty());

    // And a start without access keeps the groups on screen.
    vm().startDuplicateScan();
    EXPECT_EQ(vm().dupState(), ScanFlowState::idle());
    EXPECT_EQ(vm().duplicateGroups().size(), 3);
}

TEST_F(DuplicateFlowClean, ACopyNoLongerUnderARootIsKept)
{
    scanGroups();
    select({ "a2", "a3" });
    // An exclusion made after the scan covers a2: it is handed to the cleaner as kept.
    QJsonArray array;
    array.append(ExcludedPath { QUuid::createUuid(), path("a2"), "a2" }.toJson());
    harness.settingsStore.setData(
        FolderAccessManager::ExcludedPathsKey, AccessJson::encodeArray(array));
    harness.folderAccess.restoreExcludedPaths();
    LogCapture log("ScannerViewModel");

    vm().cleanSelectedDuplicates();
    harness.executor.runAll();
    deliverPosted();

    ASSERT_EQ(harness.cleaner->duplicateCalls.size(), 1u);
    EXPECT_EQ(selectionOf(harness.cleaner->duplicateCalls[0]),
        (std::vector<bool> { false, false, true }));
    EXPECT_EQ(log.errors().size(), 1u);
    EXPECT_EQ(vm().dupState(),
        ScanFlowState::complete(MiB,
            CleanSummary { CleanSummary::Result::SomeRemain, 1, "outside the scanned folders", "a2",
                1, true }));
    EXPECT_EQ(vm().lastCleanedDupPaths(), (PathSet { path("a3") }));
    // Kept untouched, the copy is no longer selected.
    for (const auto &item : vm().selectedDuplicateItems())
        EXPECT_NE(item->path(), path("a2"));
}

} // namespace
