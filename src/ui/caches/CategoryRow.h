#pragma once

#include "model/CleanupCategory.h"

#include <QWidget>

#include <memory>
#include <string>

class CleanupItemRow;
class RowCheckBox;
class QVBoxLayout;

// The expandable card of one cache category in the results: a chevron that expands or collapses
// the item list, the category's icon, a checkbox and the name with its "SAFE" badge (only while
// every row is a cache), the item count and the total size. A click anywhere in the selection
// area (checkbox, name, count, total) selects the whole category, or clears it when every item is
// already selected; only the chevron expands. While expanded it lists one CleanupItemRow per
// item. Follows the category's items, sizes and selection through its signals; writes only the
// items' isSelected. GUI thread only.
class CategoryRow : public QWidget
{
    Q_OBJECT
public:
    // `home` is the folder the item rows show as "~".
    CategoryRow(std::shared_ptr<CleanupCategory> category, const std::string &home,
        QWidget *parent = nullptr);

    const std::shared_ptr<CleanupCategory> &category() const { return m_category; }
    bool isExpanded() const { return m_isExpanded; }
    void setExpanded(bool expanded);
    bool isHovered() const { return m_isHovered; }
    RowCheckBox *checkBox() const { return m_checkBox; }
    QList<CleanupItemRow *> itemRows() const;
    // False when a row of it removes more than a cache: the card then shows no "SAFE" badge.
    bool holdsOnlyCaches() const;

    struct HeaderGeometry
    {
        QRectF chevron; // the chevron button's hit area
        QRectF icon;
        QRectF selection; // takes the clicks that select the category
        QRectF checkBox;
        QRectF nameColumn;
        qreal nameBaseline;
        qreal countBaseline;
        QRectF badge;
        QRectF total;
    };
    // Where the header's parts lie in a card of `width` (the widget's width).
    HeaderGeometry headerLayout(int width) const;
    QRectF cardRect() const;

    // Room around the card for its shadow; the item list sits inside the card.
    static QMargins visualMargins();

protected:
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    enum class Target { None, Chevron, Selection };
    Target targetAt(const QPointF &pos) const;
    void setHovered(bool hovered);
    void refreshHeader();
    void rebuildItems();
    void toggleExpanded();
    int headerHeight() const;

    std::shared_ptr<CleanupCategory> m_category;
    std::string m_home;
    RowCheckBox *m_checkBox; // owned by this widget
    QVBoxLayout *m_layout; // owned by this widget
    QWidget *m_list = nullptr; // owned by this widget; exists only while expanded
    bool m_isExpanded = true;
    bool m_isHovered = false;
    qreal m_hover = 0;
    qreal m_chevronAngle = 90;
    Target m_pressed = Target::None;
};
