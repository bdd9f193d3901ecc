/*
 * Drives the large-file scan and clean through the view model against fakes, then checks the
 * resulting state, list, counters, analytics events, notifications and logged errors. A scripted
 * scanner replays Step lists on the executor's thread, calling the find and progress callbacks,
 * flushing posted work, or stopping and restarting the scan mid-run, so late messages from a
 * stopped or replaced scan can be tested. The minimum-size cases check which stored settings are
 * used and which fall back to 100 MiB. The clean fixture first scans four files of 4 down to 1 MiB
 * and clears the recorded events and posts, then cleans, stops or sorts them.
 */
#include "ViewModelFakes.h"

#include "engines/ScanNotifications.h"
#include "support/LogCapture.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace {

// Bytes in one mebibyte (2^20); the view model works in bytes, the setting and expectations in
// MiB.
constexpr std::int64_t MiB = 1'048'576;

// One thing a scripted scan worker does, in order, while the test's thread runs it.
struct Step
{
    enum Kind { Find, Progress, Deliver, Stop, Restart } kind;
    std::string name;
    std::int64_t size = 0; // a find's size, a progress event's found count
};
Step found(std::string name, std::int64_t size)
{
    return { Step::Find, std::move(name), size };
}
Step counted(std::int64_t count)
{
    return { Step::Progress, "walking", count };
}
const Step deliver { Step::Deliver, {} };
const Step stop { Step::Stop, {} };
const Step restart { Step::Restart, {} };

// GrantVanished grants "work" and then deletes the folder, so a grant exists but nothing resolves.
enum class Access { Granted, None, GrantVanished };

struct ScanScript
{
    const char *name;
    Access access;
    // Each scan the view model starts takes the next entry, so a restart mid-run needs a second
    // list.
    std::vector<std::vector<Step>> runs; // what each successive scan's worker does
    ScanFlowState state;
    std::vector<std::string> listed; // names, in list order
    std::int64_t foundCount;
    // Expected value of largeFilesScanStoppedEarly once everything has been delivered.
    bool stoppedEarly;
    std::vector<QString> events;
    // Expected arguments of the completion notification; nullopt means no notification may be
    // posted at all.
    std::optional<std::pair<std::int64_t, std::int64_t>> notice; // count and bytes
    // Lets gtest print the case by its name instead of dumping the struct bytes.
    friend void PrintTo(const ScanScript &s, std::ostream *out) { *out << s.name; }
};

class LargeFileFlowScan : public ::testing::TestWithParam<ScanScript>
{
protected:
    // Bound to the test's parameter, which outlives the fixture; declared before the harness so it
    // is set first.
    const ScanScript &script = GetParam();
    ViewModelHarness harness;
};

