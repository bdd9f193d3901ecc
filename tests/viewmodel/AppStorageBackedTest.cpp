#include "ViewModelFakes.h"

#include "viewmodel/EngineAdapters.h"

#include <gtest/gtest.h>

#include <limits>
#include <ostream>

namespace {

const QString Key = QStringLiteral("largeFilesMinSizeMB");

struct StoredCase
{
    const char *name;
    std::optional<SettingsValue> stored;
    std::int64_t expected;
    friend void PrintTo(const StoredCase &c, std::ostream *out) { *out << c.name; }
};

class LargeFilesMinimum : public ::testing::TestWithParam<StoredCase>
{
};

TEST_P(LargeFilesMinimum, ReadsAWholeNumberInRangeElseTheDefault)
{
    ViewModelHarness harness;
    if (GetParam().stored)
        harness.settings.values[Key] = *GetParam().stored;
    EXPECT_EQ(harness.viewModel().largeFilesMinSizeMB(), GetParam().expected);
}

constexpr std::int64_t Max = ScannerViewModel::MaxLargeFilesMinSizeMB;

INSTANTIATE_TEST_SUITE_P(Stored, LargeFilesMinimum,
    ::testing::Values(StoredCase { "Absent", std::nullopt, 100 },
        StoredCase { "Text", SettingsValue(QStringLiteral("250")), 100 },
        StoredCase { "Boolean", SettingsValue(true), 100 },
        StoredCase { "Integer100", SettingsValue(std::int64_t(100)), 100 },
        StoredCase { "WholeReal100", SettingsValue(100.0), 100 },
        StoredCase { "WholeReal250", SettingsValue(250.0), 250 },
        StoredCase { "Integer1024", SettingsValue(std::int64_t(1024)), 1024 },
        StoredCase { "One", SettingsValue(std::int64_t(1)), 1 },
        StoredCase { "Zero", SettingsValue(std::int64_t(0)), 100 },
        StoredCase { "Negative", SettingsValue(std::int64_t(-5)), 100 },
        StoredCase { "FractionalReal", SettingsValue(2.5), 100 },
        StoredCase { "LargestAccepted", SettingsValue(Max), Max },
        StoredCase { "LargestAcceptedAsReal", SettingsValue(double(Max)), Max },
        StoredCase { "HugeInteger", SettingsValue(Max + 1), 100 },
        StoredCase {
            "IntegerMaximum", SettingsValue(std::numeric_limits<std::int64_t>::max()), 100 },
        StoredCase { "OutOfRangeReal", SettingsValue(1e19), 100 },
        StoredCase { "NegativeOutOfRangeReal", SettingsValue(-1e300), 100 }),
    [](const auto &info) { return std::string(info.param.name); });

TEST(LargeFilesMinimumSetting, IsReadAgainAtEveryUse)
{
    ViewModelHarness harness;
    ScannerViewModel &viewModel = harness.viewModel();
    harness.settings.values[Key] = SettingsValue(std::int64_t(250));
    EXPECT_EQ(viewModel.largeFilesMinSizeMB(), 250);
    harness.settings.values[Key] = SettingsValue(std::int64_t(-1));
    EXPECT_EQ(viewModel.largeFilesMinSizeMB(), 100);
    harness.settings.values.erase(Key);
    EXPECT_EQ(viewModel.largeFilesMinSizeMB(), 100);
}

TEST(LargeFilesMinimumSetting, ReadsTheSavedSettingsFile)
{
    TempTree tree;
    const QString file = QString::fromStdString(tree.path("settings.json"));
    {
        SettingsStore writer(file);
        writer.setReal(Key, 300.0);
    }
    SettingsStore store(file);
    StoreSettingsReader reader(&store);
    AppStorageBacked<std::int64_t> setting(Key, 100, &reader);
    EXPECT_EQ(setting.wrappedValue(), 300);
}

} // namespace
