/*
 * Drives DuplicatesView as a user would. makeView builds the screen over shared group records,
 * lays it out and shows it. click then presses the centre of a segment that the list's delegate
 * computes for a row, so the tests hit the same rectangles the painting uses. The selection,
 * written straight into the records, is read back with selectionOf, and the bar texts are read
 * from the view. The counters in the fixture record what the screen asks of its actions.
 */
#include "AnalysisTestSupport.h"
#include "DuplicateTestSupport.h"

#include "ui/analysis/DuplicateGroupListView.h"
#include "ui/analysis/DuplicatesScanningView.h"
#include "ui/analysis/DuplicatesView.h"
#include "ui/common/ActionButtons.h"
#include "ui/common/Motion.h"
#include "ui/common/ProgressRing.h"

#include <QMouseEvent>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// This is one hour after the modification time duplicateGroup gives copy 0 (1'700'000'000), so
// that copy reads "1 hr. ago".
QDateTime fixedNow()
{
    return QDateTime::fromSecsSinceEpoch(1'700'000'000 + 3600);
}

class DuplicatesScreen : public ::testing::Test
{
protected:
    // Motion is switched off before each view is built; the opacity checks then read their end
    // values at once.
    void SetUp() override { Motion::setEnabled(false); }

    std::unique_ptr<DuplicatesView> makeView(const DuplicateGroups &groups)
    {
        // The two actions only count calls. "/home/dev" is the home that shownPath shortens to
        // "~".
        auto view = std::make_unique<DuplicatesView>(
            DuplicatesView::Actions { [this] { ++scans; }, [this] { ++deleteRequests; } }, &reveal,
            "/home/dev", &fixedNow);
        view->setGroups(groups);
        view->resize(880, 600);
        view->show();
        // Processing events lets the shown view lay out its list, so rowRect and segmentGeometry
        // are valid when a test reads them.
        QApplication::processEvents();
        return view;
    }

    // Clicks the middle of what `target` picks out of row `row`'s geometry.
    void click(DuplicatesView &view, int row, QRectF DuplicateSegmentGeometry::*target)
    {
        DuplicateGroupListView *list = view.list();
        // A row outside the viewport is scrolled to first; its rect, relative to the current
        // scroll, is added to the bar's value.
        if (!list->viewport()->rect().contains(list->rowRect(row)))
            list->scrollToContentY(list->verticalScrollBar()->value() + list->rowRect(row).top());
        // The geometry is computed after any scroll, so the click point matches where the row now
        // sits.
        const DuplicateSegmentGeometry g
            = list->groupDelegate()->segmentGeometry(row, list->rowRect(row));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, (g.*target).center().toPoint());
    }

    // Row of copy `item` of group `group` while every card is expanded.
    static int fileRow(DuplicatesView &view, int group, int item)
    {
        return view.list()->groupModel()->headerRow(group) + 1 + item;
    }

    // Records each path that the reveal action receives.
    RecordingReveal reveal;
    int scans = 0;
    int deleteRequests = 0;
};

TEST_F(DuplicatesScreen, ChoosesItsContent)
{
    // No groups gives NoDuplicates. Stopping early with no groups gives Stopped. Groups present
    // give List even when the scan stopped early.
    auto view = makeView({});
    EXPECT_EQ(view->content(), DuplicatesView::Content::NoDuplicates);
    view->setStoppedEarly(true);
    EXPECT_EQ(view->content(), DuplicatesView::Content::Stopped);
    view->setGroups({ duplicateGroup("a.bin", 2, 10) });
    EXPECT_EQ(view->content(), DuplicatesView::Content::List);
    EXPECT_DOUBLE_EQ(view->contentOpacity(), 1.0);
}

