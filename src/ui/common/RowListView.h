#pragma once

#include <QAbstractScrollArea>
#include <QDateTime>
#include <QHash>
#include <QPointer>

#include <optional>
#include <utility>
#include <vector>

class QAbstractItemModel;

// What a RowListView needs from the painter of its rows: each row's height and the gap after it,
// the painting of one row, and where a point in a row lands. Rows may belong to a group (a project
// card made of segment rows); the group's frame is painted once, behind its rows. Row heights do
// not depend on the width, so the view measures them once per model change. GUI thread only.
class RowDelegate
{
public:
    enum class Part { None, Row, Reveal, Expand };

    struct Context
    {
        QRect rect; // the row's rectangle in viewport coordinates
        int row = 0;
        qreal hover = 0; // 0 at rest, 1 under the pointer; animated in between
        QDateTime now; // one clock reading per paint, for relative dates
    };

    virtual ~RowDelegate() = default;

    virtual int rowHeight(int row) const = 0;
    virtual int gapAfter(int row) const = 0;
    virtual void paintRow(QPainter &painter, const Context &context) const = 0;
    virtual Part hitTest(const QRect &rowRect, int row, const QPoint &pos) const = 0;
    // The first and last rows of the group `row` belongs to; none for a plain list.
    virtual std::optional<std::pair<int, int>> groupRows(int row) const;
    // Paints the frame of the group whose rows span `groupRect`, under its rows.
    virtual void paintGroup(
        QPainter &painter, const QRect &groupRect, int firstRow, qreal hover) const;
};

// A vertical list that scrolls a header widget and then rows painted by a RowDelegate from a list
// model. Only the rows in view are painted or hit-tested: each row's top is kept in one table
// built when the model changes, and the rows in view are found by binary search, so a paint
// costs the same for a hundred rows as for a hundred thousand. The header (any widget) scrolls
// away with the rows. A click on a row reports the part of the row it landed on through
// partClicked; hovering animates the row's (and its group's) hover value. GUI thread only.
class RowListView : public QAbstractScrollArea
{
    Q_OBJECT
public:
    explicit RowListView(QWidget *parent = nullptr);

    // Neither is owned; both must outlive the view or be replaced first.
    void setModel(QAbstractItemModel *model);
    void setDelegate(const RowDelegate *delegate);
    // The widget above the rows; owned by the view. It spans the viewport's width and insets its
    // own content by the padding, so what it draws may reach into the padding (shadows).
    void setHeader(QWidget *header);
    QWidget *header() const { return m_header; }
    // Space around the content, and between the header and the first row.
    void setPadding(int padding);
    void setHeaderGap(int gap);

    int rowCount() const { return static_cast<int>(m_tops.size()); }
    // The row under a viewport point, or -1.
    int rowAt(const QPoint &viewportPos) const;
    // The part of a row a click at a viewport point would land on, and (if asked) that row, or -1.
    RowDelegate::Part partAt(const QPoint &viewportPos, int *row = nullptr) const;
    // The row's rectangle in viewport coordinates.
    QRect rowRect(int row) const;
    int contentHeight() const { return m_contentHeight; }
    // Scrolls so the content's top `y` is at the viewport's top (clamped).
    void scrollToContentY(int y);
    int hoveredRow() const { return m_hoveredRow; }
    // Hovers `row` (-1: none) as if the pointer rested on it; for the gallery and tests.
    void hoverRow(int row) { setHovered(row); }
    qreal rowHover(int row) const { return m_rowHover.value(row, 0); }

    // Re-measures rows and header; called on every model change.
    void relayout();

signals:
    void partClicked(int row, RowDelegate::Part part);
    // The rows a paint drew changed (first and last, inclusive).
    void visibleRowsChanged(int first, int last);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    bool viewportEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    int rowsTop() const;
    QRect clampedFrame(const QRect &frame) const;
    void placeHeader();
    void updateScrollBar();
    void setHovered(int row);
    // Fades the hover of `current` (a row, or a group's first row) out and that of `next` in.
    void moveHover(QHash<int, qreal> &values, int &current, int next);
    void animateHover(QHash<int, qreal> &values, int key, qreal to);
    void repaintRowOrGroup(int row);

    QPointer<QAbstractItemModel> m_model; // not owned
    const RowDelegate *m_delegate = nullptr; // not owned
    QWidget *m_header = nullptr; // owned through the Qt parent (the viewport)
    int m_padding = 24;
    int m_headerGap = 12;
    int m_headerHeight = 0;
    std::vector<int> m_tops; // each row's top, from the first row's top
    std::vector<int> m_heights;
    int m_rowsHeight = 0;
    int m_contentHeight = 0;
    int m_hoveredRow = -1;
    int m_hoveredGroup = -1; // first row of the hovered group
    QHash<int, qreal> m_rowHover;
    QHash<int, qreal> m_groupHover;
    int m_paintedFirst = -1;
    int m_paintedLast = -1;
    int m_pressedRow = -1;
    RowDelegate::Part m_pressedPart = RowDelegate::Part::None;
};
