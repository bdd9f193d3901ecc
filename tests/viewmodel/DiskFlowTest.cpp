#include "ViewModelFakes.h"

#include "support/LogCapture.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace {

// One thing a scripted analysis worker does, in order, while the test's thread runs it.
struct Step
{
    enum Kind { Progress, Deliver, Stop, Restart } kind;
    std::int64_t completed = 0;
    std::int64_t total = 0;
    std::string category;
    std::string path;
};
Step progress(
    std::int64_t completed, std::int64_t total, std::string category, std::string path = {})
{
    return { Step::Progress, completed, total, std::move(category), std::move(path) };
}
const Step deliver { Step::Deliver, 0, 0, {}, {} };
const Step stop { Step::Stop, 0, 0, {}, {} };
const Step restart { Step::Restart, 0, 0, {}, {} };

enum class Access { Granted, None };

// What one analysis's worker does and the number of categories it returns.
struct ScriptedRun
{
    std::vector<Step> steps;
    int categories = 0;
};

struct AnalysisScript
{
    const char *name;
    Access access;
    std::vector<ScriptedRun> runs;
    ScanFlowState state;
    std::optional<int> categories; // of the published result, none for no result
    double progress;
    QString lastCategory;
    std::vector<QString> events;
    bool tokenCancelled; // whether the first analysis saw its token cancelled
    friend void PrintTo(const AnalysisScript &s, std::ostream *out) { *out << s.name; }
};

class DiskFlowAnalysis : public ::testing::TestWithParam<AnalysisScript>
{
protected:
    const AnalysisScript &script = GetParam();
    ViewModelHarness harness;
};

