#pragma once

#include "ui/analysis/DuplicateGroupListModel.h"
#include "ui/common/RowListView.h"

#include <QDateTime>
#include <QRectF>

#include <functional>
#include <string>

// Where the parts of one card segment lie. Painting and hit-testing both use segmentGeometry(),
// so a click always lands on what was drawn.
struct DuplicateSegmentGeometry
{
    QRectF card; // the whole card's outline as far as this segment needs it (for clipping)
    QRectF part; // the slice of the card this segment paints
    // header rows
    QRectF header; // the padded header, the click target that folds the card
    QRectF icon;
    QRectF chevron;
    QRectF wasted;
    // file rows
    QRectF row; // the padded row (hover fill); its content rectangle takes the selection click
    QRectF content;
    QRectF checkbox;
    QRectF badge; // empty unless the kept copy
    QRectF path;
    QRectF date; // empty without a date
    QRectF reveal;
    qreal dividerY = -1; // the hairline above the first copy, or -1
};

// Paints the duplicates list: per group a card with a header (icon, name, "n copies · size each",
// the wasted bytes and the fold chevron) and, while expanded, a row per copy (checkbox, "KEEP" on
// the kept copy, the path with "~" for the home folder, its age and a reveal button shown while
// the row is hovered). Each list row is one segment of a card and paints its own slice of it, the
// gap below the card included. A click on the header expands or folds the card (Part::Expand), a
// click on a copy's content toggles it (Part::Row). GUI thread only.
class DuplicateGroupDelegate final : public RowDelegate
{
public:
    static constexpr qreal SideInset = 24;
    static constexpr qreal CardGap = 12;
    static constexpr qreal BottomInset = 24;

    // `model` is not owned and outlives the delegate; `now` gives the clock for the ages.
    DuplicateGroupDelegate(
        const DuplicateGroupListModel *model, std::string home, std::function<QDateTime()> now);

    DuplicateSegmentGeometry segmentGeometry(int row, const QRect &rect) const;
    // An expanded card's header row, the height of the first row of most lists.
    static int headerHeight();

    // Whether the pointer at `pos` hovers row `row`: only a copy's padded row does.
    bool hovers(const QRect &rowRect, int row, const QPoint &pos) const;

    // The title of the group at header row `row` as painted in `geometry`: the kept copy's file
    // name, shortened in its middle when it does not fit, so its start and its extension stay.
    QString headerTitle(int row, const DuplicateSegmentGeometry &geometry) const;
    QString shownPath(const DuplicateFileItem &item) const;
    QString ageText(const DuplicateFileItem &item) const;

    int rowHeight(int row) const override;
    int gapAfter(int row) const override;
    void paintRow(QPainter &painter, const Context &context) const override;
    Part hitTest(const QRect &rowRect, int row, const QPoint &pos) const override;

private:
    void paintCard(QPainter &painter, const DuplicateSegmentGeometry &geometry) const;
    void paintHeader(QPainter &painter, int row, const DuplicateSegmentGeometry &geometry) const;
    void paintFile(
        QPainter &painter, int row, const DuplicateSegmentGeometry &geometry, qreal hover) const;

    const DuplicateGroupListModel *m_model; // not owned; the view's model
    std::string m_home;
    std::function<QDateTime()> m_now;
};
