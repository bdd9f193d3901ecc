/*
 * Checks that the two routers show one screen per flow state and pass button presses back to their
 * source. ScriptedAnalysisState supplies the state that tests set directly, and the routers follow
 * its changes. CountedDuplicates and CountedDisk override the operations the screens call and
 * count them in a shared Calls. A hook on the duplicate start lets a test change state in the
 * middle of a click.
 */
#include "AnalysisTestSupport.h"
#include "DuplicateTestSupport.h"
#include "ScriptedAnalysisState.h"

#include "ui/analysis/AnalysisSources.h"
#include "ui/analysis/CategoryHighlight.h"
#include "ui/analysis/DiskAnalyzerView.h"
#include "ui/analysis/DiskDashboardView.h"
#include "ui/analysis/DiskLegendGrid.h"
#include "ui/analysis/DiskScanningView.h"
#include "ui/analysis/DuplicatesFlowView.h"
#include "ui/analysis/DuplicatesScanningView.h"
#include "ui/analysis/DuplicatesView.h"
#include "ui/common/ActionButtons.h"
#include "ui/common/CleaningView.h"
#include "ui/common/CompletionView.h"
#include "ui/common/Motion.h"
#include "ui/common/ProgressRing.h"
#include "ui/common/ScanStoppedEmptyLayout.h"
#include "ui/common/WelcomeView.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

// Counts of each source operation, shared by both counting sources through a reference.
struct Calls
{
    int startDuplicateScan = 0;
    int stopDuplicateScan = 0;
    int dismissDuplicatesCompletion = 0;
    int startDiskAnalysis = 0;
    int stopDiskAnalysis = 0;
    // What the view model does at once when a duplicate scan starts, if anything.
    std::function<void()> duringDuplicateStart;
};

// The sources over the scripted state, counting the operations the screens call.
class CountedDuplicates final : public DuplicatesSource
{
public:
    CountedDuplicates(ScannerViewModelState *state, Calls &calls)
        : DuplicatesSource(state)
        , m_calls(calls)
    {
    }
    // The counter rises before the hook runs, so a hook that switches the screen still leaves the
    // call counted.
    void start() override
    {
        ++m_calls.startDuplicateScan;
        if (m_calls.duringDuplicateStart)
            m_calls.duringDuplicateStart();
    }
    void stop() override { ++m_calls.stopDuplicateScan; }
    void dismissCompletion() override { ++m_calls.dismissDuplicatesCompletion; }

private:
    Calls &m_calls;
};

class CountedDisk final : public DiskSource
{
public:
    CountedDisk(ScannerViewModelState *state, Calls &calls)
        : DiskSource(state)
        , m_calls(calls)
    {
    }
    void start() override { ++m_calls.startDiskAnalysis; }
    void stop() override { ++m_calls.stopDiskAnalysis; }

private:
    Calls &m_calls;
};

class Routers : public ::testing::Test
{
protected:
    void SetUp() override { Motion::setEnabled(false); }

    // Members are built in declaration order, so state exists before duplicates and disk take its
    // address.
    ScriptedAnalysisState state;
    RecordingReveal reveal;
    Calls calls;
    CountedDuplicates duplicates { &state, calls };
    CountedDisk disk { &state, calls };
};

template <typename Screen> Screen *shown(QWidget *screen)
{
    // qobject_cast gives null when the router shows another kind of screen, so each ASSERT_NE
    // checks which screen is current.
    return qobject_cast<Screen *>(screen);
}

