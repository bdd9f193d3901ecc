#include "ui/common/RowListView.h"

#include "ui/common/Motion.h"

#include <QAbstractItemModel>
#include <QEvent>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QToolTip>

#include <algorithm>

namespace {

constexpr double RowHoverSeconds = 0.15;
constexpr double GroupHoverSeconds = 0.2;

// How far beyond the view a clamped frame reaches, and the step its clamped height snaps to.
constexpr int FrameSlack = 64;
constexpr int FrameStep = 128;

int roundUp(int value, int step)
{
    return (value + step - 1) / step * step;
}

} // namespace

std::optional<std::pair<int, int>> RowDelegate::groupRows(int) const
{
    return std::nullopt;
}

void RowDelegate::paintGroup(QPainter &, const QRect &, int, qreal) const { }

RowListView::RowListView(QWidget *parent)
    : QAbstractScrollArea(parent)
{
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    viewport()->setMouseTracking(true);
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
    verticalScrollBar()->setSingleStep(24);
}

void RowListView::setModel(QAbstractItemModel *model)
{
    if (m_model)
        disconnect(m_model, nullptr, this, nullptr);
    m_model = model;
    if (model) {
        const auto changed = [this] { relayout(); };
        connect(model, &QAbstractItemModel::modelReset, this, changed);
        connect(model, &QAbstractItemModel::layoutChanged, this, changed);
        connect(model, &QAbstractItemModel::rowsInserted, this, changed);
        connect(model, &QAbstractItemModel::rowsRemoved, this, changed);
        connect(model, &QAbstractItemModel::dataChanged, viewport(), qOverload<>(&QWidget::update));
    }
    relayout();
}

void RowListView::setDelegate(const RowDelegate *delegate)
{
    m_delegate = delegate;
    relayout();
}

void RowListView::setHeader(QWidget *header)
{
    delete m_header;
    m_header = header;
    if (header) {
        header->setParent(viewport());
        header->installEventFilter(this);
        header->show();
    }
    relayout();
}

void RowListView::setPadding(int padding)
{
    m_padding = padding;
    relayout();
}

void RowListView::setHeaderGap(int gap)
{
    m_headerGap = gap;
    relayout();
}

int RowListView::rowsTop() const
{
    return m_padding + m_headerHeight + (m_header && !m_tops.empty() ? m_headerGap : 0);
}

void RowListView::relayout()
{
    const int rows = (m_model && m_delegate) ? m_model->rowCount() : 0;
    m_tops.assign(static_cast<std::size_t>(rows), 0);
    m_heights.assign(static_cast<std::size_t>(rows), 0);
    int y = 0;
    for (int row = 0; row < rows; ++row) {
        m_tops[static_cast<std::size_t>(row)] = y;
        const int height = m_delegate->rowHeight(row);
        m_heights[static_cast<std::size_t>(row)] = height;
        y += height + (row + 1 < rows ? m_delegate->gapAfter(row) : 0);
    }
    m_rowsHeight = y;
    m_paintedFirst = -1;
    m_paintedLast = -1;
    // Hover values belong to row numbers, which a model change reassigns.
    for (auto it = m_rowHover.cbegin(); it != m_rowHover.cend(); ++it)
        Motion::stop(this, QStringLiteral("row:%1").arg(it.key()));
    for (auto it = m_groupHover.cbegin(); it != m_groupHover.cend(); ++it)
        Motion::stop(this, QStringLiteral("group:%1").arg(it.key()));
    m_rowHover.clear();
    m_groupHover.clear();
    m_hoveredRow = -1;
    m_hoveredGroup = -1;
    placeHeader();
    updateScrollBar();
    viewport()->update();
}

void RowListView::placeHeader()
{
    const int width = viewport()->width();
    m_headerHeight = 0;
    if (m_header) {
        m_headerHeight = m_header->hasHeightForWidth() ? m_header->heightForWidth(width)
                                                       : m_header->sizeHint().height();
        m_header->setGeometry(0, m_padding - verticalScrollBar()->value(), width, m_headerHeight);
    }
    m_contentHeight = rowsTop() + m_rowsHeight + m_padding;
}

