#include "ViewModelFakes.h"

#include "platform/ByteCountFormatter.h"
#include "support/LogCapture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace {

constexpr std::int64_t MiB = 1'048'576;

// A category whose items are named <category><n>, each with the given size, under `root`.
CacheCategoryData category(
    const std::string &root, const std::string &name, std::vector<std::int64_t> sizes)
{
    CacheCategoryData data { name, "folder", {} };
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        const std::string item = name + std::to_string(i);
        data.items.push_back({ item, root + "/" + item, sizes[i], false, {} });
    }
    return data;
}

// One thing the scripted cache scan does, in order, on the test's thread.
struct Step
{
    enum Kind { Announce, Done, Deliver, Stop, Restart } kind;
    std::string name;
    std::vector<std::int64_t> sizes; // Done: the finished category's items; none: found nothing
};
Step announce(std::string name)
{
    return { Step::Announce, std::move(name), {} };
}
Step done(std::string name, std::vector<std::int64_t> sizes = {})
{
    return { Step::Done, std::move(name), std::move(sizes) };
}
const Step deliver { Step::Deliver, {}, {} };
const Step stop { Step::Stop, {}, {} };
const Step restart { Step::Restart, {}, {} };

struct ScanRun
{
    std::vector<Step> steps;
    std::vector<std::pair<std::string, std::vector<std::int64_t>>> result;
};

struct CacheScript
{
    const char *name;
    bool hasAccess;
    std::vector<ScanRun> runs;
    ScanFlowState state;
    std::vector<QString> categories;
    std::int64_t scannedSizeSoFar;
    QString pending;
    bool stoppedEarly;
    std::vector<QString> events;
    std::optional<QString> notice; // the "Scan Complete" body
    friend void PrintTo(const CacheScript &s, std::ostream *out) { *out << s.name; }
};

class CacheFlowScan : public ::testing::TestWithParam<CacheScript>
{
};

TEST_P(CacheFlowScan, FollowsTheScript)
{
    const CacheScript &script = GetParam();
    ViewModelHarness harness;
    if (script.hasAccess)
        harness.grant("home");
    const std::string root = harness.tree.path("home");
    ScannerViewModel &vm = harness.viewModel();
    std::size_t nextRun = 0;
    harness.scans->caches = [&](const ScanScope &, const ScannerService::ProgressCallback &progress,
                                const CancellationToken &) {
        const ScanRun &run = script.runs.at(nextRun++);
        for (const Step &step : run.steps) {
            switch (step.kind) {
            case Step::Announce:
                progress({ step.name, std::nullopt, std::nullopt, false });
                break;
            case Step::Done:
                progress({ step.name,
                    step.sizes.empty() ? std::nullopt
                                       : std::optional(category(root, step.name, step.sizes)),
                    std::nullopt, true });
                break;
            case Step::Deliver:
                deliverPosted();
                break;
            case Step::Stop:
                vm.stopCacheScan();
                break;
            case Step::Restart:
                vm.startCacheScan();
                break;
            }
        }
        std::vector<CacheCategoryData> result;
        for (const auto &[name, sizes] : run.result)
            result.push_back(category(root, name, sizes));
        return result;
    };
    LogCapture log("ScannerViewModel");

    vm.startCacheScan();
    harness.executor.runAll();
    deliverPosted();

    EXPECT_EQ(vm.cacheState(), script.state);
    EXPECT_EQ(vm.categoryNames(), QStringList(script.categories.begin(), script.categories.end()));
    EXPECT_EQ(vm.scannedSizeSoFar(), script.scannedSizeSoFar);
    EXPECT_EQ(vm.pendingScanCategoryNames(), script.pending);
    EXPECT_EQ(vm.cacheScanStoppedEarly(), script.stoppedEarly);
    EXPECT_EQ(harness.analytics.names(), script.events);
    if (script.notice) {
        ASSERT_EQ(harness.notifier.posts.size(), 1u);
        EXPECT_EQ(harness.notifier.posts[0].title, "Scan Complete");
        EXPECT_EQ(harness.notifier.posts[0].body, *script.notice);
        EXPECT_EQ(harness.notifier.posts[0].identifier, "scan-complete");
    } else {
        EXPECT_TRUE(harness.notifier.posts.empty());
    }
    EXPECT_EQ(vm.showNoAccessAlert(), !script.hasAccess);
    if (!script.hasAccess) {
        EXPECT_EQ(log.errors(), std::vector<std::string> { "No disk access — cannot scan caches" });
        EXPECT_TRUE(harness.scans->calls.empty());
    } else {
        ASSERT_FALSE(log.texts().empty());
        EXPECT_EQ(log.texts().front(),
            "startCacheScan: hasRootDisk=false, folderBookmarks=[\"" + root + "\"], roots=[\""
                + root + "\"], excluded=[]");
    }
}

