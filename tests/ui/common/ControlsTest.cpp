#include "RenderSupport.h"

#include "ui/common/ActionButtons.h"
#include "ui/common/DarkBottomBar.h"
#include "ui/common/GlassCard.h"
#include "ui/common/Icons.h"
#include "ui/common/Motion.h"
#include "ui/common/Palette.h"
#include "ui/common/ProgressRing.h"
#include "ui/common/ScanStoppedEmptyLayout.h"

#include <QApplication>
#include <QEnterEvent>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

class Controls : public ::testing::Test
{
protected:
    void SetUp() override { Motion::setEnabled(false); }
};

void sendEnter(QWidget &widget)
{
    const QPointF centre = QRectF(widget.rect()).center();
    QEnterEvent enter(centre, centre, widget.mapToGlobal(centre));
    QApplication::sendEvent(&widget, &enter);
}

void sendLeave(QWidget &widget)
{
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&widget, &leave);
}

QColor capsuleCentreColour(PrimaryActionButton &button)
{
    button.resize(button.sizeHint());
    const QImage image = renderWidget(button);
    const QRect capsule = button.rect().marginsRemoved(button.visualMargins());
    // Sample the left edge of the capsule, clear of the label.
    return image.pixelColor(capsule.left() + 6, capsule.center().y());
}

bool near(const QColor &a, const QColor &b, int tolerance = 6)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
        && std::abs(a.blue() - b.blue()) <= tolerance;
}

TEST_F(Controls, PrimaryButtonWithoutColoursFallsBackToAccentBlue)
{
    PrimaryActionButton button(QStringLiteral("Scan"), QStringLiteral("magnifyingglass"), {},
        PrimaryActionButton::Style::Normal, [] {});
    EXPECT_EQ(button.effectiveColors(), QList<QColor> { Palette::accentBlue() });
    EXPECT_TRUE(near(capsuleCentreColour(button), Palette::accentBlue()));
}

TEST_F(Controls, DestructiveButtonIsRedWhateverItsColours)
{
    for (const QList<QColor> &colors :
        { QList<QColor> {}, QList<QColor> { Palette::accentGreen(), Palette::accentBlue() } }) {
        PrimaryActionButton button(QStringLiteral("Delete Selected"), QStringLiteral("trash"),
            colors, PrimaryActionButton::Style::Destructive, [] {});
        EXPECT_EQ(button.effectiveColors(), PrimaryActionButton::destructiveColors());
        EXPECT_TRUE(near(capsuleCentreColour(button), QColor::fromRgbF(0.90f, 0.25f, 0.25f), 12));
    }
}

TEST_F(Controls, HoverGrowsTheButtonAndLeavingRestoresIt)
{
    PrimaryActionButton primary(QStringLiteral("Clean Selected"), QStringLiteral("trash"),
        { Palette::accentBlue(), Palette::accentLightBlue() }, PrimaryActionButton::Style::Normal,
        [] {});
    SecondaryActionButton secondary(
        QStringLiteral("Scan Again"), QStringLiteral("arrow.clockwise"), [] {});
    for (CapsuleButton *button :
        { static_cast<CapsuleButton *>(&primary), static_cast<CapsuleButton *>(&secondary) }) {
        button->resize(button->sizeHint());
        const QImage rest = renderWidget(*button);
        sendEnter(*button);
        EXPECT_TRUE(button->isHovered());
        EXPECT_DOUBLE_EQ(button->hoverProgress(), 1.0);
        const QImage hovered = renderWidget(*button);
        EXPECT_NE(rest, hovered);
        // The grown capsule reaches past the resting one at its left edge.
        const QRect capsule = button->rect().marginsRemoved(button->visualMargins());
        const QRect outside(capsule.left() - 2, capsule.center().y() - 2, 2, 4);
        EXPECT_GT(paintedAlpha(hovered, outside), paintedAlpha(rest, outside));
        sendLeave(*button);
        EXPECT_DOUBLE_EQ(button->hoverProgress(), 0.0);
        EXPECT_EQ(renderWidget(*button), rest);
    }
}

