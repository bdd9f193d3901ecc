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

#include <set>
#include <string>
#include <utility>
#include <vector>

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

// Copies with hard links, "Select All Extras" and a cleaning on the real engines: the copy kept is
// one whose file has other names, so the cleaning frees the others' space and leaves one copy of
// the content; where two copies still remain afterwards, the section does not say none are left.
struct HardLinkCase
{
    const char *name;
    std::vector<std::pair<const char *, const char *>> links; // existing, link
    std::vector<const char *> gone;
    std::vector<const char *> staying;
    bool freesTheCopies; // else nothing is freed: every name deleted keeps its data elsewhere
    DuplicatesView::Content afterwards;
};

void PrintTo(const HardLinkCase &c, std::ostream *out)
{
    *out << c.name;
}

class HardLinkedCopies : public ScreensOnRealEngines,
                         public ::testing::WithParamInterface<HardLinkCase>
{
};

TEST_P(HardLinkedCopies, CleaningTheExtrasLeavesOneCopyAndSaysSo)
{
    const off_t size = 1536 * 1024; // above the smallest size the scan compares
    std::set<std::string> files;
    for (const auto &[existing, link] : GetParam().links)
        files.insert(existing);
    for (const char *path : GetParam().gone)
        files.insert(path);
    for (const std::string &path : files)
        tree.fileOfSize(path, size, 'p');
    for (const auto &[existing, link] : GetParam().links)
        tree.hardLink(existing, link);
    std::int64_t copiesAllocated = 0;
    for (const char *path : GetParam().gone) {
        struct stat info
        {
        };
        ASSERT_EQ(::lstat(tree.path(path).c_str(), &info), 0);
        if (info.st_nlink == 1)
            copiesAllocated += static_cast<std::int64_t>(info.st_blocks) * 512;
    }
    ASSERT_EQ(copiesAllocated > 0, GetParam().freesTheCopies);
    ScannerViewModel &vm = viewModel();
    DuplicatesFlowView router(&vm, &reveal);
    router.resize(880, 600);
    router.show();

    qobject_cast<WelcomeView *>(router.currentScreen())->scanButton()->click();
    waitFor([&] { return vm.dupState().isResults(); });
    QApplication::processEvents();
    auto *results = qobject_cast<DuplicatesView *>(router.currentScreen());
    ASSERT_NE(results, nullptr);
    results->selectAllExtras();
    vm.cleanSelectedDuplicates(); // what the confirmation's "Delete" does
    waitFor([&] { return vm.dupState().isComplete(); });

    EXPECT_EQ(vm.dupState().freed(), GetParam().freesTheCopies ? copiesAllocated : 0);
    for (const char *path : GetParam().gone)
        EXPECT_FALSE(exists(tree.path(path))) << path;
    for (const char *path : GetParam().staying)
        EXPECT_TRUE(exists(tree.path(path))) << path;

    vm.dismissDuplicatesCompletion(); // "Back to Results"
    waitFor([&] { return vm.dupState().isResults(); });
    QApplication::processEvents();
    results = qobject_cast<DuplicatesView *>(router.currentScreen());
    ASSERT_NE(results, nullptr);
    EXPECT_EQ(results->content(), GetParam().afterwards);
}

INSTANTIATE_TEST_SUITE_P(Cases, HardLinkedCopies,
    ::testing::Values(
        // A file, its hard link and a copy: the group lists the link and the copy.
        HardLinkCase { "LinkAndCopy", { { "home/report.pdf", "home/old/report-hardlink.pdf" } },
            { "home/old/report-copy.pdf" }, { "home/report.pdf", "home/old/report-hardlink.pdf" },
            true, DuplicatesView::Content::NoDuplicates },
        // Two copies that each have a name outside the scan: deleting either frees nothing,
        // and two copies of the content remain.
        HardLinkCase { "BothWithNamesElsewhere",
            { { "home/a/disk.img", "elsewhere/disk-a.img" },
                { "home/b/disk.img", "elsewhere/disk-b.img" } },
            { "home/b/disk.img" },
            { "home/a/disk.img", "elsewhere/disk-a.img", "elsewhere/disk-b.img" }, false,
            DuplicatesView::Content::List }),
    [](const auto &info) { return std::string(info.param.name); });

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
