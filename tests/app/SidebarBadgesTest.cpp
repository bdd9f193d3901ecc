#include "app/SidebarBadges.h"

#include <gtest/gtest.h>

namespace {

using Kind = SidebarBadge::Kind;

SidebarBadge none()
{
    return {};
}
SidebarBadge spinner()
{
    return { Kind::Spinner, {} };
}
SidebarBadge size(const char *text)
{
    return { Kind::Size, QString::fromUtf8(text) };
}

// The same state for every tool section, so each row of the table checks all five.
SidebarFacts everyTool(SectionActivity activity)
{
    SidebarFacts facts;
    facts.caches = facts.nodeModules = facts.projectScanner = facts.largeFiles = facts.duplicates
        = activity;
    return facts;
}

struct ToolCase
{
    const char *name;
    SectionActivity activity;
    SidebarBadge badge;
};

class ToolSectionBadge : public ::testing::TestWithParam<ToolCase>
{
};

TEST_P(ToolSectionBadge, ShowsTheSpinnerFirstThenWhatWasFound)
{
    const SidebarFacts facts = everyTool(GetParam().activity);
    for (SidebarSection section :
        { SidebarSection::caches, SidebarSection::nodeModules, SidebarSection::projectScanner,
            SidebarSection::largeFiles, SidebarSection::duplicates })
        EXPECT_EQ(SidebarBadges::badge(section, facts), GetParam().badge)
            << SidebarSections::rawValue(section).toStdString();
}

INSTANTIATE_TEST_SUITE_P(States, ToolSectionBadge,
    ::testing::Values(ToolCase { "NeverScanned", {}, none() },
        ToolCase { "ScanningFirstTime", { true, 0 }, spinner() },
        // A new scan shows the spinner over the results of the last one.
        ToolCase { "ScanningOverEarlierResults", { true, 1'500'000 }, spinner() },
        ToolCase { "Results", { false, 1'500'000 }, size("1.5 MB") },
        ToolCase { "OneByte", { false, 1 }, size("1 byte") },
        ToolCase { "OnlyZeroByteItems", { false, 0 }, none() }),
    [](const auto &info) { return std::string(info.param.name); });

TEST(SidebarBadge, TheSectionsReadTheirOwnFacts)
{
    SidebarFacts facts;
    facts.nodeModules = { false, 2000 };
    facts.duplicates = { true, 0 };
    EXPECT_EQ(SidebarBadges::badge(SidebarSection::caches, facts), none());
    EXPECT_EQ(SidebarBadges::badge(SidebarSection::nodeModules, facts), size("2 KB"));
    EXPECT_EQ(SidebarBadges::badge(SidebarSection::projectScanner, facts), none());
    EXPECT_EQ(SidebarBadges::badge(SidebarSection::duplicates, facts), spinner());
}

struct DiskCase
{
    const char *name;
    bool isScanning;
    std::optional<std::int64_t> usedSpace;
    SidebarBadge badge;
};

class DiskAnalyzerBadge : public ::testing::TestWithParam<DiskCase>
{
};

TEST_P(DiskAnalyzerBadge, ShowsTheUsedSpaceOfAnyResult)
{
    SidebarFacts facts;
    facts.isDiskScanning = GetParam().isScanning;
    facts.diskUsedSpace = GetParam().usedSpace;
    EXPECT_EQ(SidebarBadges::badge(SidebarSection::diskAnalyzer, facts), GetParam().badge);
}

INSTANTIATE_TEST_SUITE_P(States, DiskAnalyzerBadge,
    ::testing::Values(DiskCase { "BeforeAnyAnalysis", false, std::nullopt, none() },
        DiskCase { "Analysing", true, std::nullopt, spinner() },
        DiskCase { "Result", false, 1'234'567'890, size("1.23 GB") },
        // No size test: a result of nothing used still shows.
        DiskCase { "ResultOfZero", false, 0, size("Zero KB") }),
    [](const auto &info) { return std::string(info.param.name); });

struct FolderCase
{
    const char *name;
    std::int64_t granted;
    SidebarBadge badge;
};

class FolderAccessBadge : public ::testing::TestWithParam<FolderCase>
{
};

TEST_P(FolderAccessBadge, CountsEveryGrantedFolderAsAPlainNumber)
{
    SidebarFacts facts;
    facts.grantedFolderCount = GetParam().granted;
    // Scans elsewhere never make this row spin.
    facts.caches = facts.nodeModules = { true, 0 };
    facts.isDiskScanning = true;
    EXPECT_EQ(SidebarBadges::badge(SidebarSection::folderAccess, facts), GetParam().badge);
}

INSTANTIATE_TEST_SUITE_P(Counts, FolderAccessBadge,
    ::testing::Values(FolderCase { "None", 0, none() }, FolderCase { "One", 1, size("1") },
        FolderCase { "ThreeWithOneUnreachable", 3, size("3") },
        FolderCase { "ManyUngrouped", 1234, size("1234") }),
    [](const auto &info) { return std::string(info.param.name); });

TEST(SidebarBadge, SettingsNeverHasOne)
{
    SidebarFacts busy = everyTool({ true, 5000 });
    busy.isDiskScanning = true;
    busy.diskUsedSpace = 100;
    busy.grantedFolderCount = 4;
    EXPECT_EQ(SidebarBadges::badge(SidebarSection::settings, busy), none());
    EXPECT_EQ(SidebarBadges::badge(SidebarSection::settings, SidebarFacts {}), none());
}

} // namespace
