#include "ViewModelFakes.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <ostream>

namespace {

using UsageEvents::ScanType;

QVariantMap completed(const char *type, const char *bucket, qint64 seconds)
{
    return { { "scan_type", type }, { "items_bucket", bucket },
        { "duration_seconds", QVariant::fromValue<qint64>(seconds) } };
}

TEST(ScanTiming, StartRecordsTheTimeAndSendsTheStartEvent)
{
    ViewModelHarness harness;
    ScannerViewModel &viewModel = harness.viewModel();
    QSignalSpy changed(&viewModel, &ScannerViewModel::mvpScanStartedAtChanged);
    viewModel.markScanStarted(ScanType::ProjectCaches);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(viewModel.mvpScanStartedAt().value("project_caches"), harness.clock.time);
    ASSERT_EQ(harness.analytics.events.size(), 1u);
    EXPECT_EQ(harness.analytics.events[0].name, "scan_started");
    EXPECT_EQ(
        harness.analytics.events[0].params, (QVariantMap { { "scan_type", "project_caches" } }));
}

struct DurationCase
{
    const char *name;
    qint64 elapsedMs;
    qint64 seconds; // as sent
    friend void PrintTo(const DurationCase &c, std::ostream *out) { *out << c.name; }
};

class ScanDuration : public ::testing::TestWithParam<DurationCase>
{
};

TEST_P(ScanDuration, IsSentInWholeSecondsWithinOneDay)
{
    ViewModelHarness harness;
    ScannerViewModel &viewModel = harness.viewModel();
    viewModel.markScanStarted(ScanType::Duplicates);
    harness.clock.time = harness.clock.time.addMSecs(GetParam().elapsedMs);
    viewModel.markScanFinished(ScanType::Duplicates, 12);
    ASSERT_EQ(harness.analytics.events.size(), 2u);
    EXPECT_EQ(harness.analytics.events[1].name, "scan_completed");
    EXPECT_EQ(
        harness.analytics.events[1].params, completed("duplicates", "11_100", GetParam().seconds));
    EXPECT_FALSE(viewModel.mvpScanStartedAt().contains("duplicates"));
}

INSTANTIATE_TEST_SUITE_P(Elapsed, ScanDuration,
    ::testing::Values(DurationCase { "Instant", 0, 0 }, DurationCase { "JustUnderASecond", 999, 0 },
        DurationCase { "OneSecond", 1000, 1 }, DurationCase { "Truncated", 90'900, 90 },
        DurationCase { "ClockSetBack", -5'000, 0 },
        DurationCase { "TwoDays", 172'800'000, 86'400 }),
    [](const auto &info) { return std::string(info.param.name); });

TEST(ScanTiming, DurationRunsFromTheLatestStartAndAFinishWithoutStartSendsZero)
{
    ViewModelHarness harness;
    ScannerViewModel &viewModel = harness.viewModel();
    viewModel.markScanStarted(ScanType::Caches);
    harness.clock.time = harness.clock.time.addSecs(100);
    viewModel.markScanStarted(ScanType::Caches);
    harness.clock.time = harness.clock.time.addSecs(7);
    viewModel.markScanFinished(ScanType::Caches, 0);

    QSignalSpy changed(&viewModel, &ScannerViewModel::mvpScanStartedAtChanged);
    harness.clock.time = harness.clock.time.addSecs(50);
    viewModel.markScanFinished(ScanType::Caches, 1);
    EXPECT_EQ(changed.count(), 1) << "observers hear of a finish even without a start";

    ASSERT_EQ(harness.analytics.events.size(), 4u);
    EXPECT_EQ(harness.analytics.events[2].params, completed("caches", "0", 7));
    EXPECT_EQ(harness.analytics.events[3].params, completed("caches", "1_10", 0));
}

TEST(ScanTiming, EachScanTypeKeepsItsOwnStart)
{
    ViewModelHarness harness;
    ScannerViewModel &viewModel = harness.viewModel();
    viewModel.markScanStarted(ScanType::NodeModules);
    harness.clock.time = harness.clock.time.addSecs(30);
    viewModel.markScanStarted(ScanType::LargeFiles);
    harness.clock.time = harness.clock.time.addSecs(12);
    viewModel.markScanFinished(ScanType::NodeModules, 200);
    EXPECT_EQ(harness.analytics.events.back().params, completed("node_modules", "101_plus", 42));
    EXPECT_EQ(viewModel.mvpScanStartedAt().keys(), QStringList { "large_files" });
}

} // namespace
