#include "AnalysisTestSupport.h"

#include "ui/analysis/CategoryPathsPopover.h"
#include "ui/analysis/DiskCategoryColors.h"
#include "ui/analysis/DiskLegend.h"
#include "ui/analysis/DiskSegments.h"
#include "ui/common/Palette.h"

#include <gtest/gtest.h>

namespace {

struct Angles
{
    const char *id;
    double start;
    double end;
};

struct SegmentCase
{
    const char *name;
    DiskSpaceInfo info;
    std::vector<Angles> expected;
};

class RingSegments : public ::testing::TestWithParam<SegmentCase>
{
};

TEST_P(RingSegments, LayOutFromTheTopAndCloseTheRing)
{
    const std::vector<DiskSegment> segments = diskSegments(GetParam().info);
    const std::vector<Angles> &expected = GetParam().expected;
    ASSERT_EQ(segments.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(segments[i].id.toStdString(), expected[i].id);
        EXPECT_NEAR(segments[i].startAngle, expected[i].start, 1e-9);
        EXPECT_NEAR(segments[i].endAngle, expected[i].end, 1e-9);
        EXPECT_EQ(segments[i].isInteractive, !QString::fromLatin1(expected[i].id).startsWith("__"));
    }
}

// 0.5 %, 0.5 % and 99 %: the two small ones are drawn 2.5 degrees wide before scaling, the sum is
// 361.4 degrees, and everything is scaled by 360 / 361.4.
const double SmallScale = 360.0 / 361.4;

INSTANTIATE_TEST_SUITE_P(Table, RingSegments,
    ::testing::Values(
        SegmentCase { "ZeroCapacity", diskInfo(0, 0, 0, { category("Developer", 10) }), {} },
        SegmentCase { "NothingToDraw", diskInfo(100, 0, 0, {}), {} },
        SegmentCase { "TinyCategoryDropped",
            diskInfo(1000 * GB, 600 * GB + MB, 400 * GB,
                { category("Developer", 600 * GB), category("Documents", MB) }),
            { { "Developer", -90, 126 }, { "__free", 126, 270 } } },
        SegmentCase { "SmallOnesWidenedAndAllScaled",
            diskInfo(1000, 1000, 0,
                { category("Applications", 5), category("Developer", 5),
                    category("Documents", 990) }),
            { { "Applications", -90, -90 + 2.5 * SmallScale },
                { "Developer", -90 + 2.5 * SmallScale, -90 + 5 * SmallScale },
                { "Documents", -90 + 5 * SmallScale, 270 } } },
        SegmentCase { "OtherThenFree", diskInfo(360, 270, 90, { category("Developer", 180) }),
            { { "Developer", -90, 90 }, { "__other", 90, 180 }, { "__free", 180, 270 } } },
        SegmentCase { "NoFreeNoOther",
            diskInfo(360, 360, 0, { category("Developer", 180), category("Documents", 180) }),
            { { "Developer", -90, 90 }, { "Documents", 90, 270 } } }),
    [](const auto &info) { return std::string(info.param.name); });

TEST(RingSegmentsColours, FollowTheCategoryTableAndGreysForOtherAndFree)
{
    const auto segments = diskSegments(diskInfo(360, 270, 90, { category("Downloads", 180) }));
    ASSERT_EQ(segments.size(), 3u);
    EXPECT_EQ(segments[0].colors, categoryColors(QStringLiteral("Downloads")));
    EXPECT_EQ(segments[1].label, QStringLiteral("Other"));
    EXPECT_EQ(segments[1].colors, (QList<QColor> { whiteAt(0.18), whiteAt(0.08) }));
    EXPECT_EQ(segments[2].label, QStringLiteral("Free"));
    EXPECT_EQ(segments[2].colors, (QList<QColor> { whiteAt(0.06), whiteAt(0.03) }));
}

TEST(RingGeometry, SizesTheRingFromTheNarrowerSide)
{
    const RingGeometry g = ringGeometry(QSizeF(600, 240));
    EXPECT_DOUBLE_EQ(g.diameter, 232);
    EXPECT_DOUBLE_EQ(g.outerRadius, 116);
    EXPECT_DOUBLE_EQ(g.innerRadius, 69.6);
    EXPECT_NEAR(g.centreBlock.width(), 115.2, 1e-9);
    EXPECT_EQ(g.centre, QPointF(150, 120));
}

struct PercentCase
{
    double value;
    const char *text;
};

class PercentageText : public ::testing::TestWithParam<PercentCase>
{
};

TEST_P(PercentageText, ShowsOneDecimal)
{
    EXPECT_EQ(percentageText(GetParam().value).toStdString(), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(Table, PercentageText,
    ::testing::Values(PercentCase { 12.345, "12.3%" }, PercentCase { 0, "0.0%" },
        PercentCase { 100, "100.0%" }, PercentCase { 7.25, "7.2%" },
        PercentCase { 33.36, "33.4%" }));

TEST(UsedPercentText, RoundsToWholePercent)
{
    EXPECT_EQ(usedPercentText(diskInfo(500 * GB, 312'490'000'000, 0, {})), QStringLiteral("62%"));
    EXPECT_EQ(usedPercentText(diskInfo(500 * GB, 0, 500 * GB, {})), QStringLiteral("0%"));
    EXPECT_EQ(usedPercentText(diskInfo(0, 0, 0, {})), QStringLiteral("0%"));
}

TEST(SharePercentage, IsZeroForADiskWithoutCapacity)
{
    EXPECT_EQ(percentageText(sharePercentage(10 * GB, 0)), QStringLiteral("0.0%"));
    EXPECT_EQ(percentageText(sharePercentage(12'345, 100'000)), QStringLiteral("12.3%"));
}

struct LegendCase
{
    const char *name;
    DiskSpaceInfo info;
    std::optional<QString> hovered;
    std::vector<const char *> labels;
    std::vector<bool> highlighted;
};

class Legend : public ::testing::TestWithParam<LegendCase>
{
};

TEST_P(Legend, ListsCategoriesThenOtherThenFreeSpace)
{
    const std::vector<LegendItem> items = legendItems(GetParam().info, GetParam().hovered);
    ASSERT_EQ(items.size(), GetParam().labels.size());
    for (std::size_t i = 0; i < items.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(items[i].label.toStdString(), GetParam().labels[i]);
        EXPECT_EQ(items[i].isHighlighted, GetParam().highlighted[i]);
        const bool isCategory = items[i].label != "Other" && items[i].label != "Free Space";
        EXPECT_EQ(items[i].hoverId.has_value(), isCategory);
        EXPECT_DOUBLE_EQ(items[i].percentage,
            static_cast<double>(items[i].size) / static_cast<double>(GetParam().info.totalCapacity)
                * 100.0);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, Legend,
    ::testing::Values(LegendCase { "CapacityZeroIsEmpty",
                          diskInfo(0, 0, 0, { category("Developer", 5) }), std::nullopt, {}, {} },
        LegendCase { "NoOther",
            diskInfo(100, 60, 40, { category("Developer", 40), category("Documents", 20) }),
            std::nullopt, { "Developer", "Documents", "Free Space" }, { false, false, false } },
        LegendCase { "OtherAndHover", diskInfo(100, 60, 40, { category("Developer", 40) }),
            QStringLiteral("Developer"), { "Developer", "Other", "Free Space" },
            { true, false, false } },
        LegendCase { "NoFreeStillListsFreeSpace",
            diskInfo(100, 100, 0, { category("Developer", 100) }), QStringLiteral("Free Space"),
            { "Developer", "Free Space" }, { false, false } }),
    [](const auto &info) { return std::string(info.param.name); });

TEST(StorageLegend, ShowsPurgeableOnlyWhenThereIsSome)
{
    auto entries = storageLegendEntries(diskInfo(500 * GB, 312'500'000'000, 187'500'000'000, {}));
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(storageLegendText(entries[0]), QStringLiteral("Used: 312.5 GB"));
    EXPECT_EQ(storageLegendText(entries[1]), QStringLiteral("Free: 187.5 GB"));
    entries = storageLegendEntries(diskInfo(500 * GB, 300 * GB, 200 * GB, {}, 2 * GB));
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(storageLegendText(entries[2]), QStringLiteral("Purgeable: 2 GB"));
}

struct PieceWidth
{
    const char *id;
    double x;
    double width;
};

struct BarCase
{
    const char *name;
    DiskSpaceInfo info;
    qreal width;
    bool appeared;
    std::vector<PieceWidth> expected;
};

class StorageBarWidths : public ::testing::TestWithParam<BarCase>
{
};

TEST_P(StorageBarWidths, GiveEveryPieceAtLeastFourPoints)
{
    const auto pieces = storageBarPieces(GetParam().info, GetParam().width, GetParam().appeared);
    const auto &expected = GetParam().expected;
    ASSERT_EQ(pieces.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(pieces[i].id.toStdString(), expected[i].id);
        EXPECT_NEAR(pieces[i].x, expected[i].x, 1e-9);
        EXPECT_NEAR(pieces[i].width, expected[i].width, 1e-9);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, StorageBarWidths,
    ::testing::Values(BarCase { "ZeroCapacityDrawsNothing", diskInfo(0, 0, 0, {}), 400, true, {} },
        BarCase { "OneByteGetsTheMinimum",
            diskInfo(500 * GB, 250 * GB, 250 * GB,
                { category("Developer", 250 * GB - 1), category("Documents", 1) }),
            400, true,
            { { "Developer", 0, 200 - 400.0 / (500 * GB) },
                { "Documents", 201.5 - 400.0 / (500 * GB), 4 },
                { "__free", 207 - 400.0 / (500 * GB), 200 } } },
        BarCase { "BeforeAppearingEverythingIsZero",
            diskInfo(100, 80, 20, { category("Developer", 50) }), 400, false,
            { { "Developer", 0, 0 }, { "__other", 1.5, 0 }, { "__free", 3, 0 } } },
        BarCase { "NoFreeStillHasAFreePiece", diskInfo(100, 100, 0, { category("Developer", 100) }),
            400, true, { { "Developer", 0, 400 }, { "__free", 401.5, 4 } } }),
    [](const auto &info) { return std::string(info.param.name); });

TEST(StorageBarTooltips, NameTheAmounts)
{
    const auto pieces = storageBarPieces(
        diskInfo(100 * GB, 80 * GB, 0, { category("User Cache", 1'200'000'000) }), 400, true);
    ASSERT_EQ(pieces.size(), 3u);
    EXPECT_EQ(pieces[0].toolTip, QStringLiteral("User Cache: 1.2 GB"));
    EXPECT_EQ(pieces[1].toolTip, QStringLiteral("Other: 78.8 GB"));
    EXPECT_EQ(pieces[2].toolTip, QStringLiteral("Free: Zero KB"));
    EXPECT_FALSE(pieces[1].isInteractive);
    EXPECT_FALSE(pieces[2].isInteractive);
}

struct ColourCase
{
    const char *name;
    QList<QColor> colors;
};

class CategoryColours : public ::testing::TestWithParam<ColourCase>
{
};

TEST_P(CategoryColours, MatchNamesExactly)
{
    EXPECT_EQ(categoryColors(QString::fromUtf8(GetParam().name)), GetParam().colors);
}

INSTANTIATE_TEST_SUITE_P(Table, CategoryColours,
    ::testing::Values(
        ColourCase { "Applications", { Palette::accentBlue(), Palette::accentLightBlue() } },
        ColourCase { "Developer",
            { QColor::fromRgbF(0.30f, 0.56f, 1.00f), systemColor(SystemColor::Cyan) } },
        ColourCase {
            "Downloads", { systemColor(SystemColor::Orange), systemColor(SystemColor::Yellow) } },
        ColourCase { "User Cache", { Palette::accentAmber(), systemColor(SystemColor::Orange) } },
        ColourCase {
            "Node & Package Managers", { Palette::accentGreen(), systemColor(SystemColor::Mint) } },
        ColourCase { "Homebrew",
            { systemColor(SystemColor::Orange), QColor::fromRgbF(0.85f, 0.65f, 0.00f) } },
        ColourCase { "homebrew", { whiteAt(0.3), whiteAt(0.5) } },
        ColourCase { "Python Environments", { whiteAt(0.3), whiteAt(0.5) } },
        ColourCase { "Documents ", { whiteAt(0.3), whiteAt(0.5) } }));

TEST(PopoverPaths, ShortenTheHomeOnlyAtAPathBoundary)
{
    const auto entries = displayPaths(
        { "/Users/dev/.cargo", "/opt/homebrew", "/Users/dev", "/Users/devx/x" }, "/Users/dev");
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_EQ(entries[0].shortText, QStringLiteral("~/.cargo"));
    EXPECT_EQ(entries[1].shortText, QStringLiteral("/opt/homebrew"));
    EXPECT_EQ(entries[2].shortText, QStringLiteral("~"));
    EXPECT_EQ(entries[3].shortText, QStringLiteral("/Users/devx/x"));
    EXPECT_EQ(entries[3].full, "/Users/devx/x");
}

TEST(PopoverCopySize, NamesTheCategoryAndItsSize)
{
    EXPECT_EQ(
        copySizeText(category("User Cache", 1'200'000'000)), QStringLiteral("User Cache: 1.2 GB"));
}

} // namespace
