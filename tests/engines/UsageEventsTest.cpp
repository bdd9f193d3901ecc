#include "engines/UsageEvents.h"
#include "platform/UsageAnalytics.h"

#include <QVariantMap>

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <ostream>
#include <vector>

using namespace UsageEvents;

namespace {

class RecordingAnalytics : public UsageAnalytics
{
public:
    struct Event
    {
        QString name;
        QVariantMap params;
    };
    void start() override { }
    void logEvent(const QString &name, const QVariantMap &params) override
    {
        events.push_back({ name, params });
    }
    std::vector<Event> events;
};

struct BucketCase
{
    const char *name;
    std::int64_t value;
    const char *bucket;
    friend void PrintTo(const BucketCase &c, std::ostream *out) { *out << c.name; }
};

class ItemsBucket : public ::testing::TestWithParam<BucketCase>
{
};
class FreedBucket : public ::testing::TestWithParam<BucketCase>
{
};
class DurationClamp : public ::testing::TestWithParam<BucketCase>
{
};

constexpr auto Min = std::numeric_limits<std::int64_t>::min();
constexpr auto Max = std::numeric_limits<std::int64_t>::max();

auto caseName = [](const auto &info) { return std::string(info.param.name); };

} // namespace

TEST_P(ItemsBucket, SortsCountsAtTheBoundaries)
{
    EXPECT_EQ(itemsBucket(GetParam().value).toStdString(), GetParam().bucket);
}

INSTANTIATE_TEST_SUITE_P(Counts, ItemsBucket,
    ::testing::Values(BucketCase { "Zero", 0, "0" }, BucketCase { "One", 1, "1_10" },
        BucketCase { "Ten", 10, "1_10" }, BucketCase { "Eleven", 11, "11_100" },
        BucketCase { "Hundred", 100, "11_100" }, BucketCase { "HundredAndOne", 101, "101_plus" },
        BucketCase { "Largest", Max, "101_plus" }, BucketCase { "Negative", -1, "101_plus" }),
    caseName);

TEST_P(FreedBucket, SortsBytesAtDecimalBoundaries)
{
    EXPECT_EQ(freedBucket(GetParam().value).toStdString(), GetParam().bucket);
}

INSTANTIATE_TEST_SUITE_P(Bytes, FreedBucket,
    ::testing::Values(BucketCase { "Smallest", Min, "0" }, BucketCase { "Negative", -1, "0" },
        BucketCase { "Zero", 0, "0" }, BucketCase { "OneByte", 1, "under_100mb" },
        BucketCase { "JustUnder100MB", 99'999'999, "under_100mb" },
        BucketCase { "Exactly100MB", 100'000'000, "100mb_1gb" },
        // A binary 100 MiB is over the decimal limit.
        BucketCase { "HundredMebibytes", 104'857'600, "100mb_1gb" },
        BucketCase { "JustUnder1GB", 999'999'999, "100mb_1gb" },
        BucketCase { "Exactly1GB", 1'000'000'000, "1gb_plus" },
        BucketCase { "Largest", Max, "1gb_plus" }),
    caseName);

TEST_P(DurationClamp, KeepsDurationsWithinOneDay)
{
    RecordingAnalytics analytics;
    trackScanCompleted(analytics, ScanType::Caches, 0, GetParam().value);
    const QVariant sent = analytics.events.at(0).params.value(QStringLiteral("duration_seconds"));
    EXPECT_EQ(sent.typeId(), QMetaType::LongLong);
    EXPECT_EQ(sent.toLongLong(), std::stoll(GetParam().bucket));
}

INSTANTIATE_TEST_SUITE_P(Seconds, DurationClamp,
    ::testing::Values(BucketCase { "Smallest", Min, "0" }, BucketCase { "Negative", -5, "0" },
        BucketCase { "Zero", 0, "0" }, BucketCase { "Minute", 61, "61" },
        BucketCase { "OneDay", 86'400, "86400" }, BucketCase { "OverADay", 90'000, "86400" },
        BucketCase { "Largest", Max, "86400" }),
    caseName);

namespace {

struct EventCase
{
    const char *name;
    std::function<void(UsageAnalytics &)> send;
    const char *event;
    QVariantMap params;
    friend void PrintTo(const EventCase &c, std::ostream *out) { *out << c.name; }
};

class UsageEvent : public ::testing::TestWithParam<EventCase>
{
};

} // namespace

TEST_P(UsageEvent, SendsExactlyTheNamedParameters)
{
    RecordingAnalytics analytics;
    GetParam().send(analytics);
    ASSERT_EQ(analytics.events.size(), 1u);
    EXPECT_EQ(analytics.events[0].name.toStdString(), GetParam().event);
    EXPECT_EQ(analytics.events[0].params, GetParam().params);
}

INSTANTIATE_TEST_SUITE_P(Events, UsageEvent,
    ::testing::Values(
        EventCase { "OnboardingPrompt",
            [](UsageAnalytics &a) { trackOnboardingStep(a, OnboardingStep::Prompt); },
            "onboarding_step", { { "step", "prompt" }, { "distribution", "direct" } } },
        EventCase { "OnboardingGranted",
            [](UsageAnalytics &a) { trackOnboardingStep(a, OnboardingStep::AccessGranted); },
            "onboarding_step", { { "step", "access_granted" }, { "distribution", "direct" } } },
        EventCase { "OnboardingSkipped",
            [](UsageAnalytics &a) { trackOnboardingStep(a, OnboardingStep::Skipped); },
            "onboarding_step", { { "step", "skipped" }, { "distribution", "direct" } } },
        EventCase { "ScanStarted",
            [](UsageAnalytics &a) { trackScanStarted(a, ScanType::DiskAnalyzer); }, "scan_started",
            { { "scan_type", "disk_analyzer" } } },
        EventCase { "ScanCompleted",
            [](UsageAnalytics &a) { trackScanCompleted(a, ScanType::NodeModules, 42, 7); },
            "scan_completed",
            { { "scan_type", "node_modules" }, { "items_bucket", "11_100" },
                { "duration_seconds", qint64(7) } } },
        EventCase { "CleanConfirmed",
            [](UsageAnalytics &a) { trackCleanConfirmed(a, CleanType::ProjectCaches, 3); },
            "clean_confirmed", { { "clean_type", "project_caches" }, { "items_bucket", "1_10" } } },
        EventCase { "CleanCompleted",
            [](UsageAnalytics &a) { trackCleanCompleted(a, CleanType::LargeFiles, 2'500'000'000); },
            "clean_completed",
            { { "clean_type", "large_files" }, { "freed_bucket", "1gb_plus" } } }),
    caseName);

TEST(UsageEvents, KindsHaveTheirFixedNames)
{
    const std::vector<std::pair<ScanType, const char *>> scans { { ScanType::Caches, "caches" },
        { ScanType::NodeModules, "node_modules" }, { ScanType::ProjectCaches, "project_caches" },
        { ScanType::LargeFiles, "large_files" }, { ScanType::Duplicates, "duplicates" },
        { ScanType::DiskAnalyzer, "disk_analyzer" } };
    for (const auto &[type, text] : scans)
        EXPECT_EQ(name(type).toStdString(), text);
    const std::vector<std::pair<CleanType, const char *>> cleans { { CleanType::Caches, "caches" },
        { CleanType::NodeModules, "node_modules" }, { CleanType::ProjectCaches, "project_caches" },
        { CleanType::LargeFiles, "large_files" }, { CleanType::Duplicates, "duplicates" } };
    for (const auto &[type, text] : cleans)
        EXPECT_EQ(name(type).toStdString(), text);
}