TEST_F(Controls, ClickRunsTheActionOnlyInsideTheCapsule)
{
    int clicks = 0;
    SecondaryActionButton button(
        QStringLiteral("Select All"), QStringLiteral("checkmark.circle"), [&clicks] { ++clicks; });
    button.resize(button.sizeHint());
    const QRect capsule = button.rect().marginsRemoved(button.visualMargins());
    QTest::mouseClick(&button, Qt::LeftButton, {}, capsule.center());
    EXPECT_EQ(clicks, 1);
    // Pressed, then released outside: no click.
    QTest::mousePress(&button, Qt::LeftButton, {}, capsule.center());
    QTest::mouseRelease(&button, Qt::LeftButton, {}, QPoint(-20, -20));
    EXPECT_EQ(clicks, 1);
    // The shadow room around the capsule takes no clicks.
    QTest::mouseClick(&button, Qt::LeftButton, {}, QPoint(1, 1));
    EXPECT_EQ(clicks, 1);
}

TEST_F(Controls, BlockedButtonHasNoLookOfItsOwnAndTakesNoClicks)
{
    int clicks = 0;
    PrimaryActionButton button(QStringLiteral("Clean Selected"), QStringLiteral("trash"),
        { Palette::accentBlue(), Palette::accentLightBlue() }, PrimaryActionButton::Style::Normal,
        [&clicks] { ++clicks; });
    button.resize(button.sizeHint());
    const QImage enabled = renderWidget(button);
    button.setEnabled(false);
    EXPECT_EQ(renderWidget(button), enabled);
    QTest::mouseClick(&button, Qt::LeftButton, {}, button.rect().center());
    EXPECT_EQ(clicks, 0);
    sendEnter(button);
    EXPECT_FALSE(button.isHovered());
    // The screen's dimming is what shows it is blocked.
    button.setOpacity(0.5);
    const QRect capsule = button.rect().marginsRemoved(button.visualMargins());
    EXPECT_LT(paintedAlpha(renderWidget(button), capsule), paintedAlpha(enabled, capsule));
}

TEST_F(Controls, PercentTextCutsTowardZero)
{
    const std::pair<double, const char *> cases[] = { { -1, "0%" }, { 0, "0%" }, { 0.456, "45%" },
        { 0.999, "99%" }, { 1.0, "100%" }, { 1.7, "100%" }, { std::nan(""), "0%" } };
    for (const auto &[progress, text] : cases)
        EXPECT_EQ(ProgressRing::percentText(progress).toStdString(), text) << progress;
}

TEST_F(Controls, RingDrawsTheFractionFromTheTopClockwise)
{
    ProgressRing ring(0, 6, 110, { Palette::accentRed(), systemColor(SystemColor::Orange) },
        ProgressRing::Percentage::Hidden);
    ring.resize(ring.sizeHint());
    const QPoint centre = ring.rect().center();
    const QRect top(centre.x() + 10, centre.y() - 58, 4, 6); // just right of 12 o'clock
    const QRect left(centre.x() - 58, centre.y() - 2, 6, 4); // 9 o'clock, the last quarter
    const qint64 track = paintedAlpha(renderWidget(ring), top);
    ring.setProgress(0.5);
    EXPECT_DOUBLE_EQ(ring.displayedProgress(), 0.5);
    QImage half = renderWidget(ring);
    EXPECT_GT(paintedAlpha(half, top), track * 4);
    EXPECT_LT(paintedAlpha(half, left), track * 2);
    ring.setProgress(1.0);
    EXPECT_GT(paintedAlpha(renderWidget(ring), left), track * 4);
}

TEST_F(Controls, NegativeProgressSpinsWithoutText)
{
    ProgressRing ring(-1, 4, 60, { Palette::accentBlue(), systemColor(SystemColor::Cyan) },
        ProgressRing::Percentage::Shown);
    ring.resize(ring.sizeHint());
    ring.show();
    EXPECT_TRUE(ring.isSpinning());
    EXPECT_DOUBLE_EQ(ring.rotation(), 360.0); // motion off: the turn lands at once
    const QImage image = renderWidget(ring);
    const QPoint centre = ring.rect().center();
    EXPECT_EQ(paintedAlpha(image, QRect(centre.x() - 8, centre.y() - 6, 16, 12)), 0);
    // The arc runs clockwise from 3 o'clock, so the lower right is lit and the upper left is not.
    const QRect lowerRight(centre.x() + 23, centre.y() + 12, 5, 5);
    const QRect upperLeft(centre.x() - 28, centre.y() - 17, 5, 5);
    EXPECT_GT(paintedAlpha(image, lowerRight), 4 * paintedAlpha(image, upperLeft));
    ring.setProgress(0.25);
    EXPECT_FALSE(ring.isSpinning());
    EXPECT_GT(paintedAlpha(renderWidget(ring), QRect(centre.x() - 8, centre.y() - 6, 16, 12)), 0);
}