TEST_P(DiskFlowAnalysis, FollowsTheScript)
{
    if (script.access == Access::Granted)
        harness.grant("work");
    ScannerViewModel &vm = harness.viewModel();
    std::size_t nextRun = 0;
    std::vector<bool> cancelled;
    harness.scans->disk = [&](const ScanScope &, const CancellationToken &token,
                              const DiskSpaceService::ProgressCallback &onProgress) {
        const ScriptedRun &run = script.runs.at(nextRun++);
        for (const Step &step : run.steps) {
            switch (step.kind) {
            case Step::Progress:
                onProgress({ step.completed, step.total, step.category, 0, step.path });
                break;
            case Step::Deliver:
                deliverPosted();
                break;
            case Step::Stop:
                vm.stopDiskAnalysis();
                EXPECT_EQ(vm.diskScanCurrentPath(), "");
                break;
            case Step::Restart:
                vm.startDiskAnalysis();
                EXPECT_FALSE(vm.diskSpaceInfo());
                EXPECT_EQ(vm.diskScanProgress(), 0.0);
                EXPECT_EQ(vm.diskScanLastCategory(), "");
                break;
            }
        }
        cancelled.push_back(token.isCancelled());
        DiskSpaceInfo info;
        info.totalCapacity = 1000;
        info.categories.resize(static_cast<std::size_t>(run.categories));
        return info;
    };
    LogCapture log("ScannerViewModel");

    vm.startDiskAnalysis();
    harness.executor.runAll();
    deliverPosted();

    EXPECT_EQ(vm.diskState(), script.state);
    EXPECT_EQ(vm.diskSpaceInfo().has_value(), script.categories.has_value());
    if (script.categories && vm.diskSpaceInfo()) {
        EXPECT_EQ(static_cast<int>(vm.diskSpaceInfo()->categories.size()), *script.categories);
    }
    EXPECT_DOUBLE_EQ(vm.diskScanProgress(), script.progress);
    EXPECT_EQ(vm.diskScanLastCategory(), script.lastCategory);
    EXPECT_EQ(vm.diskScanCurrentPath(), "");
    EXPECT_EQ(harness.analytics.names(), script.events);
    for (const auto &event : harness.analytics.events)
        EXPECT_EQ(event.params.value("scan_type"), "disk_analyzer");
    if (script.categories && script.events.back() == "scan_completed") {
        EXPECT_EQ(harness.analytics.events.back().params.value("items_bucket"),
            *script.categories == 0 ? "0" : "1_10");
    }
    EXPECT_TRUE(harness.notifier.posts.empty());
    EXPECT_EQ(vm.showNoAccessAlert(), script.access == Access::None);
    if (script.access == Access::None) {
        EXPECT_EQ(
            log.errors(), (std::vector<std::string> { "No disk access — cannot analyze disk" }));
        EXPECT_TRUE(harness.scans->calls.empty());
        EXPECT_FALSE(vm.diskAnalysisTask());
    } else {
        ASSERT_FALSE(cancelled.empty());
        EXPECT_EQ(cancelled.front(), script.tokenCancelled);
    }
    EXPECT_EQ(harness.executor.pending(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Scripts, DiskFlowAnalysis,
    ::testing::Values(
        // A start event names its first location; a category that held nothing leaves the last
        // name as it was; the end publishes the result at exactly 1.0.
        AnalysisScript { "NormalAnalysis", Access::Granted,
            { { { progress(-1, 3, "", "/home/u/.cache"), deliver, progress(1, 3, "Caches"),
                    progress(2, 3, ""), deliver, progress(3, 3, "Media") },
                2 } },
            ScanFlowState::results(), 2, 1.0, "Media", { "scan_started", "scan_completed" },
            false },
        AnalysisScript { "NoCategories", Access::Granted, { { { progress(0, 0, "") }, 0 } },
            ScanFlowState::results(), 0, 1.0, "", { "scan_started", "scan_completed" }, false },
        // A stop cancels the analysis's token; what it sends afterwards, its result included,
        // is dropped.
        AnalysisScript { "StopInTheMiddle", Access::Granted,
            { { { progress(1, 4, "Caches"), deliver, stop, progress(2, 4, "Media") }, 2 } },
            ScanFlowState::results(), std::nullopt, 0.25, "Caches", { "scan_started" }, true },
        AnalysisScript { "RestartWhileTheOldAnalysisStillSends", Access::Granted,
            { { { progress(1, 4, "Caches"), deliver, restart, progress(2, 4, "Old") }, 5 },
                { { progress(1, 2, "New") }, 1 } },
            ScanFlowState::results(), 1, 1.0, "New",
            { "scan_started", "scan_started", "scan_completed" }, true },
        AnalysisScript { "NoAccess", Access::None, {}, ScanFlowState::idle(), std::nullopt, 0.0, "",
            {}, false }),
    [](const auto &info) { return std::string(info.param.name); });

TEST(DiskFlow, RefreshClearsTheShownResultAtOnce)
{
    ViewModelHarness harness;
    harness.grant("work");
    harness.scans->disk
        = [](const ScanScope &, const CancellationToken &,
              const DiskSpaceService::ProgressCallback &) { return DiskSpaceInfo {}; };
    ScannerViewModel &vm = harness.viewModel();
    vm.startDiskAnalysis();
    harness.executor.runAll();
    deliverPosted();
    ASSERT_TRUE(vm.diskSpaceInfo());
    const auto task = vm.diskAnalysisTask();
    EXPECT_TRUE(task);

    QSignalSpy infoSpy(&vm, &ScannerViewModel::diskSpaceInfoChanged);
    vm.startDiskAnalysis();
    EXPECT_FALSE(vm.diskSpaceInfo());
    EXPECT_EQ(infoSpy.count(), 1);
    EXPECT_NE(vm.diskAnalysisTask(), task);
    EXPECT_EQ(vm.diskState(), ScanFlowState::scanning());

    vm.stopDiskAnalysis();
    EXPECT_FALSE(vm.diskAnalysisTask());
    EXPECT_FALSE(vm.diskSpaceInfo());
}

} // namespace
