#include "WindowHelpers.h"

#include "app/Sidebar.h"
#include "app/SidebarBinding.h"
#include "platform/ByteCountFormatter.h"
#include "ui/caches/CachesFlowView.h"
#include "ui/common/ProgressRing.h"
#include "ui/tools/ToolFlowViews.h"

#include <QDir>

#include <gtest/gtest.h>

namespace {

TEST(SidebarBinding, ARowClickSelectsItsSectionAndTheDetailFollows)
{
    AppFixture fixture;
    MainWindow *window = windowPastOnboarding(fixture);
    MainLayout *layout = mainLayoutOf(window);
    ASSERT_NE(layout, nullptr);
    ScannerViewModel &viewModel = window->mainView()->viewModel();
    EXPECT_TRUE(layout->sidebar()->row(SidebarSection::caches)->isSelected());
    EXPECT_NE(qobject_cast<CachesFlowView *>(layout->detail()), nullptr);

    QSignalSpy selection(&viewModel, &ScannerViewModelState::selectedSectionChanged);
    layout->sidebar()->row(SidebarSection::largeFiles)->click();
    settle();
    EXPECT_EQ(viewModel.selectedSection(), SidebarSection::largeFiles);
    EXPECT_TRUE(layout->sidebar()->row(SidebarSection::largeFiles)->isSelected());
    EXPECT_FALSE(layout->sidebar()->row(SidebarSection::caches)->isSelected());
    EXPECT_NE(qobject_cast<LargeFilesFlowView *>(layout->detail()), nullptr);
    EXPECT_EQ(selection.count(), 1);

    QWidget *detail = layout->detail();
    layout->sidebar()->row(SidebarSection::largeFiles)->click();
    settle();
    EXPECT_EQ(selection.count(), 1) << "the selected row changes nothing";
    EXPECT_EQ(layout->detail(), detail);

    viewModel.setSelectedSection(std::nullopt);
    settle();
    EXPECT_EQ(layout->detail()->objectName(), QStringLiteral("detailPlaceholder"));
    for (SidebarSection section : SidebarSections::allCases())
        EXPECT_FALSE(layout->sidebar()->row(section)->isSelected());
}

TEST(SidebarBinding, AScanShowsTheSpinnerThenWhatItFound)
{
    TempTree tree;
    makeProjects(tree);
    AppFixture fixture;
    MainWindow *window = windowPastOnboarding(fixture);
    grantFolders(fixture, window, { tree.root() });
    settle();
    SidebarRow *row = mainLayoutOf(window)->sidebar()->row(SidebarSection::nodeModules);
    EXPECT_EQ(row->badge().kind, SidebarBadge::Kind::None) << "never scanned";

    ScannerViewModel &viewModel = window->mainView()->viewModel();
    // The folders are under 1 MB: shown, and so counted, with the switch off.
    viewModel.setNmHideSmall(false);
    QSignalSpy changed(&viewModel, &ScannerViewModelState::nmStateChanged);
    viewModel.startNodeModulesScan();
    // The start sets the state at once; the badges follow in the next event-loop turn, which
    // may also deliver the end of so small a scan, so the binding is asked directly here.
    ASSERT_TRUE(viewModel.nmState().isScanning());
    mainLayoutOf(window)->sidebarBinding()->refresh();
    EXPECT_EQ(row->badge().kind, SidebarBadge::Kind::Spinner);
    EXPECT_NE(row->findChild<ProgressRing *>(), nullptr);
    while (viewModel.nmState().isScanning())
        ASSERT_TRUE(changed.wait(10'000));
    settle();

    ASSERT_EQ(viewModel.nodeModulesItems().size(), 2);
    std::int64_t total = 0;
    for (const auto &item : viewModel.nodeModulesItems())
        total += item->size();
    ASSERT_GT(total, 0);
    EXPECT_EQ(row->badge(), (SidebarBadge { SidebarBadge::Kind::Size, formatByteCount(total) }));
    EXPECT_EQ(row->findChild<ProgressRing *>(), nullptr);
    // The badge shows what was found, selected or not.
    EXPECT_TRUE(viewModel.selectedNodeModulesItems().isEmpty());

    // A size that changes later reaches the badge too.
    viewModel.nodeModulesItems().front()->setSize(
        viewModel.nodeModulesItems().front()->size() + 1'000'000'000);
    settle();
    EXPECT_EQ(row->badge().text, formatByteCount(total + 1'000'000'000));
}

// On the completion screen the cleaned folder is still listed; the badge already shows what is
// left.
TEST(SidebarBinding, ACleaningThatEndsLeavesTheBadgeWithWhatIsLeft)
{
    TempTree tree;
    makeProjects(tree);
    AppFixture fixture;
    MainWindow *window = windowPastOnboarding(fixture);
    grantFolders(fixture, window, { tree.root() });
    ScannerViewModel &viewModel = window->mainView()->viewModel();
    viewModel.setNmHideSmall(false);
    ASSERT_TRUE(scanNodeModules(viewModel));
    ASSERT_EQ(viewModel.nodeModulesItems().size(), 2);
    std::int64_t left = 0;
    for (const auto &item : viewModel.nodeModulesItems()) {
        item->setSelected(item->projectName() == "web");
        left += item->isSelected() ? 0 : item->size();
    }
    ASSERT_GT(left, 0);

    QSignalSpy changed(&viewModel, &ScannerViewModelState::nmStateChanged);
    viewModel.cleanSelectedNodeModules();
    while (!viewModel.nmState().isComplete())
        ASSERT_TRUE(changed.wait(10'000));
    settle();
    ASSERT_EQ(viewModel.nodeModulesItems().size(), 2);
    EXPECT_EQ(mainLayoutOf(window)->sidebar()->row(SidebarSection::nodeModules)->badge(),
        (SidebarBadge { SidebarBadge::Kind::Size, formatByteCount(left) }));
}

TEST(SidebarBinding, CountsGrantedFoldersIncludingUnreachableOnes)
{
    TempTree tree;
    tree.dir("one");
    tree.dir("two");
    tree.dir("three");
    AppFixture fixture;
    MainWindow *window = windowPastOnboarding(fixture);
    SidebarRow *row = mainLayoutOf(window)->sidebar()->row(SidebarSection::folderAccess);
    EXPECT_EQ(row->badge().kind, SidebarBadge::Kind::None);

    grantFolders(fixture, window, { tree.path("one"), tree.path("two"), tree.path("three") });
    settle();
    EXPECT_EQ(row->badge(), (SidebarBadge { SidebarBadge::Kind::Size, QStringLiteral("3") }));

    ASSERT_TRUE(QDir(QString::fromStdString(tree.path("two"))).removeRecursively());
    window->mainView()->folderAccessManager().restoreGrantedFolders();
    settle();
    int unreachable = 0;
    for (const GrantedFolder &folder : window->mainView()->folderAccessManager().grantedFolders())
        unreachable += folder.isReachable ? 0 : 1;
    EXPECT_EQ(unreachable, 1);
    EXPECT_EQ(row->badge().text, QStringLiteral("3"));
    EXPECT_EQ(mainLayoutOf(window)->sidebar()->row(SidebarSection::settings)->badge().kind,
        SidebarBadge::Kind::None);
}

} // namespace
