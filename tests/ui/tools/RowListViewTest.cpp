#include "ToolFixtures.h"

#include "ui/common/Motion.h"
#include "ui/common/RowListView.h"
#include "ui/tools/ItemListModels.h"
#include "ui/tools/ItemRowDelegate.h"

#include <QAbstractListModel>
#include <QImage>
#include <QLabel>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <set>

namespace {

class CountModel : public QAbstractListModel
{
public:
    explicit CountModel(int rows)
        : m_rows(rows)
    {
    }
    int rowCount(const QModelIndex &parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : m_rows;
    }
    QVariant data(const QModelIndex &, int) const override { return {}; }

private:
    int m_rows;
};

// Rows of 40 points with 10 between them; remembers which rows it painted.
class CountingDelegate : public RowDelegate
{
public:
    int rowHeight(int) const override { return 40; }
    int gapAfter(int) const override { return 10; }
    void paintRow(QPainter &, const Context &context) const override
    {
        painted.insert(context.row);
    }
    Part hitTest(const QRect &rect, int, const QPoint &pos) const override
    {
        return rect.contains(pos) ? Part::Row : Part::None;
    }
    mutable std::set<int> painted;
};

class RowListViewTest : public ::testing::Test
{
protected:
    void SetUp() override { Motion::setEnabled(false); }
};

// A paint draws the rows in view and a few around them, wherever the list stands and however
// long it is: the cost of scrolling does not grow with the rows.
TEST_F(RowListViewTest, PaintsOnlyTheRowsInView)
{
    for (const int rows : { 100, 100'000 }) {
        CountModel model(rows);
        CountingDelegate delegate;
        RowListView view;
        view.resize(600, 400);
        view.setDelegate(&delegate);
        view.setModel(&model);
        view.show();
        QImage image(view.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
        for (const int y : { 0, view.contentHeight() / 2, view.contentHeight() }) {
            delegate.painted.clear();
            view.scrollToContentY(y);
            view.viewport()->render(&image);
            ASSERT_FALSE(delegate.painted.empty());
            EXPECT_LE(delegate.painted.size(), 400u / 50 + 4) << rows << " rows at " << y;
            const int top = view.rowAt(QPoint(10, 30));
            if (top >= 0) {
                EXPECT_TRUE(delegate.painted.count(top));
            }
        }
    }
}

TEST_F(RowListViewTest, HeaderScrollsAwayWithTheRows)
{
    CountModel model(50);
    CountingDelegate delegate;
    RowListView view;
    view.resize(600, 400);
    auto *header = new QLabel(QStringLiteral("header"));
    header->setFixedHeight(100);
    view.setHeader(header);
    view.setHeaderGap(12);
    view.setDelegate(&delegate);
    view.setModel(&model);
    view.show();
    // Padding 24, header 100, gap 12: the first row starts at 136.
    EXPECT_EQ(view.rowRect(0).top(), 136);
    EXPECT_EQ(header->geometry().top(), 24);
    EXPECT_EQ(view.contentHeight(), 136 + 50 * 40 + 49 * 10 + 24);
    view.scrollToContentY(100);
    EXPECT_EQ(header->geometry().top(), -76);
    EXPECT_EQ(view.rowRect(0).top(), 36);
    // A point in the gap between rows lands on no row.
    EXPECT_EQ(view.rowAt(QPoint(50, 36 + 45)), -1);
    EXPECT_EQ(view.rowAt(QPoint(50, 36 + 55)), 1);
}

// A click on a row reports the part under the pointer; a press on one row released on another
// is no click.
TEST_F(RowListViewTest, ReportsTheClickedPart)
{
    NodeModulesListModel model(TestHome);
    model.setItems({ nodeModules("/home/dev/a", 5 * MiB), nodeModules("/home/dev/b", 6 * MiB) });
    ItemRowDelegate delegate(&model, ItemRowDelegate::nodeModulesLook());
    RowListView view;
    view.resize(600, 400);
    view.setDelegate(&delegate);
    view.setModel(&model);
    view.show();
    QSignalSpy clicks(&view, &RowListView::partClicked);
    const ItemRowDelegate::Geometry g = ItemRowDelegate::geometry(view.rowRect(0));

    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, g.checkbox.center().toPoint());
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {},
        QPoint(qRound(g.stack.center().x()), qRound(g.stack.center().y())));
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, g.reveal.center().toPoint());
    // The padded margin around the row stack takes no click.
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {},
        QPoint(qRound(g.card.left() + 4), qRound(g.card.center().y())));
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {},
        QPoint(qRound(g.card.center().x()), qRound(g.card.top() + 3)));
    ASSERT_EQ(clicks.size(), 3);
    EXPECT_EQ(clicks.at(0).at(1).value<RowDelegate::Part>(), RowDelegate::Part::Row);
    EXPECT_EQ(clicks.at(1).at(1).value<RowDelegate::Part>(), RowDelegate::Part::Row);
    EXPECT_EQ(clicks.at(2).at(1).value<RowDelegate::Part>(), RowDelegate::Part::Reveal);

    const QPoint first = g.stack.center().toPoint();
    const QPoint second = ItemRowDelegate::geometry(view.rowRect(1)).stack.center().toPoint();
    QTest::mousePress(view.viewport(), Qt::LeftButton, {}, first);
    QTest::mouseRelease(view.viewport(), Qt::LeftButton, {}, second);
    EXPECT_EQ(clicks.size(), 3);
}

TEST_F(RowListViewTest, HoverFollowsThePointerAndLeavesWithIt)
{
    NodeModulesListModel model(TestHome);
    model.setItems({ nodeModules("/home/dev/a", 5 * MiB), nodeModules("/home/dev/b", 6 * MiB) });
    ItemRowDelegate delegate(&model, ItemRowDelegate::nodeModulesLook());
    RowListView view;
    view.resize(600, 400);
    view.setDelegate(&delegate);
    view.setModel(&model);
    view.show();
    QTest::mouseMove(view.viewport(), view.rowRect(1).center());
    EXPECT_EQ(view.hoveredRow(), 1);
    EXPECT_EQ(view.rowHover(1), 1.0);
    EXPECT_EQ(view.rowHover(0), 0.0);
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(view.viewport(), &leave);
    EXPECT_EQ(view.hoveredRow(), -1);
    EXPECT_EQ(view.rowHover(1), 0.0);
}

} // namespace
