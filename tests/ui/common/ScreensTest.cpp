#include "RenderSupport.h"
#include "support/ScreenFit.h"

#include "ui/common/ActionButtons.h"
#include "ui/common/AnimatedCountUp.h"
#include "ui/common/CleaningView.h"
#include "ui/common/CompletionView.h"
#include "ui/common/Drawing.h"
#include "ui/common/Motion.h"
#include "ui/common/Palette.h"
#include "ui/common/ProgressRing.h"
#include "ui/common/WelcomeView.h"

#include <QFontMetricsF>
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

#include <ostream>

namespace {

class Screens : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        Motion::setEnabled(false);
    }
    void TearDown() override { Motion::setEnabled(false); }
};

struct PillCase
{
    const char *label;
    const char *name;
    bool shortened;
};

class CleaningPill : public ::testing::TestWithParam<PillCase>
{
};

TEST_P(CleaningPill, ShortensLongNamesInTheMiddle)
{
    const QString name = QString::fromUtf8(GetParam().name);
    const QString shown = CleaningView::pillText(name, 800);
    if (!GetParam().shortened) {
        EXPECT_EQ(shown, name);
        return;
    }
    ASSERT_TRUE(shown.contains(QChar(0x2026))) << shown.toStdString();
    const qsizetype cut = shown.indexOf(QChar(0x2026));
    EXPECT_TRUE(name.startsWith(shown.left(cut)));
    EXPECT_TRUE(name.endsWith(shown.mid(cut + 1)));
    EXPECT_GE(cut, 10); // keeps a real start
    EXPECT_GE(shown.size() - cut - 1, 10); // and a real end
}

INSTANTIATE_TEST_SUITE_P(Table, CleaningPill,
    ::testing::Values(PillCase { "Empty", "", false }, PillCase { "Short", "DerivedData", false },
        PillCase { "Path", "~/Library/Developer/Xcode/DerivedData", false },
        PillCase { "LongPath",
            "~/projects/clients/northwind/monorepo/packages/frontend/web-application/"
            "node_modules/.cache/webpack/production-build-artifacts/chunk-vendors",
            true },
        PillCase { "LongWord",
            "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"
            "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"
            "bbbbbbbbbbbb",
            true }),
    [](const auto &info) { return std::string(info.param.label); });

TEST_F(Screens, CleaningPillAppearsWithTheFirstName)
{
    CleaningView view(QString(), 0);
    view.resize(880, 600);
    view.show();
    EXPECT_TRUE(view.layoutFor(view.size()).pill.isEmpty());
    view.setItemName(QStringLiteral("node_modules"));
    const QRectF pill = view.layoutFor(view.size()).pill;
    EXPECT_FALSE(pill.isEmpty());
    EXPECT_DOUBLE_EQ(pill.center().x(), 440);
    // A name too long for the window keeps the pill inside it.
    view.setItemName(QString(400, QLatin1Char('x')));
    EXPECT_LE(view.layoutFor(view.size()).pill.width(), 880 - 2 * 24 + 1);
}

TEST_F(Screens, CleaningShowsEmptyAndFullRings)
{
    CleaningView view(QString(), 0);
    view.resize(880, 600);
    view.show();
    EXPECT_DOUBLE_EQ(view.contentOpacity(), 1.0);
    auto *ring = view.findChild<ProgressRing *>();
    ASSERT_NE(ring, nullptr);
    EXPECT_DOUBLE_EQ(ring->displayedProgress(), 0);
    view.setProgress(1.0);
    EXPECT_DOUBLE_EQ(ring->displayedProgress(), 1.0);
    EXPECT_EQ(ProgressRing::percentText(view.progress()), QStringLiteral("100%"));
}

TEST_F(Screens, CompletionWithoutBackShowsOnlyScanAgainCentred)
{
    int scans = 0;
    CompletionView view(0, {}, [&scans] { ++scans; });
    view.resize(800, 540);
    view.show();
    EXPECT_EQ(view.backToResultsButton(), nullptr);
    SecondaryActionButton *again = view.scanAgainButton();
    const QRect capsule = again->geometry().marginsRemoved(again->visualMargins());
    EXPECT_LE(std::abs(capsule.center().x() - 400), 1);
    QTest::mouseClick(again, Qt::LeftButton, {}, again->rect().center());
    EXPECT_EQ(scans, 1);
}

