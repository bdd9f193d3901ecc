#include "AnalysisTestSupport.h"

#include "engines/CleanerService.h"
#include "ui/analysis/DiskAnalyzerView.h"
#include "ui/analysis/DiskCategoryCard.h"
#include "ui/analysis/DiskDashboardView.h"
#include "ui/analysis/DuplicateGroupListView.h"
#include "ui/analysis/DuplicatesFlowView.h"
#include "ui/analysis/DuplicatesView.h"
#include "ui/common/ActionButtons.h"
#include "ui/common/Motion.h"
#include "ui/common/WelcomeView.h"
#include "viewmodel/RealEngineHome.h"

#include <QTest>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

bool exists(const std::string &path)
{
    struct stat info
    {
    };
    return ::lstat(path.c_str(), &info) == 0;
}

// The two routers as the window builds them, over a view model on the real engines and a real
// thread pool, on a temporary home that is granted.
class ScreensOnRealEngines : public ::testing::Test, protected RealEngineHome
{
protected:
    ScreensOnRealEngines() { Motion::setEnabled(false); }

    RecordingReveal reveal;
};

TEST_F(ScreensOnRealEngines, DuplicatesScreenNeverLetsTheLastCopyGo)
{
    const off_t size = 1536 * 1024; // above the smallest size the scan compares
    for (const char *name : { "home/a/one.bin", "home/b/one.bin", "home/c/one.bin" })
        tree.fileOfSize(name, size, 'a');
    ScannerViewModel &vm = viewModel();
    DuplicatesFlowView router(&vm, &reveal);
    router.resize(880, 600);
    router.show();

    qobject_cast<WelcomeView *>(router.currentScreen())->scanButton()->click();
    waitFor([&] { return vm.dupState().isResults(); });
    QApplication::processEvents(); // the old screen goes
    auto *results = qobject_cast<DuplicatesView *>(router.currentScreen());
    ASSERT_NE(results, nullptr);
    ASSERT_EQ(results->content(), DuplicatesView::Content::List);
    DuplicateGroupListView *list = results->list();
    // A click on every copy's row, the kept one last: the last copy left is never selected.
    for (int row : { 2, 3, 1 }) {
        const DuplicateSegmentGeometry g
            = list->groupDelegate()->segmentGeometry(row, list->rowRect(row));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, g.path.center().toPoint());
    }
    ASSERT_EQ(vm.selectedDuplicateItems().size(), 2);
    EXPECT_FALSE(vm.duplicateGroups()[0]->items()[0]->isSelected());
    results->deleteButton()->click();
    EXPECT_TRUE(vm.showDuplicatesCleanConfirmation());

    vm.cleanSelectedDuplicates(); // what the confirmation's "Delete" does
    waitFor([&] { return vm.dupState().isComplete(); });
    EXPECT_TRUE(exists(tree.path("home/a/one.bin")));
    EXPECT_FALSE(exists(tree.path("home/b/one.bin")));
    EXPECT_FALSE(exists(tree.path("home/c/one.bin")));
}

// Files lying directly in the granted folder or in its top-level folders are where a walk starts;
// their group's title is still the file's name, never a path cut short at the right.
TEST_F(ScreensOnRealEngines, DuplicateGroupTitleIsTheFileNameWhereverTheCopiesLie)
{
    const off_t size = 1536 * 1024;
    for (const char *name : { "home/quarterly-report.pdf", "home/Documents/quarterly-report.pdf" })
        tree.fileOfSize(name, size, 'q');
    ScannerViewModel &vm = viewModel();
    DuplicatesFlowView router(&vm, &reveal);
    router.resize(560, 500); // the section beside the sidebar in the smallest window
    router.show();

    qobject_cast<WelcomeView *>(router.currentScreen())->scanButton()->click();
    waitFor([&] { return vm.dupState().isResults(); });
    QApplication::processEvents();
    auto *results = qobject_cast<DuplicatesView *>(router.currentScreen());
    ASSERT_NE(results, nullptr);
    ASSERT_EQ(results->content(), DuplicatesView::Content::List);
    DuplicateGroupListView *list = results->list();
    const DuplicateSegmentGeometry header
        = list->groupDelegate()->segmentGeometry(0, list->rowRect(0));
    EXPECT_EQ(list->groupDelegate()->headerTitle(0, header), "quarterly-report.pdf");
}

TEST_F(ScreensOnRealEngines, DiskAnalyzerShowsTheResultAndSharesTheHover)
{
    tree.fileOfSize("home/Documents/report.pdf", 256 * 1024);
    ScannerViewModel &vm = viewModel();
    DiskAnalyzerView router(&vm, &reveal);
    router.resize(880, 600);
    router.show();

    qobject_cast<WelcomeView *>(router.currentScreen())->scanButton()->click();
    waitFor([&] { return router.screen() == DiskAnalyzerView::Screen::Dashboard; });
    auto *dashboard = qobject_cast<DiskDashboardView *>(router.currentScreen());
    ASSERT_NE(dashboard, nullptr);
    ASSERT_FALSE(dashboard->cards().isEmpty());
    sendEnter(*dashboard->cards()[0]);
    EXPECT_EQ(
        vm.diskHoveredCategory(), QString::fromStdString(dashboard->cards()[0]->category().name));
}

} // namespace
