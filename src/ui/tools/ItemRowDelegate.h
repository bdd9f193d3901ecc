#pragma once

#include "ui/common/RowListView.h"

#include <QColor>
#include <QList>
#include <QRectF>

class ItemRowModel;

// Paints the rows of the large-file and node_modules lists, twins that differ only in their
// colours and the line a mark follows: a card with a checkbox, the gradient symbol, title and
// location, size and relative date, and a reveal button that shows while the row is hovered. Every
// row has the same height (titles and locations stay on one line, shortened in the middle), so the
// list never measures text. GUI thread only.
class ItemRowDelegate final : public RowDelegate
{
public:
    struct Look
    {
        QList<QColor> colors; // the symbol's gradient
        QColor hoverBorder; // the border colour while hovered, before its 0.2 opacity
        // The line a row's mark follows: a file's name, the one thing that tells it from its
        // other names, keeps its room, and its location gives way instead.
        bool markAfterLocation = false;
    };

    // Where each part of a row lies, from the row's rectangle; painting and clicks share it.
    struct Geometry
    {
        QRectF card; // the padded row with its background
        QRectF stack; // the click area: the row without its padding
        QRectF checkbox;
        QRectF icon;
        qreal textLeft;
        QRectF reveal;
    };

    // `model` is not owned and outlives the delegate.
    ItemRowDelegate(const ItemRowModel *model, Look look);

    static Look largeFileLook();
    static Look nodeModulesLook();
    static Geometry geometry(const QRectF &rowRect);
    static int height();

    int rowHeight(int row) const override;
    int gapAfter(int row) const override;
    void paintRow(QPainter &painter, const Context &context) const override;
    Part hitTest(const QRect &rowRect, int row, const QPoint &pos) const override;

private:
    const ItemRowModel *m_model; // not owned
    Look m_look;
};