TEST_P(LargeFileFlowScan, FollowsTheScript)
{
    if (script.access != Access::None)
        harness.grant("work");
    // Removing the tree after the grant keeps the stored grant while its folder no longer exists.
    if (script.access == Access::GrantVanished)
        harness.tree.remove("work");
    // Taken after any removal; the path string is still built even when the folder is gone.
    const std::string root = harness.tree.path("work");
    ScannerViewModel &vm = harness.viewModel();
    // Counts scans started so far; .at below throws std::out_of_range if a script starts more
    // scans than it has runs.
    std::size_t nextRun = 0;
    // Replaces the real scanner: each call replays one run's steps synchronously on whichever
    // thread the executor uses.
    harness.scans->largeFiles = [&](std::int64_t, const ScanScope &, const CancellationToken &,
                                    const LargeFileScanner::FindCallback &onItem,
                                    const LargeFileScanner::ProgressCallback &onProgress) {
        for (const Step &step : script.runs.at(nextRun++)) {
            switch (step.kind) {
            case Step::Find:
                onItem({ step.name, root + "/" + step.name, step.size, 0, {}, { step.size } });
                break;
            case Step::Progress:
                // The step's size field carries the found count here, so counted(3) reports three
                // files found so far.
                onProgress({ root + "/" + step.name, step.size, 0.5 });
                break;
            case Step::Deliver:
                // Flushes work posted to the view model so far, making earlier finds visible
                // before a later stop or restart acts on them.
                deliverPosted();
                break;
            case Step::Stop:
                // Stops from inside the worker while it still has steps left, so the remaining
                // finds arrive after the stop.
                vm.stopLargeFilesScan();
                break;
            case Step::Restart:
                // Starts a new scan while this worker keeps sending; the new scan's worker runs
                // after this one returns.
                vm.startLargeFilesScan();
                break;
            }
        }
    };
    // Captures errors logged under this category so the no-access message can be checked below.
    LogCapture log("ScannerViewModel");

    vm.startLargeFilesScan();
    // Runs every queued job, including a scan queued by a restart step, before results are
    // delivered.
    harness.executor.runAll();
    // Delivers what the workers posted; without it the view model would still be in its scanning
    // state.
    deliverPosted();

    EXPECT_EQ(vm.largeFilesState(), script.state);
    std::vector<std::string> listed;
    for (const auto &item : vm.largeFileItems())
        listed.push_back(item->name());
    EXPECT_EQ(listed, script.listed);
    EXPECT_EQ(vm.largeFilesFoundCount(), script.foundCount);
    EXPECT_EQ(vm.largeFilesScanStoppedEarly(), script.stoppedEarly);
    // No script may leave the scan running, whether it finished, stopped or never started.
    EXPECT_FALSE(vm.isLargeFilesScanning());
    EXPECT_EQ(harness.analytics.names(), script.events);
    for (const auto &event : harness.analytics.events)
        EXPECT_EQ(event.params.value("scan_type"), "large_files");
    if (script.notice) {
        ASSERT_EQ(harness.notifier.posts.size(), 1u);
        // The expected text comes from the same builder, so only the count and byte arguments are
        // really checked.
        const auto message = ScanNotifications::largeFilesScanComplete(
            script.notice->first, script.notice->second);
        EXPECT_EQ(harness.notifier.posts[0].title, message.title);
        EXPECT_EQ(harness.notifier.posts[0].body, message.body);
        EXPECT_EQ(harness.notifier.posts[0].identifier, "lf-scan-complete");
    } else {
        EXPECT_TRUE(harness.notifier.posts.empty());
    }
    // GrantVanished also shows the alert: an existing grant is not enough when its folder does not
    // resolve.
    EXPECT_EQ(vm.showNoAccessAlert(), script.access != Access::Granted);
    if (script.access != Access::Granted) {
        EXPECT_EQ(log.errors(),
            (std::vector<std::string> { "No disk access — cannot scan large files" }));
        // Without access the scanner is never called, which is why those scripts have no runs.
        EXPECT_TRUE(harness.scans->calls.empty());
    }
    // Nothing may remain queued, including work from a replaced scan.
    EXPECT_EQ(harness.executor.pending(), 0u);
}

const std::vector<QString> startedAndCompleted { "scan_started", "scan_completed" };

// In NormalScan the repeated "a" is dropped, leaving 500 + 900 + 500 = 1900 MiB over 3 files, and
// the count goes 1, 3, 2 yet ends at 3. StopInTheMiddle drops "late" and count 9, keeping b and a
// with count 2 and no completion event or notice. In the restart script the old scan's "older" and
// count 8 are ignored and only "new" (150 MiB) remains. NothingFound still posts a notice for 0
// files and 0 bytes.
INSTANTIATE_TEST_SUITE_P(Scripts, LargeFileFlowScan,
    ::testing::Values(
        // A file reported twice (overlapping roots) is listed once; sizes order the list, equal
        // sizes keep their arrival order; counts that arrive out of order never lower the figure.
        ScanScript { "NormalScan", Access::Granted,
            { { found("a", 500 * MiB), counted(1), found("b", 900 * MiB), counted(3), counted(2),
                found("c", 500 * MiB), found("a", 500 * MiB) } },
            ScanFlowState::results(), { "b", "a", "c" }, 3, false, startedAndCompleted,
            std::pair<std::int64_t, std::int64_t> { 3, 1900 * MiB } },
        ScanScript { "NothingFound", Access::Granted, { {} }, ScanFlowState::results(), {}, 0,
            false, startedAndCompleted, std::pair<std::int64_t, std::int64_t> { 0, 0 } },
        ScanScript { "StopInTheMiddle", Access::Granted,
            { { found("a", 200 * MiB), counted(1), found("b", 300 * MiB), counted(2), deliver, stop,
                found("late", 900 * MiB), counted(9) } },
            ScanFlowState::results(), { "b", "a" }, 2, true, { "scan_started" }, std::nullopt },
        ScanScript { "RestartWhileTheOldScanStillSends", Access::Granted,
            { { found("old", 200 * MiB), counted(7), deliver, restart, found("older", 300 * MiB),
                  counted(8) },
                { found("new", 150 * MiB), counted(1) } },
            ScanFlowState::results(), { "new" }, 1, false,
            { "scan_started", "scan_started", "scan_completed" },
            std::pair<std::int64_t, std::int64_t> { 1, 150 * MiB } },
        ScanScript {
            "NoAccess", Access::None, {}, ScanFlowState::idle(), {}, 0, false, {}, std::nullopt },
        ScanScript { "AccessButNoFolderResolves", Access::GrantVanished, {}, ScanFlowState::idle(),
            {}, 0, false, {}, std::nullopt }),
    [](const auto &info) { return std::string(info.param.name); });

