#include "AnalysisTestSupport.h"
#include "support/ScreenFit.h"

#include "ui/analysis/CategoryHighlight.h"
#include "ui/analysis/CategoryPathsPopover.h"
#include "ui/analysis/DiskCategoryCard.h"
#include "ui/analysis/DiskCategoryColors.h"
#include "ui/analysis/DiskDashboardView.h"
#include "ui/analysis/DiskDonutChart.h"
#include "ui/analysis/DiskLegendGrid.h"
#include "ui/analysis/DiskScanningView.h"
#include "ui/analysis/StorageBar.h"
#include "ui/common/ActionButtons.h"
#include "ui/common/Motion.h"
#include "ui/common/ProgressRing.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QSignalSpy>
#include <QTest>

#include <cmath>
#include <numbers>

#include <gtest/gtest.h>

namespace {

class DiskWidgets : public ::testing::Test
{
protected:
    void SetUp() override { Motion::setEnabled(false); }
};

// A point at `radius` from the ring's centre on the clockwise screen angle `degrees`.
QPoint onRing(const RingGeometry &g, double degrees, double radius)
{
    const double a = degrees * std::numbers::pi / 180.0;
    return QPointF(g.centre.x() + radius * std::cos(a), g.centre.y() + radius * std::sin(a))
        .toPoint();
}

// 360 bytes: Applications from -90 to 90, Other from 90 to 180, Free from 180 to 270.
DiskSpaceInfo halfApplications()
{
    return diskInfo(360, 270, 90, { category("Applications", 180) });
}

TEST_F(DiskWidgets, ChartPaintsASegmentsSecondColourInItsMiddle)
{
    LocalCategoryHighlight highlight;
    DiskDonutChart chart(halfApplications(), &highlight);
    chart.resize(600, 240);
    chart.show();
    ASSERT_DOUBLE_EQ(chart.animationProgress(), 1.0);
    const QImage image = renderImage(chart);
    const RingGeometry g = ringGeometry(chart.size());
    const double middle = (g.innerRadius + g.outerRadius) / 2;
    // The segment shades first colour, second colour, first colour across its arc.
    const QList<QColor> colors = categoryColors(QStringLiteral("Applications"));
    EXPECT_TRUE(near(image.pixelColor(onRing(g, 0, middle)), colors[1], 12))
        << image.pixelColor(onRing(g, 0, middle)).name().toStdString();
    EXPECT_TRUE(near(image.pixelColor(onRing(g, -80, middle)), colors[0], 24));
    // The hole stays unpainted.
    EXPECT_EQ(qAlpha(image.pixel(onRing(g, 0, g.innerRadius - 6))), 0);
}

TEST_F(DiskWidgets, HoveredSegmentIsDrawnLarger)
{
    LocalCategoryHighlight highlight;
    DiskDonutChart chart(halfApplications(), &highlight);
    chart.resize(600, 240);
    chart.show();
    const RingGeometry g = ringGeometry(chart.size());
    // Just outside the ring at rest, inside the segment at 1.05 times its size.
    const QPoint beyond = onRing(g, 0, g.outerRadius * 1.03);
    const QPoint otherBeyond = onRing(g, 135, g.outerRadius * 1.03);
    EXPECT_LT(qAlpha(renderImage(chart).pixel(beyond)), 40);

    highlight.setValue(QStringLiteral("Applications"));
    EXPECT_DOUBLE_EQ(chart.segmentScale(QStringLiteral("Applications")), 1.05);
    const QImage hovered = renderImage(chart);
    EXPECT_TRUE(
        near(hovered.pixelColor(beyond), categoryColors(QStringLiteral("Applications"))[1], 24));
    // Other never grows.
    EXPECT_LT(qAlpha(hovered.pixel(otherBeyond)), 40);

    highlight.setValue(std::nullopt);
    EXPECT_DOUBLE_EQ(chart.segmentScale(QStringLiteral("Applications")), 1.0);
}

TEST_F(DiskWidgets, PointingAtTheRingSetsOnlyCategories)
{
    LocalCategoryHighlight highlight;
    DiskDonutChart chart(halfApplications(), &highlight);
    chart.resize(600, 240);
    chart.show();
    const RingGeometry g = ringGeometry(chart.size());
    const double middle = (g.innerRadius + g.outerRadius) / 2;
    QSignalSpy changes(&highlight, &CategoryHighlight::changed);

    sendMouseMove(chart, onRing(g, 0, middle));
    EXPECT_EQ(highlight.value(), QStringLiteral("Applications"));
    sendMouseMove(chart, onRing(g, 10, middle)); // same segment: nothing new
    EXPECT_EQ(changes.count(), 1);
    sendMouseMove(chart, onRing(g, 135, middle)); // Other: leaving the category clears it
    EXPECT_EQ(highlight.value(), std::nullopt);

    // Other and Free leave a highlight another view set.
    highlight.setValue(QStringLiteral("Developer"));
    sendMouseMove(chart, onRing(g, 225, middle));
    EXPECT_EQ(highlight.value(), QStringLiteral("Developer"));
}

TEST_F(DiskWidgets, CentreShowsTheHoveredCategoryOrTheUsedShare)
{
    LocalCategoryHighlight highlight;
    DiskDonutChart chart(halfApplications(), &highlight);
    chart.resize(600, 240);
    chart.show();
    const RingGeometry g = ringGeometry(chart.size());
    const QRect centre = g.centreBlock.toAlignedRect();
    const QImage resting = renderImage(chart).copy(centre);
    highlight.setValue(QStringLiteral("Applications"));
    const QImage hovered = renderImage(chart).copy(centre);
    EXPECT_NE(resting, hovered);
    // A name that is no category of this result shows the share again.
    highlight.setValue(QStringLiteral("Homebrew"));
    EXPECT_EQ(renderImage(chart).copy(centre), resting);
}

TEST_F(DiskWidgets, LegendRowsAndCardsShareTheHighlight)
{
    LocalCategoryHighlight highlight;
    const DiskSpaceInfo info = diskInfo(100, 70, 30, { category("Developer", 40) });
    DiskLegendGrid legend(info, &highlight);
    legend.resize(500, legend.heightForWidth(500));
    legend.show();
    ASSERT_EQ(legend.items().size(), 3u); // Developer, Other, Free Space

    sendMouseMove(legend, legend.rowRect(0).center());
    EXPECT_EQ(highlight.value(), QStringLiteral("Developer"));
    EXPECT_TRUE(legend.items()[0].isHighlighted);
    sendMouseMove(legend, legend.rowRect(1).center()); // Other
    EXPECT_EQ(highlight.value(), std::nullopt);
    highlight.setValue(QStringLiteral("Developer"));
    sendMouseMove(legend, legend.rowRect(2).center()); // Free Space: no handler
    EXPECT_EQ(highlight.value(), QStringLiteral("Developer"));

    RecordingReveal reveal;
    DiskCategoryCard card(info.categories[0], info.totalCapacity, &highlight, &reveal, "/home/dev");
    card.resize(card.sizeHint());
    highlight.setValue(std::nullopt);
    sendEnter(card);
    EXPECT_EQ(highlight.value(), QStringLiteral("Developer"));
    EXPECT_TRUE(card.isHovered());
    EXPECT_DOUBLE_EQ(card.scale(), 1.01);
    sendLeave(card);
    EXPECT_EQ(highlight.value(), std::nullopt);
    // Highlighted from elsewhere: the card takes the highlight look but does not grow.
    highlight.setValue(QStringLiteral("Developer"));
    EXPECT_TRUE(card.isHighlighted());
    EXPECT_DOUBLE_EQ(card.scale(), 1.0);
}

TEST_F(DiskWidgets, StorageBarPiecesSetTheHighlight)
{
    LocalCategoryHighlight highlight;
    StorageBar bar(diskInfo(100, 70, 30, { category("Developer", 40) }), &highlight);
    EXPECT_TRUE(bar.pieces().front().width == 0); // not yet on screen
    bar.resize(400, 24);
    bar.show();
    const auto pieces = bar.pieces();
    ASSERT_EQ(pieces.size(), 3u);
    EXPECT_DOUBLE_EQ(pieces[0].width, 160);
    sendMouseMove(bar, QPointF(pieces[0].x + 10, 12));
    EXPECT_EQ(highlight.value(), QStringLiteral("Developer"));
    sendMouseMove(bar, QPointF(pieces[2].x + 10, 12));
    EXPECT_EQ(highlight.value(), std::nullopt);
}

TEST_F(DiskWidgets, StorageBarDrawsTheHoveredPieceOpaque)
{
    LocalCategoryHighlight highlight;
    StorageBar bar(diskInfo(100, 100, 0, { category("Applications", 100) }), &highlight);
    bar.resize(400, 24);
    bar.show();
    const QPoint inside(100, 12);
    const int resting = qAlpha(renderImage(bar).pixel(inside));
    highlight.setValue(QStringLiteral("Applications"));
    const int hovered = qAlpha(renderImage(bar).pixel(inside));
    EXPECT_NEAR(resting, 0.85 * 255, 3);
    EXPECT_EQ(hovered, 255);
}

TEST_F(DiskWidgets, PopoverRowsOpenFoldersAndCopySizeFillsTheClipboard)
{
    LocalCategoryHighlight highlight;
    RecordingReveal reveal;
    const DiskSpaceCategory developer
        = category("User Cache", 1'200'000'000, { "/home/dev/.cache", "/var/cache/x" });
    DiskCategoryCard card(developer, 500 * GB, &highlight, &reveal, "/home/dev");
    card.resize(card.sizeHint());
    card.show();
    EXPECT_EQ(card.shareText(), QStringLiteral("0.2%"));

    QTest::mouseClick(&card, Qt::LeftButton, {}, card.pathsButtonRect().center().toPoint());
    ASSERT_TRUE(card.showPopover());
    CategoryPathsPopover *popover = card.popover();
    ASSERT_EQ(popover->pathRows().size(), 2);
    EXPECT_EQ(popover->pathRows()[0]->text(), QStringLiteral("~/.cache"));
    EXPECT_EQ(popover->pathRows()[1]->text(), QStringLiteral("/var/cache/x"));
    for (QAbstractButton *row : popover->pathRows())
        EXPECT_EQ(row->cursor().shape(), Qt::PointingHandCursor);
    EXPECT_EQ(popover->copySizeButton()->cursor().shape(), Qt::PointingHandCursor);

    popover->pathRows()[1]->click();
    EXPECT_EQ(reveal.opened, std::vector<std::string> { "/var/cache/x" });
    EXPECT_TRUE(reveal.selected.empty());
    EXPECT_FALSE(card.showPopover());

    card.setShowPopover(true);
    QGuiApplication::clipboard()->clear();
    card.popover()->copySizeButton()->click();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("User Cache: 1.2 GB"));
    EXPECT_FALSE(card.showPopover());
}

TEST_F(DiskWidgets, PopoverWithoutPathsHoldsOnlyCopySize)
{
    RecordingReveal reveal;
    CategoryPathsPopover popover(category("Documents", 10), "/home/dev", &reveal, {});
    EXPECT_TRUE(popover.pathRows().isEmpty());
    EXPECT_NE(popover.copySizeButton(), nullptr);
}

TEST_F(DiskWidgets, DashboardShowsOneCardPerCategoryAndTheTotals)
{
    LocalCategoryHighlight highlight;
    RecordingReveal reveal;
    int refreshes = 0;
    const DiskSpaceInfo info = sampleDisk();
    DiskDashboardView dashboard(info, &highlight, &reveal, "/home/dev", [&] { ++refreshes; });
    dashboard.resize(880, 600);
    dashboard.show();
    EXPECT_EQ(dashboard.cards().size(), 5);
    EXPECT_EQ(diskTotalText(info), QStringLiteral("Disk: 500 GB"));
    EXPECT_EQ(diskFreeText(info), QStringLiteral("Free: 188 GB"));
    dashboard.refreshButton()->click();
    EXPECT_EQ(refreshes, 1);
}

// Every category the analysis names, with amounts as wide as they come: at the section's size in
// the default and in the smallest window, each card shows its name, amount and share whole, and
// each legend row its label whole, highlighted or not. Two columns of either are used only where
// they leave every name whole.
TEST_F(DiskWidgets, CardsAndLegendShowEveryNameWholeAtBothWindowSizes)
{
    LocalCategoryHighlight highlight;
    RecordingReveal reveal;
    std::vector<DiskSpaceCategory> categories;
    for (const DiskSpaceService::CategoryDefinition &definition :
        DiskSpaceService::categoryDefinitions("/home/dev"))
        categories.push_back(category(definition.name.c_str(), 188'880'000'000));
    const DiskSpaceInfo info = diskInfo(2'000 * GB, 1'900 * GB, 1 * GB, categories);
    for (const QSize size :
        { ScreenFit::sectionAtDefaultWindow(), ScreenFit::sectionAtSmallestWindow() }) {
        DiskDashboardView dashboard(info, &highlight, &reveal, "/home/dev", [] {});
        dashboard.resize(size);
        dashboard.show();
        QCoreApplication::processEvents();
        ASSERT_EQ(dashboard.cards().size(), static_cast<qsizetype>(categories.size()));
        for (const DiskCategoryCard *card : dashboard.cards()) {
            EXPECT_EQ(card->shownName().toStdString(), card->category().name)
                << " at " << size.width();
            EXPECT_GE(card->width(), card->minimumSizeHint().width())
                << card->category().name << " at " << size.width();
        }
        const DiskLegendGrid *legend = dashboard.legend();
        const std::vector<LegendItem> rows = legend->items();
        ASSERT_EQ(rows.size(), categories.size() + 2);
        for (std::size_t i = 0; i < rows.size(); ++i) {
            highlight.setValue(rows[i].hoverId);
            EXPECT_EQ(legend->shownLabel(static_cast<int>(i)), rows[i].label)
                << " at " << size.width();
            EXPECT_LE(legend->rowRect(static_cast<int>(i)).right(), legend->width());
            highlight.setValue(std::nullopt);
            EXPECT_EQ(legend->shownLabel(static_cast<int>(i)), rows[i].label)
                << " at " << size.width();
        }
    }
}

// Short names leave room for two columns of cards at the default size.
TEST_F(DiskWidgets, ShortNamesStandInTwoColumnsAtTheDefaultSize)
{
    LocalCategoryHighlight highlight;
    RecordingReveal reveal;
    const DiskSpaceInfo info = diskInfo(500 * GB, 342 * GB, 158 * GB,
        { category("Applications", 96'400'000'000), category("Developer", 71'250'000'000),
            category("Documents", 6'300'000'000) });
    DiskDashboardView dashboard(info, &highlight, &reveal, "/home/dev", [] {});
    dashboard.resize(ScreenFit::sectionAtDefaultWindow());
    dashboard.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(dashboard.cardColumns(), 2);
    EXPECT_EQ(dashboard.legend()->columnsForWidth(dashboard.legend()->width()), 2);
    for (const DiskCategoryCard *card : dashboard.cards())
        EXPECT_EQ(card->shownName().toStdString(), card->category().name);
}

TEST_F(DiskWidgets, ScanningStatusWaitsForTheFirstCategory)
{
    int stops = 0;
    DiskScanningView view("/home/dev", [&] { ++stops; });
    view.resize(880, 600);
    view.show();
    EXPECT_EQ(view.statusText(), QStringLiteral("Preparing scan\u2026"));
    EXPECT_EQ(view.displayPath(), QString());
    view.setLastCategory(QStringLiteral("Developer"));
    view.setCurrentPath(QStringLiteral("/home/dev/.cargo"));
    EXPECT_EQ(view.statusText(), QStringLiteral("Scanning: Developer"));
    EXPECT_EQ(view.displayPath(), QStringLiteral("~/.cargo"));
    view.setCurrentPath(QStringLiteral("/home/devx/x"));
    EXPECT_EQ(view.displayPath(), QStringLiteral("/home/devx/x"));
    view.setProgress(0.5);
    EXPECT_DOUBLE_EQ(view.ring()->progress(), 0.5);
    view.stopButton()->click();
    EXPECT_EQ(stops, 1);
}

} // namespace
