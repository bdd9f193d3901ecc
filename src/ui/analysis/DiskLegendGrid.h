#pragma once

#include "analysis/DiskSpaceService.h"
#include "ui/analysis/DiskLegend.h"

#include <QWidget>

class CategoryHighlight;

// The legend under the ring chart: legendItems in two equal columns, row after row, or in one
// when half the width would cut a label (every label stands whole). Pointing at
// a category row sets the shared highlight (Other and Free Space never react); the highlighted
// row turns white and semibold on a faint fill. Painting and hit-testing share rowRect(). GUI
// thread only.
class DiskLegendGrid : public QWidget
{
    Q_OBJECT
public:
    // `highlight` is not owned and outlives the grid.
    DiskLegendGrid(
        const DiskSpaceInfo &info, CategoryHighlight *highlight, QWidget *parent = nullptr);

    void setInfo(const DiskSpaceInfo &info);
    std::vector<LegendItem> items() const;
    // The rectangle of row `index` (0-based, filled left column first) at the grid's width.
    QRectF rowRect(int index) const;
    static qreal rowHeight();
    // Two columns when every label fits whole in half of `width`, else one.
    int columnsForWidth(int width) const;
    // Row `index`'s label as drawn at the grid's width.
    QString shownLabel(int index) const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    void setPointerRow(const std::optional<QString> &hoverId);

    DiskSpaceInfo m_info;
    CategoryHighlight *m_highlight; // not owned; the screen's shared highlight
    std::optional<QString> m_pointerRow;
};