struct MinimumCase
{
    const char *name;
    // The stored setting value; nullopt leaves the key unset.
    std::optional<SettingsValue> stored;
    std::int64_t minSizeMB; // what the scan used and the results keep
    friend void PrintTo(const MinimumCase &c, std::ostream *out) { *out << c.name; }
};

class LargeFileMinimum : public ::testing::TestWithParam<MinimumCase>
{
};

// The setting is read through its check at every start; the results keep the threshold they
// were found with.
TEST_P(LargeFileMinimum, IsReadAtEveryStartAndKeptWithTheResults)
{
    ViewModelHarness harness;
    harness.grant("work");
    // The key is written only when the case stores something, so "Absent" tests the missing key.
    if (GetParam().stored)
        harness.settings.values[QStringLiteral("largeFilesMinSizeMB")] = *GetParam().stored;
    std::vector<std::int64_t> minimums;
    // Records the minimum, in bytes, passed to each scan; the fake finds nothing.
    harness.scans->largeFiles
        = [&](std::int64_t minSize, const ScanScope &, const CancellationToken &,
              const LargeFileScanner::FindCallback &,
              const LargeFileScanner::ProgressCallback &) { minimums.push_back(minSize); };
    ScannerViewModel &vm = harness.viewModel();
    // Counts changes of the threshold kept with the results, to check it only notifies on a real
    // change.
    QSignalSpy spy(&vm, &ScannerViewModel::largeFilesResultsMinSizeMBChanged);

    vm.startLargeFilesScan();
    harness.executor.runAll();
    deliverPosted();
    EXPECT_EQ(minimums, (std::vector<std::int64_t> { GetParam().minSizeMB * MiB }));
    EXPECT_EQ(vm.largeFilesResultsMinSizeMB(), GetParam().minSizeMB);
    // With 100 expected no signal fires, so the kept threshold already starts at 100 before any
    // scan.
    EXPECT_EQ(spy.count(), GetParam().minSizeMB == 100 ? 0 : 1);

    // A later change of the setting applies to the next scan, not to the list on screen.
    harness.settings.values[QStringLiteral("largeFilesMinSizeMB")] = SettingsValue(std::int64_t(7));
    EXPECT_EQ(vm.largeFilesResultsMinSizeMB(), GetParam().minSizeMB);
    vm.startLargeFilesScan();
    harness.executor.runAll();
    deliverPosted();
    // The second scan read the new value, 7 × 1,048,576 bytes.
    EXPECT_EQ(minimums.back(), 7 * MiB);
    EXPECT_EQ(vm.largeFilesResultsMinSizeMB(), 7);
}