TEST_F(Routers, DuplicatesShowOneScreenPerState)
{
    DuplicatesFlowView router(&duplicates, &reveal, "/home/dev");
    router.resize(880, 600);
    router.show();

    // With no state set yet, the router starts on the welcome screen.
    auto *welcome = shown<WelcomeView>(router.currentScreen());
    ASSERT_NE(welcome, nullptr);
    welcome->scanButton()->click();
    EXPECT_EQ(calls.startDuplicateScan, 1);

    state.setDupState(ScanFlowState::scanning());
    auto *scanning = shown<DuplicatesScanningView>(router.currentScreen());
    ASSERT_NE(scanning, nullptr);
    EXPECT_TRUE(scanning->ring()->isSpinning());
    state.setDupScanProgress(0.25);
    state.setDupScanPhase(QStringLiteral("Comparing"));
    state.setDupFilesScanned(12);
    // A burst of reports reaches the screen once the event loop turns.
    QApplication::processEvents();
    // Progress of 0.25 stops the spin once the queued report arrives.
    EXPECT_FALSE(scanning->ring()->isSpinning());
    EXPECT_EQ(scanning->capsuleText(), QStringLiteral("12 files processed"));
    scanning->stopButton()->click();
    EXPECT_EQ(calls.stopDuplicateScan, 1);

    // Stopping early with no groups yet gives the Stopped content. Adding a group on the same
    // results screen switches it to List.
    state.setDupScanStoppedEarly(true);
    state.setDupState(ScanFlowState::results());
    auto *results = shown<DuplicatesView>(router.currentScreen());
    ASSERT_NE(results, nullptr);
    EXPECT_EQ(results->content(), DuplicatesView::Content::Stopped);
    const auto group = duplicateGroup("a.bin", 2, 10);
    state.setDuplicateGroups({ group });
    EXPECT_EQ(results->content(), DuplicatesView::Content::List);
    group->items()[1]->setSelected(true);
    QSignalSpy confirmation(&state, &ScannerViewModelState::showDuplicatesCleanConfirmationChanged);
    // With one copy selected, deleteSelected asks the view model for the confirmation, and it
    // changes exactly once.
    results->deleteSelected();
    EXPECT_TRUE(state.showDuplicatesCleanConfirmation());
    EXPECT_EQ(confirmation.count(), 1);

    state.setDupState(ScanFlowState::cleaning());
    auto *cleaning = shown<CleaningView>(router.currentScreen());
    ASSERT_NE(cleaning, nullptr);
    // The cleaning screen follows the item name and progress as they change, without a new screen.
    state.setDupCleaningItemName(QStringLiteral("a.bin"));
    state.setDupCleaningProgress(0.5);
    EXPECT_EQ(cleaning->itemName(), QStringLiteral("a.bin"));
    EXPECT_DOUBLE_EQ(cleaning->progress(), 0.5);

    // Nothing freed still shows the completion with both buttons.
    state.setDupState(ScanFlowState::complete(0));
    auto *complete = shown<CompletionView>(router.currentScreen());
    ASSERT_NE(complete, nullptr);
    ASSERT_NE(complete->backToResultsButton(), nullptr);
    complete->backToResultsButton()->click();
    complete->scanAgainButton()->click();
    // "Back to results" dismisses the completion once, and "scan again" counts a second start.
    EXPECT_EQ(calls.dismissDuplicatesCompletion, 1);
    EXPECT_EQ(calls.startDuplicateScan, 2);
}

// The view model answers a start at once, while the button's click is still running: the
// screens replace what they show without pulling the button out from under its own click.
TEST_F(Routers, DuplicatesScreensSurviveTheirOwnButtonsStartingAScan)
{
    // The hook moves the state to scanning from inside the start call, so the screen the button
    // belongs to is replaced during its own click.
    calls.duringDuplicateStart = [this] {
        state.setDuplicateGroups({});
        state.setDupScanStoppedEarly(false);
        state.setDupState(ScanFlowState::scanning());
    };
    DuplicatesFlowView router(&duplicates, &reveal, "/home/dev");
    router.resize(880, 600);
    router.show();

    state.setDupScanStoppedEarly(true);
    state.setDupState(ScanFlowState::results());
    shown<DuplicatesView>(router.currentScreen())
        ->findChild<PrimaryActionButton *>(QStringLiteral("scanStoppedButton"))
        ->click();
    // The press from the stopped screen still counts, and the router already shows the scanning
    // screen.
    EXPECT_NE(shown<DuplicatesScanningView>(router.currentScreen()), nullptr);

    state.setDuplicateGroups({ duplicateGroup("a.bin", 2, 10) });
    state.setDupState(ScanFlowState::results());
    // Events are processed so the previous screen has gone before the next button is looked up.
    QApplication::processEvents();
    shown<DuplicatesView>(router.currentScreen())
        ->findChild<SecondaryActionButton *>(QStringLiteral("scanAgainButton"))
        ->click();
    EXPECT_NE(shown<DuplicatesScanningView>(router.currentScreen()), nullptr);
    QApplication::processEvents();
    // After the event loop turns, both presses have reached start exactly once each.
    EXPECT_EQ(calls.startDuplicateScan, 2);
}