const std::vector<QString> startedAndCompleted { "scan_started", "scan_completed" };

INSTANTIATE_TEST_SUITE_P(Scripts, CacheFlowScan,
    ::testing::Values(
        CacheScript { "NormalScan", true,
            { { { announce("Go"), announce("Rust"), announce("Go"), done("Go", { 5 * MiB }) },
                { { "Rust", { 9 * MiB } }, { "Go", { 5 * MiB } } } } },
            ScanFlowState::results(), { "Rust", "Go" }, 5 * MiB, "Rust", false, startedAndCompleted,
            "Found " + formatByteCount(14 * MiB) + " of reclaimable space across 2 categories." },
        CacheScript { "OneCategory", true,
            { { { done("Go", { MiB, MiB }) }, { { "Go", { MiB, MiB } } } } },
            ScanFlowState::results(), { "Go" }, 2 * MiB, "", false, startedAndCompleted,
            "Found " + formatByteCount(2 * MiB) + " of reclaimable space across 1 category." },
        CacheScript { "NothingFound", true, { { { announce("Go"), done("Go") }, {} } },
            ScanFlowState::results(), {}, 0, "", false, startedAndCompleted, std::nullopt },
        CacheScript { "StopKeepsWhatTheEventsBrought", true,
            { { { announce("Go"), announce("Rust"), announce("Python"), done("Go", { 3 }),
                    done("Python", { 8 }), done("Node", { 3 }), done("Go", { 7 }), deliver, stop,
                    done("Rust", { 1 }) },
                { { "Python", { 8 } }, { "Go", { 3 } }, { "Node", { 3 } }, { "Rust", { 1 } } } } },
            ScanFlowState::results(), { "Python", "Go", "Node" }, 14, "Rust", true,
            { "scan_started" }, std::nullopt },
        CacheScript { "RestartWhileTheOldScanStillSends", true,
            { { { done("Old", { 4 }), deliver, restart, done("Older", { 1 }) },
                  { { "Old", { 4 } } } },
                { { done("New", { 2 }) }, { { "New", { 2 } } } } },
            ScanFlowState::results(), { "New" }, 2, "", false,
            { "scan_started", "scan_started", "scan_completed" },
            "Found " + formatByteCount(2) + " of reclaimable space across 1 category." },
        CacheScript {
            "NoAccess", false, {}, ScanFlowState::idle(), {}, 0, "", false, {}, std::nullopt }),
    [](const auto &info) { return std::string(info.param.name); });

TEST(CacheFlow, AccessWhoseFoldersAllVanishedScansNothing)
{
    ViewModelHarness harness;
    harness.grant("home");
    harness.tree.remove("home");
    ScannerViewModel &vm = harness.viewModel();
    LogCapture log("ScannerViewModel");
    vm.startCacheScan();
    EXPECT_EQ(vm.cacheState(), ScanFlowState::idle());
    EXPECT_TRUE(vm.showNoAccessAlert());
    EXPECT_EQ(log.errors(), std::vector<std::string> { "No disk access — cannot scan caches" });
    EXPECT_EQ(harness.executor.pending(), 0u);
    EXPECT_TRUE(harness.analytics.events.empty());
}

class CacheFlowClean : public ::testing::Test
{
protected:
    // Scans Rust (9 MiB and 1 MiB) and container data (images, 2 MiB).
    void SetUp() override
    {
        harness.grant("home");
        harness.scans->caches = [this](const ScanScope &, const ScannerService::ProgressCallback &,
                                    const CancellationToken &) {
            CacheCategoryData docker { "Docker", "shippingbox", {} };
            docker.items.push_back({ "Images", "docker:images", 2 * MiB, true, {} });
            return std::vector<CacheCategoryData> { category(root(), "Rust", { 9 * MiB, MiB }),
                docker };
        };
        vm().startCacheScan();
        harness.executor.runAll();
        deliverPosted();
        harness.analytics.events.clear();
        harness.notifier.posts.clear();
    }
    std::string root() const { return harness.tree.path("home"); }
    ScannerViewModel &vm() { return harness.viewModel(); }

    ViewModelHarness harness;
};

