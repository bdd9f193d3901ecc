#include "WindowHelpers.h"

#include "app/FullDiskAccessView.h"
#include "ui/common/ActionButtons.h"

#include <gtest/gtest.h>

namespace {

TEST(MainViewGate, AFirstLaunchShowsTheCanvasThenOnboardingThenAfterSkipTheMainLayout)
{
    AppFixture fixture;
    MainView view(*fixture.services);
    EXPECT_EQ(view.currentPage(), GatePage::Background) << "nothing checked before it shows";
    EXPECT_EQ(view.viewModel().diskAccessManager(), nullptr);

    view.resize(880, 600);
    view.show();
    EXPECT_TRUE(view.accessChecked());
    EXPECT_EQ(view.viewModel().diskAccessManager(), &view.diskAccessManager());
    EXPECT_EQ(view.currentPage(), GatePage::Onboarding);
    EXPECT_EQ(view.minimumSize(), QSize(800, 540)) << "onboarding keeps the window's smallest size";

    auto *onboarding = qobject_cast<FullDiskAccessView *>(view.currentPageWidget());
    ASSERT_NE(onboarding, nullptr);
    onboarding->skipButton()->click();
    settle();
    EXPECT_EQ(view.currentPage(), GatePage::MainLayout);
    EXPECT_NE(qobject_cast<MainLayout *>(view.currentPageWidget()), nullptr);
    EXPECT_EQ(view.minimumSize(), QSize(800, 540)) << "the window cannot shrink past the layout";
    EXPECT_EQ(view.viewModel().selectedSection(), SidebarSection::caches);
}

TEST(MainViewGate, ASavedRootGrantGoesStraightToTheMainLayoutAndARevokeBringsOnboardingBack)
{
    TempTree tree;
    AppFixture fixture;
    {
        MainView granting(*fixture.services);
        fixture.picker->answers.push_back(std::vector<std::string> { tree.root() });
        ASSERT_TRUE(granting.diskAccessManager().requestAccess());
    }
    fixture.reset();
    fixture.app->launch();
    MainView *view = fixture.app->windows().front()->mainView();
    EXPECT_EQ(view->currentPage(), GatePage::MainLayout);

    view->diskAccessManager().revokeAccess();
    settle();
    EXPECT_EQ(view->currentPage(), GatePage::Onboarding);
}

TEST(MainViewGate, GrantedFoldersWithoutTheRootGrantStillShowOnboarding)
{
    TempTree tree;
    tree.dir("projects");
    AppFixture fixture;
    MainWindow *window = windowPastOnboarding(fixture);
    grantFolders(fixture, window, { tree.path("projects") });
    fixture.reset();
    fixture.app->launch();
    MainView *view = fixture.app->windows().front()->mainView();
    EXPECT_EQ(view->folderAccessManager().grantedFolders().size(), 1u);
    EXPECT_EQ(view->currentPage(), GatePage::Onboarding);
}

TEST(MainViewGate, ASkippedWindowStaysInTheMainLayoutWhenTheGrantEnds)
{
    TempTree tree;
    AppFixture fixture;
    MainWindow *window = windowPastOnboarding(fixture);
    MainView *view = window->mainView();
    fixture.picker->answers.push_back(std::vector<std::string> { tree.root() });
    ASSERT_TRUE(view->diskAccessManager().requestAccess());
    view->diskAccessManager().revokeAccess();
    settle();
    EXPECT_EQ(view->currentPage(), GatePage::MainLayout);
}

TEST(MainViewGate, GrantingFromOnboardingLeavesForTheMainLayout)
{
    TempTree tree;
    AppFixture fixture;
    fixture.app->launch();
    MainView *view = fixture.app->windows().front()->mainView();
    auto *onboarding = qobject_cast<FullDiskAccessView *>(view->currentPageWidget());
    ASSERT_NE(onboarding, nullptr);

    onboarding->grantButton()->click(); // the dialog is cancelled: nothing changes
    settle();
    EXPECT_EQ(view->currentPage(), GatePage::Onboarding);

    onboarding = qobject_cast<FullDiskAccessView *>(view->currentPageWidget());
    ASSERT_NE(onboarding, nullptr);
    fixture.picker->answers.push_back(std::vector<std::string> { tree.root() });
    onboarding->grantButton()->click();
    settle();
    EXPECT_TRUE(view->diskAccessManager().hasAccess());
    EXPECT_EQ(view->currentPage(), GatePage::MainLayout);
    EXPECT_EQ(fixture.picker->requests.back().startFolder, std::optional<std::string>("/"));
}

TEST(MainViewGate, EachWindowHasItsOwnViewModelAndSelection)
{
    AppFixture fixture;
    MainWindow *first = windowPastOnboarding(fixture);
    first->mainView()->viewModel().setSelectedSection(SidebarSection::largeFiles);
    MainWindow *second = fixture.app->openWindow();
    EXPECT_NE(&first->mainView()->viewModel(), &second->mainView()->viewModel());
    EXPECT_EQ(second->mainView()->viewModel().selectedSection(), SidebarSection::caches);
    EXPECT_EQ(
        &first->mainView()->folderAccessManager(), &second->mainView()->folderAccessManager());
}

} // namespace
