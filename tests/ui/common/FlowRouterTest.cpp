#include "ui/common/FlowRouter.h"
#include "ui/common/ActionButtons.h"
#include "ui/common/CleaningView.h"
#include "ui/common/CompletionView.h"
#include "ui/common/FlowSource.h"
#include "ui/common/Motion.h"

#include <QLabel>

#include <gtest/gtest.h>

namespace {

// A flow whose values the test sets, as a section's view model would.
class ScriptedFlow final : public FlowSource
{
public:
    ScanFlowState now;
    QString item;
    double fraction = 0;
    int starts = 0;
    int stops = 0;
    int dismissals = 0;
    int cleanRequests = 0;

    void setState(const ScanFlowState &state)
    {
        now = state;
        emit stateChanged();
    }

    ScanFlowState state() const override { return now; }
    QString cleaningItemName() const override { return item; }
    double cleaningProgress() const override { return fraction; }
    void start() override { ++starts; }
    void stop() override { ++stops; }
    void requestCleanConfirmation() override { ++cleanRequests; }
    void dismissCompletion() override { ++dismissals; }
};

// A section's own screens as labels naming what they were built for.
class LabelRouter final : public FlowRouter
{
public:
    explicit LabelRouter(ScriptedFlow *flow)
        : FlowRouter(flow, {}, nullptr)
    {
        showCurrentState();
    }
    ~LabelRouter() override { deleteScreens(); }

    using FlowRouter::showResultsAnew;

    QString shownText() const
    {
        const auto *label = qobject_cast<QLabel *>(currentScreen());
        return label ? label->text() : QString();
    }

    int progressPassed = 0;
    int resultsBuilt = 0;

protected:
    QWidget *welcomeScreen() override { return new QLabel(QStringLiteral("welcome"), this); }
    QWidget *scanningScreen() override { return new QLabel(QStringLiteral("scanning"), this); }
    void showScanProgress(QWidget *) override { ++progressPassed; }
    QWidget *resultsScreen() override
    {
        ++resultsBuilt;
        return new QLabel(QStringLiteral("results"), this);
    }
};

class FlowRouterTest : public ::testing::Test
{
protected:
    void SetUp() override { Motion::setEnabled(false); }
    void TearDown() override { Motion::setEnabled(true); }

    ScriptedFlow flow;
};

TEST_F(FlowRouterTest, ShowsOneScreenPerStateAndBuildsItOnlyWhenTheStateChanges)
{
    LabelRouter router(&flow);
    EXPECT_EQ(router.shownText(), QStringLiteral("welcome"));

    const struct
    {
        ScanFlowState state;
        QString section; // empty: one of the shared screens
    } steps[] = {
        { ScanFlowState::scanning(), QStringLiteral("scanning") },
        { ScanFlowState::results(), QStringLiteral("results") },
        { ScanFlowState::cleaning(), {} },
        { ScanFlowState::complete(2048), {} },
        { ScanFlowState::idle(), QStringLiteral("welcome") },
    };
    for (const auto &step : steps) {
        flow.setState(step.state);
        QWidget *shown = router.currentScreen();
        EXPECT_EQ(router.shownText(), step.section);
        // The same state again keeps the screen.
        flow.setState(step.state);
        EXPECT_EQ(router.currentScreen(), shown);
    }
    EXPECT_EQ(router.resultsBuilt, 1);
}

TEST_F(FlowRouterTest, PassesProgressOnToTheScreenOfItsStateOnly)
{
    LabelRouter router(&flow);
    emit flow.scanProgressChanged();
    EXPECT_EQ(router.progressPassed, 0);
    flow.setState(ScanFlowState::scanning());
    emit flow.scanProgressChanged();
    EXPECT_EQ(router.progressPassed, 1);

    flow.item = QStringLiteral("first");
    flow.setState(ScanFlowState::cleaning());
    emit flow.scanProgressChanged();
    EXPECT_EQ(router.progressPassed, 1);
    auto *cleaning = qobject_cast<CleaningView *>(router.currentScreen());
    ASSERT_NE(cleaning, nullptr);
    QWidget *shown = router.currentScreen();
    flow.item = QStringLiteral("second");
    flow.fraction = 0.5;
    emit flow.cleaningChanged();
    EXPECT_EQ(router.currentScreen(), shown);
    EXPECT_EQ(cleaning->itemName(), QStringLiteral("second"));
    EXPECT_DOUBLE_EQ(cleaning->progress(), 0.5);
}

TEST_F(FlowRouterTest, CompletionButtonsCallTheSource)
{
    LabelRouter router(&flow);
    flow.setState(ScanFlowState::complete(4096));
    auto *completion = qobject_cast<CompletionView *>(router.currentScreen());
    ASSERT_NE(completion, nullptr);
    completion->scanAgainButton()->click();
    completion->backToResultsButton()->click();
    EXPECT_EQ(flow.starts, 1);
    EXPECT_EQ(flow.dismissals, 1);
}

TEST_F(FlowRouterTest, BuildsResultsAnewOnlyWhileResultsAreShown)
{
    LabelRouter router(&flow);
    router.showResultsAnew();
    EXPECT_EQ(router.shownText(), QStringLiteral("welcome"));
    EXPECT_EQ(router.resultsBuilt, 0);
    flow.setState(ScanFlowState::results());
    QWidget *first = router.currentScreen();
    router.showResultsAnew();
    EXPECT_NE(router.currentScreen(), first);
    EXPECT_EQ(router.resultsBuilt, 2);
}

} // namespace