TEST_F(CacheFlowClean, FailedItemsStayAfterDismissAndEmptyCategoriesGo)
{
    for (const auto &c : vm().categories())
        c->setAllSelected(true);
    EXPECT_EQ(vm().selectedCacheSize(), 12 * MiB);
    harness.cleaner->failing.insert(root() + "/Rust1");
    std::vector<double> progress;
    QObject::connect(&vm(), &ScannerViewModel::cleaningProgressChanged, &vm(),
        [&] { progress.push_back(vm().cleaningProgress()); });

    vm().cleanSelectedCaches();
    EXPECT_EQ(vm().cacheState(), ScanFlowState::cleaning());
    harness.executor.runAll();
    deliverPosted();

    EXPECT_EQ(harness.cleaner->deleted,
        (std::vector<std::string> { root() + "/Rust0", root() + "/Rust1", "docker:images" }));
    // Half of the failed item went, and counts.
    EXPECT_EQ(vm().cacheState(),
        ScanFlowState::complete(11 * MiB + MiB / 2,
            CleanSummary { CleanSummary::Result::SomeRemain, 1, "permission denied", "Rust1" }));
    EXPECT_THAT(progress,
        ::testing::Pointwise(::testing::DoubleNear(1e-12),
            std::vector<double> { 0.5 / 3, 1.0 / 3, 1.5 / 3, 2.0 / 3, 1.0 }));
    EXPECT_EQ(vm().cleaningItemName(), "Images");
    EXPECT_EQ(
        harness.analytics.names(), (std::vector<QString> { "clean_confirmed", "clean_completed" }));
    EXPECT_EQ(harness.analytics.events[1].params.value("freed_bucket"), "under_100mb");
    ASSERT_EQ(harness.notifier.posts.size(), 1u);
    EXPECT_EQ(harness.notifier.posts[0].body,
        "Recovered " + formatByteCount(11 * MiB + MiB / 2) + " of disk space.");

    vm().dismissCacheCompletion();
    EXPECT_EQ(vm().cacheState(), ScanFlowState::results());
    EXPECT_EQ(vm().categoryNames(), QStringList { "Rust" });
    ASSERT_EQ(vm().categories().at(0)->items().size(), 1);
    EXPECT_EQ(vm().categories().at(0)->items().at(0)->path(), root() + "/Rust1");
    EXPECT_TRUE(vm().lastCleanedCachePaths().empty());
}

// A removal that reports no share of its own (a large folder before its first step, container
// data) still shows its item's name from its start, at the share of the items before it.
TEST_F(CacheFlowClean, NamesEachItemFromTheStartOfItsRemoval)
{
    std::vector<QString> names;
    for (const auto &c : vm().categories()) {
        c->setAllSelected(true);
        for (const auto &item : c->items())
            names.push_back(QString::fromStdString(item->name()));
    }
    ASSERT_EQ(names.size(), 3u);
    harness.cleaner->fractions.clear();
    // What the cleaning screen shows while each item is being removed.
    std::vector<std::pair<QString, double>> shown;
    harness.cleaner->whileRemoving = [&](const std::string &) {
        deliverPosted();
        shown.emplace_back(vm().cleaningItemName(), vm().cleaningProgress());
    };

    vm().cleanSelectedCaches();
    harness.executor.runAll();
    deliverPosted();

    EXPECT_EQ(shown,
        (std::vector<std::pair<QString, double>> {
            { names[0], 0.0 }, { names[1], 1.0 / 3 }, { names[2], 2.0 / 3 } }));
}

TEST_F(CacheFlowClean, StoppingTheScanDoesNotTouchACleaning)
{
    vm().categories().at(0)->items().at(0)->setSelected(true);
    vm().cleanSelectedCaches();
    vm().stopCacheScan();
    harness.executor.runAll();
    deliverPosted();
    EXPECT_EQ(vm().cacheState(), ScanFlowState::complete(9 * MiB));
}

TEST_F(CacheFlowClean, WithoutAccessNothingHappens)
{
    harness.folderAccess.removeGrantedFolder(harness.folderAccess.grantedFolders().at(0).id);
    LogCapture log("ScannerViewModel");
    vm().cleanSelectedCaches();
    EXPECT_TRUE(vm().showNoAccessAlert());
    EXPECT_EQ(log.errors(), std::vector<std::string> { "No disk access — cannot clean caches" });
    EXPECT_EQ(vm().cacheState(), ScanFlowState::results());
    EXPECT_EQ(harness.executor.pending(), 0u);
}

} // namespace