// Only positive whole numbers are used, including a whole real such as 250.0; fractions, text,
// zero and negatives fall back to 100. The largest accepted value is 2^43 − 1 MiB, whose byte
// count 2^63 − 2^20 still fits in std::int64_t; one more would make 2^63 bytes and overflow, so it
// falls back too.
INSTANTIATE_TEST_SUITE_P(Settings, LargeFileMinimum,
    ::testing::Values(MinimumCase { "Absent", std::nullopt, 100 },
        MinimumCase { "Ten", SettingsValue(std::int64_t(10)), 10 },
        MinimumCase { "TwoFifty", SettingsValue(std::int64_t(250)), 250 },
        MinimumCase { "OneGiB", SettingsValue(std::int64_t(1024)), 1024 },
        MinimumCase { "WholeReal", SettingsValue(250.0), 250 },
        MinimumCase { "FractionalReal", SettingsValue(2.5), 100 },
        MinimumCase { "Text", SettingsValue(QStringLiteral("250")), 100 },
        MinimumCase { "Zero", SettingsValue(std::int64_t(0)), 100 },
        MinimumCase { "Negative", SettingsValue(std::int64_t(-5)), 100 },
        MinimumCase {
            "Largest", SettingsValue(std::int64_t(8'796'093'022'207)), 8'796'093'022'207 },
        MinimumCase { "Overflowing", SettingsValue(std::int64_t(8'796'093'022'208)), 100 }),
    [](const auto &info) { return std::string(info.param.name); });

class LargeFileFlowClean : public ::testing::Test
{
protected:
    // Scans the files a (4 MiB) .. d (1 MiB) of the granted "work".
    void scanFour()
    {
        harness.grant("work");
        harness.scans->largeFiles
            = [this](std::int64_t, const ScanScope &, const CancellationToken &,
                  const LargeFileScanner::FindCallback &onItem,
                  const LargeFileScanner::ProgressCallback &) {
                  std::int64_t size = 4 * MiB;
                  for (const char *name : { "a", "b", "c", "d" }) {
                      FileIdentity identity;
                      identity.size = size;
                      // The inode is taken from the size, so each of the four files gets a
                      // different identity.
                      identity.inode = static_cast<std::uint64_t>(size);
                      onItem({ name, path(name), size, 0, identity, { size } });
                      size -= MiB;
                  }
              };
        vm().startLargeFilesScan();
        harness.executor.runAll();
        deliverPosted();
        harness.analytics.events.clear();
        harness.notifier.posts.clear();
    }
    void select(const std::vector<std::string> &names)
    {
        // Sets every item, so names not listed are deselected rather than left as they were.
        for (const auto &item : vm().largeFileItems())
            item->setSelected(std::find(names.begin(), names.end(), item->name()) != names.end());
    }
    std::vector<std::string> listed()
    {
        std::vector<std::string> names;
        for (const auto &item : vm().largeFileItems())
            names.push_back(item->name());
        return names;
    }
    std::string path(const std::string &name) const
    {
        return harness.tree.path("work") + "/" + name;
    }
    ScannerViewModel &vm() { return harness.viewModel(); }

    ViewModelHarness harness;
};

TEST_F(LargeFileFlowClean, OneFailureFreesTheRestAndStaysListed)
{
    scanFour();
    // With c failing, the three others free 4 + 3 + 1 = 8 MiB, while the expected total below is 9
    // MiB.
    select({ "a", "b", "c", "d" });
    harness.cleaner->failing.insert(path("c"));
    std::vector<double> progress;
    QObject::connect(&vm(), &ScannerViewModel::lfCleaningProgressChanged, &vm(),
        [&] { progress.push_back(vm().lfCleaningProgress()); });

    vm().cleanSelectedLargeFiles();
    // The state turns to cleaning at once, before any queued work runs.
    EXPECT_EQ(vm().largeFilesState(), ScanFlowState::cleaning());
    harness.executor.runAll();
    deliverPosted();

    // Every selected path is attempted, including the one that fails, in list order.
    EXPECT_EQ(harness.cleaner->deleted,
        (std::vector<std::string> { path("a"), path("b"), path("c"), path("d") }));
    EXPECT_EQ(vm().largeFilesState(), // half of c went
        ScanFlowState::complete(9 * MiB,
            CleanSummary { CleanSummary::Result::SomeRemain, 1, "permission denied", "c" }));
    EXPECT_EQ(progress, (std::vector<double> { 0.25, 0.5, 0.75, 1.0 }));
    EXPECT_EQ(vm().lfCleaningItemName(), "d");
    // One event when the clean is confirmed, with the item count bucketed, and one on completion
    // with the freed amount bucketed.
    ASSERT_EQ(harness.analytics.events.size(), 2u);
    EXPECT_EQ(harness.analytics.events[0].params,
        (QVariantMap { { "clean_type", "large_files" }, { "items_bucket", "1_10" } }));
    EXPECT_EQ(harness.analytics.events[1].params,
        (QVariantMap { { "clean_type", "large_files" }, { "freed_bucket", "under_100mb" } }));
    ASSERT_EQ(harness.notifier.posts.size(), 1u);
    // 9 MiB is 9,437,184 bytes, shown as 9.4 decimal megabytes.
    EXPECT_EQ(harness.notifier.posts[0].body, "Recovered 9.4 MB of disk space.");

    // Only the files the cleaner reported gone leave the list; the failed one keeps its selection.
    vm().dismissLargeFilesCompletion();
    EXPECT_EQ(vm().largeFilesState(), ScanFlowState::results());
    EXPECT_EQ(listed(), (std::vector<std::string> { "c" }));
    EXPECT_TRUE(vm().largeFileItems().at(0)->isSelected());
    // Dismissing also empties the record of cleaned paths.
    EXPECT_TRUE(vm().lastCleanedLargeFilePaths().empty());
}

