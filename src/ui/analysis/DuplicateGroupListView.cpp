#include "ui/analysis/DuplicateGroupListView.h"

#include "platform/FileManagerReveal.h"

#include <QMouseEvent>
#include <QScrollBar>

DuplicateGroupListView::DuplicateGroupListView(
    FileManagerReveal *reveal, std::string home, std::function<QDateTime()> now, QWidget *parent)
    : RowListView(parent)
    , m_model(new DuplicateGroupListModel(this))
    , m_delegate(m_model, std::move(home), std::move(now))
    , m_reveal(reveal)
{
    setObjectName(QStringLiteral("duplicateGroupList"));
    // The cards bring their own insets; the scroll bar keeps its room whether or not it is needed,
    // so the cards never change width as a card folds.
    setPadding(0);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Pointer only, as the screen's buttons: the list takes no keyboard focus.
    setFocusPolicy(Qt::NoFocus);
    // A wheel step scrolls by a card's header.
    verticalScrollBar()->setSingleStep(DuplicateGroupDelegate::headerHeight());
    setModel(m_model);
    setDelegate(&m_delegate);
    connect(this, &RowListView::partClicked, this, &DuplicateGroupListView::onPartClicked);
}

DuplicateGroupListView::~DuplicateGroupListView()
{
    // The delegate member goes before the base list, which must not paint or hover with it then.
    setDelegate(nullptr);
}

void DuplicateGroupListView::setGroups(const DuplicateGroups &groups)
{
    m_model->setGroups(groups);
}

void DuplicateGroupListView::onPartClicked(int row, RowDelegate::Part part)
{
    switch (part) {
    case RowDelegate::Part::None:
        return;
    case RowDelegate::Part::Expand: {
        const int group = m_model->segment(row).group;
        m_model->setExpanded(group, !m_model->isExpanded(group));
        return;
    }
    case RowDelegate::Part::Row:
        toggleSelection(*m_model->groupAt(row), *m_model->itemAt(row));
        return;
    case RowDelegate::Part::Reveal:
        if (m_reveal)
            m_reveal->selectItem(m_model->itemAt(row)->path());
        return;
    }
}

void DuplicateGroupListView::mouseMoveEvent(QMouseEvent *event)
{
    // Only a copy's padded row lights up: not a header, a divider or the card's margins.
    const QPoint point = event->position().toPoint();
    const int row = rowAt(point);
    hoverRow(row >= 0 && m_delegate.hovers(rowRect(row), row, point) ? row : -1);
    event->accept();
}