void RowListView::updateScrollBar()
{
    QScrollBar *bar = verticalScrollBar();
    bar->setPageStep(viewport()->height());
    bar->setRange(0, std::max(0, m_contentHeight - viewport()->height()));
    if (m_header)
        m_header->move(0, m_padding - bar->value());
}

void RowListView::scrollToContentY(int y)
{
    verticalScrollBar()->setValue(y);
}

int RowListView::rowAt(const QPoint &viewportPos) const
{
    const int y = viewportPos.y() + verticalScrollBar()->value() - rowsTop();
    if (y < 0 || m_tops.empty())
        return -1;
    const auto next = std::upper_bound(m_tops.begin(), m_tops.end(), y);
    const int row = static_cast<int>(next - m_tops.begin()) - 1;
    if (row < 0
        || y >= m_tops[static_cast<std::size_t>(row)] + m_heights[static_cast<std::size_t>(row)])
        return -1; // in the gap after the row
    return row;
}

QRect RowListView::rowRect(int row) const
{
    if (row < 0 || row >= rowCount())
        return QRect();
    const int top
        = rowsTop() + m_tops[static_cast<std::size_t>(row)] - verticalScrollBar()->value();
    return QRect(m_padding, top, std::max(0, viewport()->width() - 2 * m_padding),
        m_heights[static_cast<std::size_t>(row)]);
}

void RowListView::paintEvent(QPaintEvent *)
{
    if (!m_delegate || m_tops.empty())
        return;
    QPainter painter(viewport());
    painter.setRenderHint(QPainter::Antialiasing);
    const int offset = verticalScrollBar()->value();
    const int top = offset - rowsTop();
    const int bottom = top + viewport()->height();
    // Rows that reach into view, with a row's worth of slack for shadows above the edge.
    auto first = std::upper_bound(m_tops.begin(), m_tops.end(), top);
    int firstRow = std::max(0, static_cast<int>(first - m_tops.begin()) - 2);
    int lastRow = firstRow;
    while (lastRow + 1 < rowCount() && m_tops[static_cast<std::size_t>(lastRow + 1)] < bottom + 16)
        ++lastRow;

    // Group frames first, each once, clamped to the view so a card of ten thousand rows still
    // paints a shape of viewport size.
    int lastGroup = -1;
    for (int row = firstRow; row <= lastRow; ++row) {
        const auto group = m_delegate->groupRows(row);
        if (!group || group->first == lastGroup)
            continue;
        lastGroup = group->first;
        const QRect frame = clampedFrame(rowRect(group->first).united(rowRect(group->second)));
        m_delegate->paintGroup(painter, frame, group->first, m_groupHover.value(group->first, 0));
        row = std::max(row, std::min(group->second, lastRow));
    }

    if (firstRow != m_paintedFirst || lastRow != m_paintedLast) {
        m_paintedFirst = firstRow;
        m_paintedLast = lastRow;
        emit visibleRowsChanged(firstRow, lastRow);
    }

    RowDelegate::Context context;
    context.now = QDateTime::currentDateTime();
    for (int row = firstRow; row <= lastRow; ++row) {
        context.rect = rowRect(row);
        context.row = row;
        context.hover = m_rowHover.value(row, 0);
        m_delegate->paintRow(painter, context);
    }
}

QRect RowListView::clampedFrame(const QRect &frame) const
{
    // A card taller than the view is painted only around the view. Its clamped height snaps to
    // steps, so the cached shadow of one height serves many scroll positions.
    int top = frame.top();
    int bottom = frame.bottom();
    const int low = -FrameSlack;
    const int high = viewport()->height() + FrameSlack;
    if (top < low)
        top = std::max(frame.top(), bottom - roundUp(bottom - low, FrameStep));
    if (bottom > high)
        bottom = std::min(frame.bottom(), top + roundUp(high - top, FrameStep));
    return QRect(QPoint(frame.left(), top), QPoint(frame.right(), bottom));
}