using Reason = DockerService::MeasureFailure::Reason;

struct UnmeasuredCase
{
    const char *name;
    DockerService::MeasureFailure failure;
    const char *note;
    friend void PrintTo(const UnmeasuredCase &c, std::ostream *out) { *out << c.name; }
};

class CacheFlowUnmeasured : public ::testing::TestWithParam<UnmeasuredCase>
{
};

// Container data the tool could not measure is said, in plain words, with the results (here:
// nothing else found, so never "clean"); the next scan starts without the line.
TEST_P(CacheFlowUnmeasured, SaysWhyInPlainWords)
{
    ViewModelHarness harness;
    harness.grant("home");
    ScannerViewModel &vm = harness.viewModel();
    harness.scans->caches = [&](const ScanScope &, const ScannerService::ProgressCallback &progress,
                                const CancellationToken &) {
        progress({ "Docker", std::nullopt, std::nullopt, false });
        progress({ "Docker", std::nullopt, std::nullopt, true, GetParam().failure });
        return std::vector<CacheCategoryData> {};
    };
    vm.startCacheScan();
    harness.executor.runAll();
    deliverPosted();
    EXPECT_EQ(vm.cacheState(), ScanFlowState::results());
    EXPECT_TRUE(vm.categories().isEmpty());
    EXPECT_EQ(vm.cacheUnmeasuredNotes(), QStringList { QString::fromUtf8(GetParam().note) });

    harness.scans->caches
        = [](const ScanScope &, const ScannerService::ProgressCallback &,
              const CancellationToken &) { return std::vector<CacheCategoryData> {}; };
    vm.startCacheScan();
    EXPECT_TRUE(vm.cacheUnmeasuredNotes().isEmpty());
    harness.executor.runAll();
    deliverPosted();
    EXPECT_TRUE(vm.cacheUnmeasuredNotes().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Reasons, CacheFlowUnmeasured,
    ::testing::Values(
        UnmeasuredCase { "NoAnswer", { Reason::NoAnswer, std::chrono::seconds(30) },
            "Docker data could not be measured: the Docker daemon did not answer within 30 "
            "seconds." },
        UnmeasuredCase { "NoAnswerWithinOneSecond", { Reason::NoAnswer, std::chrono::seconds(1) },
            "Docker data could not be measured: the Docker daemon did not answer within 1 "
            "second." },
        UnmeasuredCase { "NoAnswerPartSecondRoundedUp",
            { Reason::NoAnswer, std::chrono::milliseconds(1500) },
            "Docker data could not be measured: the Docker daemon did not answer within 2 "
            "seconds." },
        UnmeasuredCase { "Failed", { Reason::Failed, std::chrono::seconds(30) },
            "Docker data could not be measured: the docker command failed (is the Docker daemon "
            "running?)." },
        UnmeasuredCase { "NotStarted", { Reason::NotStarted, std::chrono::seconds(30) },
            "Docker data could not be measured: the docker command could not be started." },
        UnmeasuredCase { "Crashed", { Reason::Crashed, std::chrono::seconds(30) },
            "Docker data could not be measured: the docker command stopped unexpectedly." },
        UnmeasuredCase { "TooMuchOutput", { Reason::TooMuchOutput, std::chrono::seconds(30) },
            "Docker data could not be measured: the docker command printed far more than "
            "expected." },
        UnmeasuredCase { "Unreadable", { Reason::Unreadable, std::chrono::seconds(30) },
            "Docker data could not be measured: the docker command printed something that could "
            "not be read." }),
    [](const auto &info) { return std::string(info.param.name); });

// A line that arrives after the stop belongs to no results: a stopped scan shows none.
TEST(CacheFlowUnmeasuredStopped, StoppedScanShowsNoLine)
{
    ViewModelHarness harness;
    harness.grant("home");
    ScannerViewModel &vm = harness.viewModel();
    harness.scans->caches = [&](const ScanScope &, const ScannerService::ProgressCallback &progress,
                                const CancellationToken &) {
        vm.stopCacheScan();
        progress({ "Docker", std::nullopt, std::nullopt, true,
            DockerService::MeasureFailure { Reason::NoAnswer, std::chrono::seconds(30) } });
        return std::vector<CacheCategoryData> {};
    };
    vm.startCacheScan();
    harness.executor.runAll();
    deliverPosted();
    EXPECT_TRUE(vm.cacheScanStoppedEarly());
    EXPECT_TRUE(vm.cacheUnmeasuredNotes().isEmpty());
}
