#include "ui/analysis/DuplicateGroupListView.h"

#include "platform/FileManagerReveal.h"
#include "ui/common/Motion.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QToolTip>

DuplicateGroupListView::DuplicateGroupListView(
    FileManagerReveal *reveal, std::string home, std::function<QDateTime()> now, QWidget *parent)
    : QListView(parent)
    , m_model(new DuplicateGroupListModel(this))
    , m_delegate(new DuplicateGroupDelegate(m_model, std::move(home), std::move(now), this))
    , m_reveal(reveal)
{
    setObjectName(QStringLiteral("duplicateGroupList"));
    setModel(m_model);
    setItemDelegate(m_delegate);
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setFocusPolicy(Qt::NoFocus);
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setMouseTracking(true);
    setAttribute(Qt::WA_TranslucentBackground);
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
    setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
    // A card folding changes the rows' heights: lay them out anew.
    connect(m_model, &QAbstractItemModel::rowsInserted, this, &QListView::doItemsLayout);
    connect(m_model, &QAbstractItemModel::rowsRemoved, this, &QListView::doItemsLayout);
}

void DuplicateGroupListView::setGroups(const DuplicateGroups &groups)
{
    setHoveredRow(-1);
    m_model->setGroups(groups);
}

DuplicateGroupListView::ClickTarget DuplicateGroupListView::targetAt(
    const QPoint &point, int *row) const
{
    const QModelIndex index = indexAt(point);
    if (!index.isValid())
        return ClickTarget::Nothing;
    if (row)
        *row = index.row();
    const DuplicateSegmentGeometry g = m_delegate->segmentGeometry(index.row(), visualRect(index));
    const QPointF at(point);
    if (m_model->segment(index.row()).kind == DuplicateGroupListModel::Kind::Header)
        return g.header.contains(at) ? ClickTarget::Header : ClickTarget::Nothing;
    if (g.reveal.contains(at))
        return ClickTarget::Reveal;
    if (g.content.contains(at))
        return ClickTarget::Row;
    return ClickTarget::Nothing;
}

void DuplicateGroupListView::clickAt(const QPoint &point)
{
    int row = -1;
    switch (targetAt(point, &row)) {
    case ClickTarget::Nothing:
        return;
    case ClickTarget::Header: {
        const int group = m_model->segment(row).group;
        m_model->setExpanded(group, !m_model->isExpanded(group));
        return;
    }
    case ClickTarget::Row:
        toggleSelection(*m_model->groupAt(row), *m_model->itemAt(row));
        return;
    case ClickTarget::Reveal:
        if (m_reveal)
            m_reveal->selectItem(m_model->itemAt(row)->path());
        return;
    }
}

void DuplicateGroupListView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QListView::mousePressEvent(event);
        return;
    }
    m_pressedTarget = targetAt(event->position().toPoint(), &m_pressedRow);
    event->accept();
}

void DuplicateGroupListView::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QListView::mouseReleaseEvent(event);
        return;
    }
    int row = -1;
    const QPoint point = event->position().toPoint();
    // A click is a press and a release on the same target of the same row.
    if (m_pressedTarget != ClickTarget::Nothing && targetAt(point, &row) == m_pressedTarget
        && row == m_pressedRow)
        clickAt(point);
    m_pressedTarget = ClickTarget::Nothing;
    m_pressedRow = -1;
    event->accept();
}

void DuplicateGroupListView::mouseDoubleClickEvent(QMouseEvent *event)
{
    // The second click of a double click is one more click: it toggles again.
    mousePressEvent(event);
}

void DuplicateGroupListView::mouseMoveEvent(QMouseEvent *event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    int hovered = -1;
    if (index.isValid()
        && m_model->segment(index.row()).kind == DuplicateGroupListModel::Kind::File) {
        const DuplicateSegmentGeometry g
            = m_delegate->segmentGeometry(index.row(), visualRect(index));
        if (g.row.contains(event->position()))
            hovered = index.row();
    }
    setHoveredRow(hovered);
    event->accept();
}

void DuplicateGroupListView::leaveEvent(QEvent *event)
{
    setHoveredRow(-1);
    QListView::leaveEvent(event);
}

void DuplicateGroupListView::setHoveredRow(int row)
{
    const int old = m_delegate->hoveredRow();
    if (row == old)
        return;
    if (old >= 0 && old < m_model->rowCount())
        viewport()->update(visualRect(m_model->index(old)));
    Motion::stop(this, QStringLiteral("hover"));
    m_delegate->setHover(row, 0);
    if (row < 0)
        return;
    Motion::animate(
        this, QStringLiteral("hover"), Motion::easeInOut(0.15), 0, 1, [this, row](double v) {
            m_delegate->setHover(row, v);
            if (row < m_model->rowCount())
                viewport()->update(visualRect(m_model->index(row)));
        });
}

bool DuplicateGroupListView::viewportEvent(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        if (targetAt(help->pos()) == ClickTarget::Reveal)
            QToolTip::showText(
                help->globalPos(), QStringLiteral("Show in file manager"), viewport());
        else
            QToolTip::hideText();
        return true;
    }
    return QListView::viewportEvent(event);
}