void RowListView::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    placeHeader();
    updateScrollBar();
}

void RowListView::scrollContentsBy(int, int)
{
    if (m_header)
        m_header->move(0, m_padding - verticalScrollBar()->value());
    viewport()->update();
}

bool RowListView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_header && event->type() == QEvent::LayoutRequest) {
        placeHeader();
        updateScrollBar();
        viewport()->update();
    }
    return QAbstractScrollArea::eventFilter(watched, event);
}

RowDelegate::Part RowListView::partAt(const QPoint &viewportPos, int *row) const
{
    const int at = rowAt(viewportPos);
    if (row)
        *row = at;
    if (at < 0 || !m_delegate)
        return RowDelegate::Part::None;
    return m_delegate->hitTest(rowRect(at), at, viewportPos);
}

bool RowListView::viewportEvent(QEvent *event)
{
    switch (event->type()) {
    case QEvent::Leave:
        setHovered(-1);
        break;
    case QEvent::ToolTip: {
        auto *help = static_cast<QHelpEvent *>(event);
        int row = -1;
        if (partAt(help->pos(), &row) == RowDelegate::Part::Reveal) {
            QToolTip::showText(help->globalPos(), tr("Show in File Manager"), viewport());
        } else {
            QToolTip::hideText();
            event->ignore();
        }
        return true;
    }
    default:
        break;
    }
    return QAbstractScrollArea::viewportEvent(event);
}

void RowListView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mousePressEvent(event);
        return;
    }
    m_pressedPart = partAt(event->position().toPoint(), &m_pressedRow);
}

void RowListView::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mouseReleaseEvent(event);
        return;
    }
    int row = -1;
    const RowDelegate::Part part = partAt(event->position().toPoint(), &row);
    const bool isClick
        = part != RowDelegate::Part::None && part == m_pressedPart && row == m_pressedRow;
    m_pressedRow = -1;
    m_pressedPart = RowDelegate::Part::None;
    if (isClick)
        emit partClicked(row, part);
}

void RowListView::mouseMoveEvent(QMouseEvent *event)
{
    setHovered(rowAt(event->position().toPoint()));
    QAbstractScrollArea::mouseMoveEvent(event);
}

void RowListView::setHovered(int row)
{
    if (row == m_hoveredRow)
        return;
    moveHover(m_rowHover, m_hoveredRow, row);
    int group = -1;
    if (row >= 0 && m_delegate) {
        if (const auto rows = m_delegate->groupRows(row))
            group = rows->first;
    }
    moveHover(m_groupHover, m_hoveredGroup, group);
}

void RowListView::moveHover(QHash<int, qreal> &values, int &current, int next)
{
    if (next == current)
        return;
    if (current >= 0)
        animateHover(values, current, 0);
    current = next;
    if (next >= 0)
        animateHover(values, next, 1);
}

void RowListView::animateHover(QHash<int, qreal> &values, int key, qreal to)
{
    const qreal from = values.value(key, 0);
    const bool isGroup = &values == &m_groupHover;
    const Motion::Timing timing = Motion::easeInOut(isGroup ? GroupHoverSeconds : RowHoverSeconds);
    const QString name
        = (isGroup ? QStringLiteral("group:") : QStringLiteral("row:")) + QString::number(key);
    Motion::animate(this, name, timing, from, to, [this, &values, key](double value) {
        if (value <= 0)
            values.remove(key);
        else
            values.insert(key, value);
        repaintRowOrGroup(key);
    });
}

void RowListView::repaintRowOrGroup(int row)
{
    QRect area = rowRect(row);
    if (m_delegate) {
        if (const auto group = m_delegate->groupRows(row))
            area = area.united(rowRect(group->first)).united(rowRect(group->second));
    }
    // Room for the shadow and the border around the shape.
    viewport()->update(
        area.adjusted(-m_padding, -16, m_padding, 16).intersected(viewport()->rect()));
}