// Starting at "000", each click below toggles one copy unless the toggle would select the last
// unselected copy.
TEST_F(DuplicatesScreen, RowClicksSelectButNeverTheLastCopy)
{
    const auto group = duplicateGroup("a.bin", 3, 1'000'000);
    auto view = makeView({ group });
    ASSERT_EQ(view->content(), DuplicatesView::Content::List);

    // The checkbox takes no click of its own: a click on it toggles through the row, once.
    click(*view, fileRow(*view, 0, 1), &DuplicateSegmentGeometry::checkbox);
    EXPECT_EQ(selectionOf(*group), "010");
    click(*view, fileRow(*view, 0, 2), &DuplicateSegmentGeometry::path);
    EXPECT_EQ(selectionOf(*group), "011");
    // Every other copy is selected: the kept copy cannot be.
    click(*view, fileRow(*view, 0, 0), &DuplicateSegmentGeometry::path);
    EXPECT_EQ(selectionOf(*group), "011");
    // With one extra back, it can; then that extra is the last copy left and stays.
    click(*view, fileRow(*view, 0, 2), &DuplicateSegmentGeometry::path);
    click(*view, fileRow(*view, 0, 0), &DuplicateSegmentGeometry::path);
    EXPECT_EQ(selectionOf(*group), "110");
    // Copy 2 is now the only unselected copy, so a click anywhere on its row is refused. The
    // wasted line depends only on the copies: 3 of 1 MB give 2 MB.
    click(*view, fileRow(*view, 0, 2), &DuplicateSegmentGeometry::content);
    EXPECT_EQ(selectionOf(*group), "110");
    EXPECT_EQ(view->wastedLine(), QStringLiteral("Wasted: 2 MB"));
}

TEST_F(DuplicatesScreen, RevealTakesItsOwnClick)
{
    const auto group = duplicateGroup("a.bin", 2, 10);
    auto view = makeView({ group });
    // The reveal segment sends the copy's full path to the reveal action and does not toggle the
    // row, so the selection stays "00".
    click(*view, fileRow(*view, 0, 1), &DuplicateSegmentGeometry::reveal);
    EXPECT_EQ(reveal.selected, std::vector<std::string> { "/home/dev/copy1/a.bin" });
    EXPECT_EQ(selectionOf(*group), "00");
}

TEST_F(DuplicatesScreen, HeaderFoldsTheCardAndKeepsTheSelection)
{
    const auto first = duplicateGroup("a.bin", 2, 10, { 1 });
    const auto second = duplicateGroup("b.bin", 3, 10);
    auto view = makeView({ first, second });
    DuplicateGroupListModel *model = view->list()->groupModel();
    // Rows are one header per group plus the copies of each expanded group: 2 + 1 + 3 + 1 = 7
    // before folding, and 5 after folding the first card.
    EXPECT_EQ(model->rowCount(), 2 + 1 + 3 + 1);
    click(*view, 0, &DuplicateSegmentGeometry::header);
    EXPECT_FALSE(model->isExpanded(0));
    EXPECT_EQ(model->rowCount(), 1 + 1 + 3);
    // Folding hides rows but keeps the folded group's selected copy counted.
    EXPECT_EQ(view->selectedLine(), QStringLiteral("Selected: 10 bytes"));
    click(*view, 0, &DuplicateSegmentGeometry::header);
    EXPECT_TRUE(model->isExpanded(0));
    EXPECT_EQ(selectionOf(*first), "01");
}

TEST_F(DuplicatesScreen, FoldingMovesTheCardsBelowUp)
{
    const auto first = duplicateGroup("a.bin", 3, 10);
    const auto second = duplicateGroup("b.bin", 2, 10);
    auto view = makeView({ first, second });
    DuplicateGroupListView *list = view->list();
    // The second header's rect is taken before folding, so the test can check that it moved up.
    const QRect secondHeader = list->rowRect(list->groupModel()->headerRow(1));
    click(*view, 0, &DuplicateSegmentGeometry::header);
    // The second card now starts right under the folded header, and takes its clicks there.
    ASSERT_EQ(list->groupModel()->headerRow(1), 1);
    EXPECT_EQ(list->rowRect(1).top(), list->rowRect(0).bottom() + 1);
    EXPECT_LT(list->rowRect(1).top(), secondHeader.top());
    // Row 3 is the second group's copy 1: the first header at row 0, the second header at row 1,
    // then its copies at rows 2 and 3.
    click(*view, 2 + 1, &DuplicateSegmentGeometry::path);
    EXPECT_EQ(selectionOf(*second), "01");
    EXPECT_EQ(selectionOf(*first), "000");
}

