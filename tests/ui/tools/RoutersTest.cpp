#include "ToolFixtures.h"

#include "ui/common/ActionButtons.h"
#include "ui/common/CleaningView.h"
#include "ui/common/CompletionView.h"
#include "ui/common/Motion.h"
#include "ui/common/ProgressRing.h"
#include "ui/common/WelcomeView.h"
#include "ui/tools/LargeFilesView.h"
#include "ui/tools/NodeModulesView.h"
#include "ui/tools/PreviewSources.h"
#include "ui/tools/ProjectScannerView.h"
#include "ui/tools/ToolFlowViews.h"
#include "ui/tools/ToolScanningView.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>

namespace {

class Routers : public ::testing::Test
{
protected:
    void SetUp() override { Motion::setEnabled(false); }
};

enum class Screen { Welcome, Scanning, Results, Cleaning, Completion };

Screen screenOf(QWidget *widget)
{
    if (qobject_cast<WelcomeView *>(widget))
        return Screen::Welcome;
    if (qobject_cast<ToolScanningView *>(widget))
        return Screen::Scanning;
    if (qobject_cast<ToolResultsView *>(widget))
        return Screen::Results;
    if (qobject_cast<CleaningView *>(widget))
        return Screen::Cleaning;
    if (qobject_cast<CompletionView *>(widget))
        return Screen::Completion;
    ADD_FAILURE() << "unknown screen";
    return Screen::Welcome;
}

struct RouteCase
{
    const char *name;
    ScanFlowState state;
    Screen screen;
    friend void PrintTo(const RouteCase &c, std::ostream *out) { *out << c.name; }
};

class RouteTable : public Routers, public ::testing::WithParamInterface<RouteCase>
{
};

// Each state shows exactly one screen, in every section, and a new state replaces it at once.
TEST_P(RouteTable, ShowsTheStatesScreen)
{
    PreviewNodeModulesSource nm;
    PreviewProjectSource projects;
    PreviewLargeFilesSource files;
    NodeModulesFlowView nmView(&nm, nullptr, TestHome);
    ProjectScannerFlowView projectView(&projects, nullptr, TestHome);
    LargeFilesFlowView fileView(&files, nullptr, TestHome);
    nm.setState(GetParam().state);
    projects.setState(GetParam().state);
    files.setState(GetParam().state);
    EXPECT_EQ(screenOf(nmView.currentScreen()), GetParam().screen);
    EXPECT_EQ(screenOf(projectView.currentScreen()), GetParam().screen);
    EXPECT_EQ(screenOf(fileView.currentScreen()), GetParam().screen);
    if (GetParam().screen == Screen::Results) {
        EXPECT_TRUE(qobject_cast<NodeModulesView *>(nmView.currentScreen()));
        EXPECT_TRUE(qobject_cast<ProjectScannerView *>(projectView.currentScreen()));
        EXPECT_TRUE(qobject_cast<LargeFilesView *>(fileView.currentScreen()));
    }
    int shown = 0;
    for (const QWidget *child :
        nmView.findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
        shown += child->isHidden() ? 0 : 1;
    EXPECT_EQ(shown, 1);
}

INSTANTIATE_TEST_SUITE_P(Table, RouteTable,
    ::testing::Values(RouteCase { "Idle", ScanFlowState::idle(), Screen::Welcome },
        RouteCase { "Scanning", ScanFlowState::scanning(), Screen::Scanning },
        RouteCase { "Results", ScanFlowState::results(), Screen::Results },
        RouteCase { "Cleaning", ScanFlowState::cleaning(), Screen::Cleaning },
        RouteCase { "Complete", ScanFlowState::complete(1'000), Screen::Completion },
        RouteCase { "CompleteZero", ScanFlowState::complete(0), Screen::Completion }));

TEST_F(Routers, ButtonsCallTheSectionsOperations)
{
    PreviewNodeModulesSource source;
    NodeModulesFlowView view(&source, nullptr, TestHome);
    auto *welcome = qobject_cast<WelcomeView *>(view.currentScreen());
    ASSERT_TRUE(welcome);
    welcome->scanButton()->click();
    EXPECT_EQ(source.flow.starts, 1);

    source.setState(ScanFlowState::scanning());
    auto *scanning = qobject_cast<ToolScanningView *>(view.currentScreen());
    ASSERT_TRUE(scanning);
    scanning->stopButton()->click();
    EXPECT_EQ(source.flow.stops, 1);

    source.setState(ScanFlowState::complete(0));
    auto *completion = qobject_cast<CompletionView *>(view.currentScreen());
    ASSERT_TRUE(completion);
    ASSERT_TRUE(completion->backToResultsButton());
    completion->scanAgainButton()->click();
    EXPECT_EQ(source.flow.starts, 2);
    EXPECT_EQ(source.flow.dismissals, 0);
    completion->backToResultsButton()->click();
    EXPECT_EQ(source.flow.dismissals, 1);
}

// Values within a state reach the shown screen without rebuilding it.
TEST_F(Routers, ScanningAndCleaningScreensFollowTheirValues)
{
    PreviewLargeFilesSource source;
    LargeFilesFlowView view(&source, nullptr, TestHome);
    source.setState(ScanFlowState::scanning());
    auto *scanning = qobject_cast<ToolScanningView *>(view.currentScreen());
    ASSERT_TRUE(scanning);
    EXPECT_EQ(scanning->capsuleOpacity(), 0.0);
    EXPECT_EQ(scanning->ring()->progress(), 0.0);
    EXPECT_EQ(ProgressRing::percentText(scanning->ring()->progress()), QStringLiteral("0%"));
    source.setFoundCount(3);
    source.setScanProgress(0.5);
    EXPECT_EQ(view.currentScreen(), scanning);
    EXPECT_EQ(scanning->capsuleOpacity(), 1.0);
    EXPECT_EQ(scanning->capsuleText(), QStringLiteral("Found 3 so far"));
    EXPECT_EQ(scanning->ring()->progress(), 0.5);

    source.setState(ScanFlowState::cleaning());
    source.setCleaning(QStringLiteral("a.iso"), 0.25);
    auto *cleaning = qobject_cast<CleaningView *>(view.currentScreen());
    ASSERT_TRUE(cleaning);
    EXPECT_EQ(cleaning->itemName(), QStringLiteral("a.iso"));
    EXPECT_EQ(cleaning->progress(), 0.25);
}

struct RingCase
{
    const char *name;
    ToolSection section;
    bool spins;
    bool hasSymbol;
    const char *capsule; // at a count of 7
    friend void PrintTo(const RingCase &c, std::ostream *out) { *out << c.name; }
};

class ScanningRing : public Routers, public ::testing::WithParamInterface<RingCase>
{
};

// The capsule keeps its place while the count is 0 and shows from the first find.
TEST_P(ScanningRing, MatchesTheSection)
{
    ToolScanningView view(GetParam().section, [] {});
    view.resize(880, 600);
    const QRectF capsuleAtZero = view.layoutFor(view.size()).capsule;
    EXPECT_EQ(view.capsuleOpacity(), 0.0);
    EXPECT_FALSE(capsuleAtZero.isEmpty());
    EXPECT_EQ(view.ring()->isSpinning(), GetParam().spins);
    EXPECT_EQ(view.showsRingSymbol(), GetParam().hasSymbol);
    view.setFoundCount(7);
    EXPECT_EQ(view.capsuleOpacity(), 1.0);
    EXPECT_EQ(view.capsuleText(), QString::fromUtf8(GetParam().capsule));
    EXPECT_EQ(view.layoutFor(view.size()).capsule.top(), capsuleAtZero.top());
    view.setFoundCount(0);
    EXPECT_EQ(view.capsuleOpacity(), 0.0);
}

INSTANTIATE_TEST_SUITE_P(Table, ScanningRing,
    ::testing::Values(
        RingCase { "LargeFiles", ToolSection::LargeFiles, false, false, "Found 7 so far" },
        RingCase { "NodeModules", ToolSection::NodeModules, true, true, "Found 7 so far" },
        RingCase {
            "Projects", ToolSection::ProjectScanner, true, true, "Found 7 garbage folders" }));

TEST_F(Routers, LargeFileWelcomeNamesTheCurrentSetting)
{
    PreviewLargeFilesSource source;
    source.currentMinSize = 1024;
    LargeFilesFlowView view(&source, nullptr, TestHome);
    EXPECT_TRUE(qobject_cast<WelcomeView *>(view.currentScreen()));
    EXPECT_EQ(view.welcomeSubtitle(),
        QStringLiteral("Find files larger than 1024 MB taking up disk space. Configure the minimum "
                       "size in Settings."));
    // Read afresh: coming back from the settings shows the new value.
    source.currentMinSize = 10;
    EXPECT_TRUE(view.welcomeSubtitle().startsWith(QStringLiteral("Find files larger than 10 MB ")));
    PreviewNodeModulesSource folders;
    NodeModulesFlowView other(&folders, nullptr, TestHome);
    EXPECT_EQ(other.welcomeSubtitle(),
        QStringLiteral("Find and delete node_modules directories across all your projects to free "
                       "disk space."));
}

} // namespace