TEST_F(LargeFileFlowClean, EmptySelectionCompletesAtOnceWithNothingFreed)
{
    // Nothing is selected after scanFour, so the clean has no items.
    scanFour();
    vm().cleanSelectedLargeFiles();
    harness.executor.runAll();
    deliverPosted();
    EXPECT_EQ(vm().largeFilesState(), ScanFlowState::complete(0));
    EXPECT_EQ(
        harness.analytics.names(), (std::vector<QString> { "clean_confirmed", "clean_completed" }));
    // Nothing freed means no notification, although both clean events are still sent.
    EXPECT_TRUE(harness.notifier.posts.empty());
    vm().dismissLargeFilesCompletion();
    EXPECT_EQ(listed(), (std::vector<std::string> { "a", "b", "c", "d" }));
}

TEST_F(LargeFileFlowClean, WithoutAccessNothingHappens)
{
    scanFour();
    select({ "a" });
    // Drops the only grant, so the clean finds no access.
    harness.folderAccess.removeGrantedFolder(harness.folderAccess.grantedFolders().at(0).id);
    LogCapture log("ScannerViewModel");
    vm().cleanSelectedLargeFiles();
    EXPECT_TRUE(vm().showNoAccessAlert());
    EXPECT_EQ(
        log.errors(), (std::vector<std::string> { "No disk access — cannot clean large files" }));
    // The state stays on results and nothing is queued: the clean stops before any work starts.
    EXPECT_EQ(vm().largeFilesState(), ScanFlowState::results());
    EXPECT_EQ(harness.executor.pending(), 0u);
    EXPECT_TRUE(harness.analytics.events.empty());
}

TEST_F(LargeFileFlowClean, StopKeepsWhatWasFoundAndTheSortedCopyFollowsTheOrder)
{
    scanFour();
    vm().setLfSortOrder(NodeModulesSortOrder::name);
    std::vector<std::string> names;
    // The sorted copy follows the chosen order; the original list keeps its size order.
    for (const auto &item : vm().sortedLargeFileItems())
        names.push_back(item->name());
    EXPECT_EQ(names, (std::vector<std::string> { "a", "b", "c", "d" }));
    select({ "b", "d" });
    // b and d are 3 MiB + 1 MiB.
    EXPECT_EQ(vm().selectedLargeFilesSize(), 4 * MiB);
    EXPECT_EQ(vm().totalLargeFilesSize(), 10 * MiB);

    // No scan is running here, yet the stop still marks the results as stopped early and keeps the
    // list.
    vm().stopLargeFilesScan(); // accepted in any state
    EXPECT_EQ(vm().largeFilesState(), ScanFlowState::results());
    EXPECT_TRUE(vm().largeFilesScanStoppedEarly());
    EXPECT_EQ(listed(), (std::vector<std::string> { "a", "b", "c", "d" }));
}

} // namespace