TEST_F(Screens, CompletionOfZeroBytesStillFillsTheRingAndShowsTheCheck)
{
    int backs = 0;
    CompletionView view(
        0, {}, [] {}, [&backs] { ++backs; });
    view.resize(880, 600);
    view.show();
    EXPECT_DOUBLE_EQ(view.ringProgress(), 1.0);
    EXPECT_DOUBLE_EQ(view.ring()->displayedProgress(), 1.0);
    EXPECT_DOUBLE_EQ(view.checkScale(), 1.0);
    EXPECT_DOUBLE_EQ(view.checkOpacity(), 1.0);
    EXPECT_DOUBLE_EQ(view.contentOpacity(), 1.0);
    EXPECT_EQ(view.amount()->formattedValue(), QStringLiteral("0.00 bytes"));
    ASSERT_NE(view.backToResultsButton(), nullptr);
    QTest::mouseClick(view.backToResultsButton(), Qt::LeftButton, {},
        view.backToResultsButton()->rect().center());
    EXPECT_EQ(backs, 1);
}

TEST_F(Screens, CompletionCountsTheFreedAmount)
{
    CompletionView view(
        1'500'000'000, {}, [] {}, [] {});
    view.resize(880, 600);
    view.show();
    EXPECT_EQ(view.amount()->formattedValue(), QStringLiteral("1.50 GB"));
}

struct ShortfallCase
{
    const char *name;
    CleanSummary summary;
    QString title;
    QString line; // empty: no line under the amount
    friend void PrintTo(const ShortfallCase &c, std::ostream *out) { *out << c.name; }
};

class CompletionShortfall : public Screens, public ::testing::WithParamInterface<ShortfallCase>
{
};

// A cleaning that left items behind says so under the amount, and one that removed nothing
// claims no success; at the smallest section the line stays whole and inside the screen.
TEST_P(CompletionShortfall, SaysWhatRemainsAndWhy)
{
    const ShortfallCase &c = GetParam();
    CompletionView view(
        0, c.summary, [] {}, [] {});
    view.resize(ScreenFit::sectionAtSmallestWindow());
    view.show();
    EXPECT_EQ(CompletionView::titleFor(c.summary), c.title);
    EXPECT_EQ(CompletionView::shortfallTextFor(c.summary), c.line);
    ASSERT_EQ(view.shortfallLabel() != nullptr, !c.line.isEmpty());
    if (view.shortfallLabel()) {
        QLabel *label = view.shortfallLabel();
        EXPECT_EQ(label->text(), c.line);
        EXPECT_EQ(label->textFormat(), Qt::PlainText);
        EXPECT_TRUE(label->isVisible());
        EXPECT_GE(label->height(), label->heightForWidth(label->width())) << "cut short";
        EXPECT_GT(label->y(), view.amount()->geometry().bottom());
        EXPECT_LT(label->geometry().bottom(),
            view.backToResultsButton()
                ->geometry()
                .marginsRemoved(view.backToResultsButton()->visualMargins())
                .top());
    }
    EXPECT_EQ(ScreenFit::childrenOutsideTheirParents(view), QStringList());
}

INSTANTIATE_TEST_SUITE_P(Summaries, CompletionShortfall,
    ::testing::Values(ShortfallCase { "EverythingWent", {}, "Cleanup Complete", {} },
        ShortfallCase { "SomeRemain",
            { CleanSummary::Result::SomeRemain, 2, QStringLiteral("permission denied") },
            "Cleanup Incomplete", "2 items could not be removed completely: Permission denied" },
        ShortfallCase { "NoneRemoved",
            { CleanSummary::Result::NoneRemoved, 1, QStringLiteral("operation not permitted") },
            "Cleanup Failed", "1 item could not be removed completely: Operation not permitted" },
        ShortfallCase { "NoReasonGiven", { CleanSummary::Result::NoneRemoved, 3, QString() },
            "Cleanup Failed", "3 items could not be removed completely." },
        ShortfallCase { "LongReasonWraps",
            { CleanSummary::Result::SomeRemain, 12,
                QStringLiteral("no copy its group keeps is still as scanned, so nothing of this "
                               "group was deleted and every copy of it is still on the disk") },
            "Cleanup Incomplete",
            "12 items could not be removed completely: No copy its group keeps is still as "
            "scanned, so nothing of this group was deleted and every copy of it is still on the "
            "disk" },
        // A folder a rule refused: named, and said to be untouched rather than half removed.
        ShortfallCase { "RefusedFolderIsNamedAndUntouched",
            { CleanSummary::Result::NoneRemoved, 1, QStringLiteral("holds files tracked by git"),
                QStringLiteral("ui-kit/dist"), 1, true },
            "Cleanup Failed", "ui-kit/dist was left untouched: holds files tracked by git" },
        ShortfallCase { "OneItemPartlyRemoved",
            { CleanSummary::Result::SomeRemain, 1, QStringLiteral("permission denied"),
                QStringLiteral("Cargo registry"), 0, false },
            "Cleanup Incomplete",
            "Cargo registry could not be removed completely: permission denied" },
        ShortfallCase { "SeveralAllUntouched",
            { CleanSummary::Result::SomeRemain, 3, QStringLiteral("holds files tracked by git"),
                QStringLiteral("ui-kit/dist"), 3, true },
            "Cleanup Incomplete",
            "3 items were left untouched. ui-kit/dist: holds files tracked by git" },
        ShortfallCase { "SeveralSomeUntouched",
            { CleanSummary::Result::SomeRemain, 2, QStringLiteral("holds files tracked by git"),
                QStringLiteral("ui-kit/dist"), 1, true },
            "Cleanup Incomplete",
            "2 items could not be removed completely. ui-kit/dist was left untouched: holds files "
            "tracked by git" }),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(Screens, WelcomeEndsItsSequenceAtFullSize)
{
    int scans = 0;
    WelcomeView view(QStringLiteral("Dev Caches"), QStringLiteral("Find caches."),
        QStringLiteral("Scan Caches"), QStringLiteral("externaldrive.fill.badge.minus"),
        { Palette::accentBlue(), systemColor(SystemColor::Cyan) }, [&scans] { ++scans; });
    view.resize(880, 600);
    view.show();
    EXPECT_DOUBLE_EQ(view.iconScale(), 1.0);
    EXPECT_DOUBLE_EQ(view.iconOpacity(), 1.0);
    EXPECT_DOUBLE_EQ(view.contentOpacity(), 1.0);
    EXPECT_DOUBLE_EQ(view.pulseScale(), 1.08);
    QTest::mouseClick(view.scanButton(), Qt::LeftButton, {}, view.scanButton()->rect().center());
    EXPECT_EQ(scans, 1);
}

TEST_F(Screens, WelcomeShownAgainReplaysFromTheStart)
{
    Motion::setEnabled(true);
    WelcomeView view(QStringLiteral("Dev Caches"), QStringLiteral("Find caches."),
        QStringLiteral("Scan Caches"), QStringLiteral("externaldrive.fill.badge.minus"),
        { Palette::accentBlue(), systemColor(SystemColor::Cyan) }, [] {});
    view.resize(880, 600);
    view.show();
    // The sequence starts small, transparent and delayed.
    EXPECT_DOUBLE_EQ(view.iconScale(), 0.8);
    EXPECT_DOUBLE_EQ(view.iconOpacity(), 0);
    EXPECT_DOUBLE_EQ(view.contentOpacity(), 0);
    view.hide();
    Motion::setEnabled(false);
    view.show();
    EXPECT_DOUBLE_EQ(view.iconScale(), 1.0);
    view.hide();
    Motion::setEnabled(true);
    view.show();
    EXPECT_DOUBLE_EQ(view.iconScale(), 0.8);
    EXPECT_DOUBLE_EQ(view.contentOpacity(), 0);
}

TEST_F(Screens, WelcomeStacksItsBlockWithTheDesignGapsInTheMiddle)
{
    WelcomeView view(QStringLiteral("Dev Caches"),
        QStringLiteral("Scan for Android, Node.js, Docker, Homebrew, and other developer caches."),
        QStringLiteral("Scan Caches"), QStringLiteral("externaldrive.fill.badge.minus"),
        { Palette::accentBlue(), systemColor(SystemColor::Cyan) }, [] {});
    view.resize(800, 540);
    view.show();
    const auto geometry = view.layoutFor(view.size());
    const QFontMetricsF title(uiFont(28, QFont::Bold));
    const qreal glowTop = geometry.groupCentre.y() - 90;
    const qreal titleTop = geometry.titleBaseline - title.ascent();
    EXPECT_DOUBLE_EQ(titleTop, glowTop + 180 + 32);
    EXPECT_DOUBLE_EQ(geometry.subtitleTop, titleTop + title.height() + 14);
    const QRect capsule
        = view.scanButton()->geometry().marginsRemoved(view.scanButton()->visualMargins());
    EXPECT_GT(capsule.top(), geometry.subtitleTop + 36);
    // The block sits in the vertical middle and the button in the horizontal one.
    EXPECT_LE(std::abs(glowTop - (540 - capsule.bottom() - 1)), 1.0);
    EXPECT_LE(std::abs(capsule.center().x() - 400), 1);
}

TEST(Motion, CurvesRunFromZeroToOne)
{
    for (const Motion::Timing &timing : { Motion::linear(1), Motion::easeOut(0.5),
             Motion::easeInOut(2.5), Motion::spring(0.5, 0.6), Motion::spring(0.3, 0.7) }) {
        EXPECT_DOUBLE_EQ(Motion::progressAt(timing, 0), 0.0);
        EXPECT_DOUBLE_EQ(Motion::progressAt(timing, Motion::runLength(timing)), 1.0);
    }
    // An under-damped spring overshoots before it settles.
    const Motion::Timing spring = Motion::spring(0.5, 0.6);
    double peak = 0;
    for (double t = 0; t < Motion::runLength(spring); t += 0.01)
        peak = std::max(peak, Motion::progressAt(spring, t));
    EXPECT_GT(peak, 1.05);
}

} // namespace
