#pragma once

#include "ui/analysis/DuplicateGroupListModel.h"

#include <QAbstractItemDelegate>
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
// the row is hovered). Cards are drawn slice by slice, one slice per segment. The view tells it
// which row is hovered. GUI thread only.
class DuplicateGroupDelegate : public QAbstractItemDelegate
{
    Q_OBJECT
public:
    static constexpr qreal SideInset = 24;
    static constexpr qreal CardGap = 12;
    static constexpr qreal BottomInset = 24;

    // `model` is not owned and outlives the delegate; `now` gives the clock for the ages.
    DuplicateGroupDelegate(const DuplicateGroupListModel *model, std::string home,
        std::function<QDateTime()> now, QObject *parent = nullptr);

    DuplicateSegmentGeometry segmentGeometry(int row, const QRect &rect) const;
    int segmentHeight(int row) const;

    void setHover(int row, qreal progress);
    int hoveredRow() const { return m_hoveredRow; }

    QString shownPath(const DuplicateFileItem &item) const;
    QString ageText(const DuplicateFileItem &item) const;

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
        const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    void paintCard(QPainter &painter, const DuplicateSegmentGeometry &geometry) const;
    void paintHeader(QPainter &painter, int row, const DuplicateSegmentGeometry &geometry) const;
    void paintFile(QPainter &painter, int row, const DuplicateSegmentGeometry &geometry) const;

    const DuplicateGroupListModel *m_model; // not owned; the view's model
    std::string m_home;
    std::function<QDateTime()> m_now;
    int m_hoveredRow = -1;
    qreal m_hoverProgress = 0;
};