TEST_F(Routers, DuplicatesResultsFadeInOnEveryArrival)
{
    state.setDuplicateGroups({ duplicateGroup("a.bin", 2, 10) });
    state.setDupState(ScanFlowState::results());
    DuplicatesFlowView router(&duplicates, &reveal, "/home/dev");
    router.resize(880, 600);
    router.show();
    QWidget *first = router.currentScreen();
    state.setDupState(ScanFlowState::complete(10));
    state.setDupState(ScanFlowState::results());
    // Coming back to results builds a new screen rather than reusing the first. With motion off,
    // it is fully opaque at once.
    ASSERT_NE(router.currentScreen(), first);
    EXPECT_DOUBLE_EQ(shown<DuplicatesView>(router.currentScreen())->contentOpacity(), 1.0);
}

TEST_F(Routers, DiskAnalyzerFollowsItsStateAndResult)
{
    DiskAnalyzerView router(&disk, &reveal, "/home/dev");
    router.resize(880, 600);
    router.show();
    // The disk router also names its screen through screen(), which the checks use alongside the
    // cast.
    EXPECT_EQ(router.screen(), DiskAnalyzerView::Screen::Welcome);
    shown<WelcomeView>(router.currentScreen())->scanButton()->click();
    EXPECT_EQ(calls.startDiskAnalysis, 1);

    state.setDiskState(ScanFlowState::scanning());
    EXPECT_EQ(router.screen(), DiskAnalyzerView::Screen::Scanning);
    auto *scanning = shown<DiskScanningView>(router.currentScreen());
    ASSERT_NE(scanning, nullptr);
    state.setDiskScanLastCategory(QStringLiteral("Developer"));
    state.setDiskScanCurrentPath(QStringLiteral("/home/dev/.cargo"));
    state.setDiskScanProgress(0.4);
    EXPECT_EQ(scanning->statusText(), QStringLiteral("Scanning: Developer"));
    // The current path under "/home/dev" is shown starting with "~".
    EXPECT_EQ(scanning->displayPath(), QStringLiteral("~/.cargo"));
    EXPECT_DOUBLE_EQ(scanning->ring()->progress(), 0.4);
    scanning->stopButton()->click();
    EXPECT_EQ(calls.stopDiskAnalysis, 1);

    // Stopped before a result: the stopped layout, whose button starts again.
    state.setDiskState(ScanFlowState::results());
    // Results with no disk information yet give the stopped layout, whose button counts a second
    // start.
    EXPECT_EQ(router.screen(), DiskAnalyzerView::Screen::Stopped);
    shown<ScanStoppedEmptyLayout>(router.currentScreen())->button()->click();
    EXPECT_EQ(calls.startDiskAnalysis, 2);

    state.setDiskSpaceInfo(sampleDisk());
    // Setting the information switches the same results state to the dashboard, whose refresh
    // counts a third start.
    EXPECT_EQ(router.screen(), DiskAnalyzerView::Screen::Dashboard);
    auto *dashboard = shown<DiskDashboardView>(router.currentScreen());
    ASSERT_NE(dashboard, nullptr);
    dashboard->refreshButton()->click();
    EXPECT_EQ(calls.startDiskAnalysis, 3);
}

TEST_F(Routers, DiskHoverGoesThroughTheViewModel)
{
    state.setDiskSpaceInfo(sampleDisk());
    state.setDiskState(ScanFlowState::results());
    DiskAnalyzerView router(&disk, &reveal, "/home/dev");
    router.resize(880, 600);
    router.show();
    auto *dashboard = shown<DiskDashboardView>(router.currentScreen());
    ASSERT_NE(dashboard, nullptr);
    QSignalSpy changes(&state, &ScannerViewModelState::diskHoveredCategoryChanged);

    DiskLegendGrid *legend = dashboard->legend();
    // Hovering the legend's row 1 writes "Developer" into the view model rather than keeping it in
    // the legend.
    sendMouseMove(*legend, legend->rowRect(1).center());
    EXPECT_EQ(state.diskHoveredCategory(), QStringLiteral("Developer"));
    // Set elsewhere (another view, the view model): every view highlights it.
    state.setDiskHoveredCategory(QStringLiteral("Documents"));
    // A category set on the view model is highlighted by the router's shared highlight and by
    // legend item 3.
    EXPECT_TRUE(router.highlight()->isHighlighted(QStringLiteral("Documents")));
    EXPECT_TRUE(legend->items()[3].isHighlighted);
    sendLeave(*legend);
    EXPECT_EQ(state.diskHoveredCategory(), std::nullopt);
    // The three changes are the legend's hover, the direct set and the clear on leaving.
    EXPECT_EQ(changes.count(), 3);
}

} // namespace