TEST_F(Controls, IconsKeepTheirProportions)
{
    for (qreal size : { 28.0, 56.0 }) {
        GradientIcon icon(
            QStringLiteral("folder.fill"), { Palette::accentBlue(), Palette::accentGreen() }, size);
        EXPECT_EQ(icon.sizeHint(), QSize(int(size), int(size)));
        icon.resize(icon.sizeHint());
        const QImage image = renderWidget(icon);
        // The corner (radius a quarter of the side) stays clear; the tile's middle edge is tinted.
        EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0);
        EXPECT_GT(qAlpha(image.pixel(0, int(size / 2))), 0);
    }
    CategoryThemedIcon themed(QStringLiteral("Docker"), std::nullopt, 40);
    EXPECT_EQ(themed.sizeHint(), QSize(40, 40));
}

TEST_F(Controls, EmptySizeBadgeStillHasItsPadding)
{
    SizeBadge badge(QString(), { Palette::accentBlue(), systemColor(SystemColor::Cyan) });
    EXPECT_EQ(badge.sizeHint().width(), 16);
}

TEST_F(Controls, GlassCardWithoutPaddingHugsItsContent)
{
    GlassCard card(0, 10);
    auto *content = new QWidget;
    content->setFixedSize(120, 40);
    card.contentLayout()->addWidget(content);
    card.resize(card.sizeHint());
    card.show();
    EXPECT_EQ(QRectF(content->geometry()), card.cardRect());
}

TEST_F(Controls, BottomBarPutsAButtonAfterAStretchAtTheTrailingEnd)
{
    DarkBottomBar bar;
    bar.addStretch();
    auto *button = new PrimaryActionButton(QStringLiteral("Clean Selected"),
        QStringLiteral("trash"), { Palette::accentBlue(), Palette::accentLightBlue() },
        PrimaryActionButton::Style::Normal, [] {});
    bar.addWidget(button);
    bar.resize(700, bar.sizeHint().height());
    bar.show();
    const QRect capsule = button->geometry().marginsRemoved(button->visualMargins());
    EXPECT_EQ(capsule.right() + 1, 700 - 20);
    EXPECT_EQ(bar.height(), capsule.height() + 28);
    const QImage image = renderWidget(bar);
    EXPECT_NE(image.pixel(0, 0), image.pixel(0, 5)); // the top line spans the bar
    EXPECT_EQ(image.pixel(0, 0), image.pixel(699, 0));
}

TEST_F(Controls, StoppedLayoutWrapsItsMessageAndCentresTheBlock)
{
    ScanStoppedEmptyLayout layout(QStringLiteral("externaldrive.fill.badge.minus"),
        { Palette::accentBlue(), systemColor(SystemColor::Cyan) },
        QStringLiteral("Run a full scan to search for developer caches. This message is long "
                       "enough to need a second and a third line under the title."),
        QStringLiteral("Scan Caches"), QStringLiteral("magnifyingglass"), [] {});
    layout.resize(800, 540);
    layout.show();
    const auto geometry = layout.layoutFor(layout.size());
    EXPECT_DOUBLE_EQ(geometry.icon.center().x(), 400);
    const QRect capsule
        = layout.button()->geometry().marginsRemoved(layout.button()->visualMargins());
    EXPECT_LE(std::abs(capsule.center().x() - 400), 1);
    // Three lines of message at most 350 wide between the title and the button.
    const QImage image = renderWidget(layout);
    const int messageTop = int(geometry.messageTop);
    EXPECT_EQ(paintedAlpha(image, QRect(0, messageTop, 400 - 176, 60)), 0);
    EXPECT_GT(paintedAlpha(image, QRect(400 - 175, messageTop, 350, 60)), 0);
}

} // namespace