TEST_F(DuplicatesScreen, OnlyACopysRowLightsUnderThePointer)
{
    auto view = makeView({ duplicateGroup("a.bin", 2, 10) });
    DuplicateGroupListView *list = view->list();
    const int copy = fileRow(*view, 0, 1);
    const DuplicateSegmentGeometry g
        = list->groupDelegate()->segmentGeometry(copy, list->rowRect(copy));
    const DuplicateSegmentGeometry header
        = list->groupDelegate()->segmentGeometry(0, list->rowRect(0));
    // Sends a button-less move to the viewport and returns the row the list then reports, -1
    // meaning none.
    const auto hoveredAt = [list](const QPointF &at) {
        QMouseEvent move(QEvent::MouseMove, at, list->viewport()->mapToGlobal(at), Qt::NoButton,
            Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(list->viewport(), &move);
        return list->hoveredRow();
    };
    EXPECT_EQ(hoveredAt(g.row.center()), copy);
    EXPECT_EQ(hoveredAt(header.header.center()), -1);
    EXPECT_EQ(hoveredAt(g.path.center()), copy);
    // Beside the card, on the copy's row of the list.
    EXPECT_EQ(hoveredAt(QPointF(g.part.left() / 2, g.row.center().y())), -1);
}

TEST_F(DuplicatesScreen, SelectionButtonsAndBottomBarFollowTheSelection)
{
    // Copy 0 of the first group starts selected, so 1 MB shows as selected before any press.
    const auto first = duplicateGroup("a.bin", 2, 1'000'000, { 0 });
    const auto second = duplicateGroup("b.bin", 3, 1'000'000);
    auto view = makeView({ first, second });
    EXPECT_EQ(view->headerLine(), QStringLiteral("2 duplicate groups found"));
    EXPECT_EQ(view->selectionCountLine(), QStringLiteral("5 files in 2 groups"));
    EXPECT_EQ(view->selectedLine(), QStringLiteral("Selected: 1 MB"));
    EXPECT_TRUE(view->deleteButton()->isEnabled());

    view->findChild<SecondaryActionButton *>(QStringLiteral("deselectAllButton"))->click();
    EXPECT_EQ(view->selectedLine(), QString());
    EXPECT_FALSE(view->deleteButton()->isEnabled());
    // With nothing selected, the delete button is disabled and drawn at half opacity, and
    // deleteSelected does not reach the action.
    EXPECT_DOUBLE_EQ(view->deleteButton()->opacity(), 0.5);
    view->deleteSelected();
    EXPECT_EQ(deleteRequests, 0);

    // The walk writes three copies and is reported once, at its end.
    QSignalSpy reports(view->list()->groupModel(), &DuplicateGroupListModel::selectionChanged);
    view->findChild<SecondaryActionButton *>(QStringLiteral("selectAllExtrasButton"))->click();
    EXPECT_EQ(reports.count(), 1);
    EXPECT_EQ(selectionOf(*first), "01");
    EXPECT_EQ(selectionOf(*second), "011");
    // The walk selects 1 extra in the first group and 2 in the second, giving 3 MB selected.
    // Wasted is also 3 MB, since it counts every extra whatever the selection.
    EXPECT_EQ(view->selectedLine(), QStringLiteral("Selected: 3 MB"));
    EXPECT_EQ(view->wastedLine(), QStringLiteral("Wasted: 3 MB"));
    EXPECT_TRUE(view->deleteButton()->isEnabled());
    EXPECT_DOUBLE_EQ(view->deleteButton()->opacity(), 1.0);
    view->deleteButton()->click();
    EXPECT_EQ(deleteRequests, 1);

    // A selection made elsewhere (the view model's records) shows at once.
    second->items()[1]->setSelected(false);
    // No call on the view is made, so the bar updates from the item's own change.
    EXPECT_EQ(view->selectedLine(), QStringLiteral("Selected: 2 MB"));
    view->findChild<SecondaryActionButton *>(QStringLiteral("scanAgainButton"))->click();
    EXPECT_EQ(scans, 1);
}

TEST_F(DuplicatesScreen, FollowsCopiesRemovedFromAGroup)
{
    const auto group = duplicateGroup("a.bin", 3, 1'000'000, { 1, 2 });
    auto view = makeView({ group });
    EXPECT_EQ(view->selectedLine(), QStringLiteral("Selected: 2 MB"));
    // A cleaning's dismissal drops the deleted copies from the record.
    group->setItems({ group->items()[0], group->items()[2] });
    EXPECT_EQ(view->list()->groupModel()->rowCount(), 3);
    EXPECT_EQ(view->selectedLine(), QStringLiteral("Selected: 1 MB"));
    EXPECT_EQ(view->selectionCountLine(), QStringLiteral("2 files in 1 group"));
    // Row 2 is now the former copy 2. Unselecting it leaves "00", which is allowed.
    click(*view, fileRow(*view, 0, 1), &DuplicateSegmentGeometry::path);
    EXPECT_EQ(selectionOf(*group), "00");
}

TEST_F(DuplicatesScreen, ShowsHomeAndAgesOnRows)
{
    // This folder only starts with the home's text. The expectations below show its path left
    // whole, while the path under "/home/dev" becomes "~".
    const auto group = duplicateGroup("a.bin", 2, 10, {}, "/home/devx/copy");
    auto view = makeView({ group, duplicateGroup("b.bin", 2, 10) });
    const DuplicateGroupDelegate *delegate = view->list()->groupDelegate();
    EXPECT_EQ(delegate->shownPath(*group->items()[0]), QStringLiteral("/home/devx/copy0/a.bin"));
    const auto homeGroup = view->list()->groupModel()->groups()[1];
    EXPECT_EQ(delegate->shownPath(*homeGroup->items()[0]), QStringLiteral("~/copy0/b.bin"));
    EXPECT_EQ(delegate->ageText(*group->items()[0]), QStringLiteral("1 hr. ago"));
    const auto noDate = makeRecord<DuplicateFileItem>(
        "c", "/c", 1, std::nullopt, FileIdentity {}, FileFootprint { 4096, 1 });
    // A copy with no modification time gets an empty age.
    EXPECT_EQ(delegate->ageText(*noDate), QString());
}

TEST_F(DuplicatesScreen, EmptyStatesStartAScan)
{
    auto view = makeView({});
    view->findChild<SecondaryActionButton *>(QStringLiteral("scanAgainButton"))->click();
    EXPECT_EQ(scans, 1);
    view->setStoppedEarly(true);
    // Both the empty screen's and the stopped screen's buttons reach the same scan action.
    view->findChild<PrimaryActionButton *>(QStringLiteral("scanStoppedButton"))->click();
    EXPECT_EQ(scans, 2);
}

TEST_F(DuplicatesScreen, ScanningRingSpinsUntilTheFractionIsKnown)
{
    int stops = 0;
    DuplicatesScanningView view([&] { ++stops; });
    view.resize(880, 600);
    view.show();
    // Before any progress arrives the ring spins, and the phase line holds a single space at zero
    // opacity.
    EXPECT_TRUE(view.ring()->isSpinning());
    EXPECT_EQ(view.phaseText(), QStringLiteral(" "));
    EXPECT_DOUBLE_EQ(view.phaseOpacity(), 0);
    EXPECT_DOUBLE_EQ(view.capsuleOpacity(), 0);
    const auto before = view.layoutFor(view.size());

    // Any progress, even 0, makes the ring stop spinning and show the fraction.
    view.setProgress(0);
    EXPECT_FALSE(view.ring()->isSpinning());
    view.setPhase(QStringLiteral("Hashing candidates"));
    view.setFilesScanned(1204);
    EXPECT_DOUBLE_EQ(view.phaseOpacity(), 1);
    EXPECT_DOUBLE_EQ(view.capsuleOpacity(), 1);
    EXPECT_EQ(view.capsuleText(), QStringLiteral("1204 files processed"));
    // The phase line keeps its height whether or not it shows.
    EXPECT_DOUBLE_EQ(view.layoutFor(view.size()).phaseBaseline, before.phaseBaseline);
    view.setPhase(QString());
    // Clearing the phase restores the single-space placeholder and hides the line again.
    EXPECT_EQ(view.phaseText(), QStringLiteral(" "));
    EXPECT_DOUBLE_EQ(view.phaseOpacity(), 0);

    view.stopButton()->click();
    EXPECT_EQ(stops, 1);
}

} // namespace
