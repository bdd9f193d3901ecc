#include "ui/common/DarkBottomBar.h"

#include "ui/common/ActionButtons.h"
#include "ui/common/Palette.h"

#include <QEvent>
#include <QPainter>

namespace {

constexpr int Spacing = 12;
constexpr int PadX = 20;
constexpr int PadY = 14;
// The least a summary may shrink to when even a row of its own is too narrow: room for a short
// amount.
constexpr int MinimumSummaryWidth = 90;

bool isCapsule(const QWidget *widget)
{
    return qobject_cast<const CapsuleButton *>(widget) != nullptr;
}

// The size an item takes in the row: a capsule button by its capsule, anything else by its hint.
QSize visualSize(const QWidget *widget)
{
    if (const auto *button = qobject_cast<const CapsuleButton *>(widget))
        return button->capsuleSize();
    return widget->sizeHint();
}

} // namespace

DarkBottomBar::DarkBottomBar(QWidget *parent)
    : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void DarkBottomBar::addWidget(QWidget *widget)
{
    widget->setParent(this);
    m_items.append({ widget });
    widget->show();
    updateGeometry();
    layOut();
}

void DarkBottomBar::addStretch()
{
    m_items.append({ nullptr });
    layOut();
}

void DarkBottomBar::itemsChanged()
{
    updateGeometry();
    layOut();
}

bool DarkBottomBar::isShown(const QWidget *widget, Part part) const
{
    if (!widget || widget->isHidden())
        return false;
    return part == Part::All || (part == Part::Buttons) == isCapsule(widget);
}

int DarkBottomBar::rowWidth(Part part) const
{
    int width = 0;
    int count = 0;
    for (const Item &item : m_items) {
        if (!isShown(item.widget, part))
            continue;
        width += visualSize(item.widget).width();
        ++count;
    }
    return width + std::max(0, count - 1) * Spacing;
}

int DarkBottomBar::rowHeight(Part part) const
{
    int height = 0;
    for (const Item &item : m_items) {
        if (isShown(item.widget, part))
            height = std::max(height, visualSize(item.widget).height());
    }
    return height;
}

QSize DarkBottomBar::sizeHint() const
{
    const int height = m_stacked ? rowHeight(Part::Summaries) + Spacing + rowHeight(Part::Buttons)
                                 : rowHeight(Part::All);
    return QSize(2 * PadX + rowWidth(Part::All), height + 2 * PadY);
}

QSize DarkBottomBar::minimumSizeHint() const
{
    // The buttons whole in their row, and each summary at its least in its own.
    int summaries = 0;
    int count = 0;
    for (const Item &item : m_items) {
        if (!isShown(item.widget, Part::Summaries))
            continue;
        summaries += std::min(MinimumSummaryWidth, visualSize(item.widget).width());
        ++count;
    }
    summaries += std::max(0, count - 1) * Spacing;
    return QSize(2 * PadX + std::max(rowWidth(Part::Buttons), summaries), sizeHint().height());
}

bool DarkBottomBar::event(QEvent *event)
{
    // An item's hint changed: the bar's own height may follow.
    if (event->type() == QEvent::LayoutRequest)
        itemsChanged();
    return QWidget::event(event);
}

void DarkBottomBar::resizeEvent(QResizeEvent *event)
{
    layOut();
    QWidget::resizeEvent(event);
}

void DarkBottomBar::layOut()
{
    // Until its owner gives the bar its width, it asks for one row.
    const bool stacked = testAttribute(Qt::WA_Resized) && rowWidth(Part::Summaries) > 0
        && rowWidth(Part::Buttons) > 0 && width() < 2 * PadX + rowWidth(Part::All);
    if (stacked != m_stacked) {
        m_stacked = stacked;
        // The bar's height changes with its rows.
        updateGeometry();
    }
    if (!stacked) {
        placeRow(Part::All, height() / 2);
        return;
    }
    placeRow(Part::Summaries, PadY + rowHeight(Part::Summaries) / 2);
    placeRow(Part::Buttons, height() - PadY - rowHeight(Part::Buttons) / 2);
}

void DarkBottomBar::placeRow(Part part, int centreY)
{
    int buttons = 0;
    int summaries = 0;
    int summaryCount = 0;
    int stretches = 0;
    int count = 0;
    for (const Item &item : m_items) {
        if (!item.widget) {
            stretches += part == Part::Summaries ? 0 : 1;
        } else if (isShown(item.widget, part)) {
            if (isCapsule(item.widget)) {
                buttons += visualSize(item.widget).width();
            } else {
                summaries += visualSize(item.widget).width();
                ++summaryCount;
            }
            ++count;
        }
    }
    // The buttons keep their width; the summaries share what is left, none beyond its hint. A
    // stretch is the room left over between its neighbours, beyond their one gap.
    const int gaps = std::max(0, count - 1) * Spacing;
    const int forSummaries = std::max(0, width() - 2 * PadX - buttons - gaps);
    const int squeeze = std::max(0, summaries - forSummaries);
    const int spare = std::max(0, forSummaries - summaries);
    const int stretchWidth = stretches > 0 ? spare / stretches : 0;
    int x = PadX;
    for (const Item &item : m_items) {
        if (!item.widget) {
            x += stretchWidth; // 0 in the summaries' row, which counts no stretch
            continue;
        }
        if (!isShown(item.widget, part))
            continue;
        QSize size = visualSize(item.widget);
        if (squeeze > 0 && !isCapsule(item.widget))
            size.setWidth(std::max(0, size.width() - squeeze / std::max(1, summaryCount)));
        const QPoint topLeft(x, centreY - size.height() / 2);
        if (auto *button = qobject_cast<CapsuleButton *>(item.widget))
            button->placeCapsule(topLeft);
        else
            item.widget->setGeometry(QRect(topLeft, size));
        x += size.width() + Spacing;
    }
}

void DarkBottomBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Palette::barBackground());
    painter.fillRect(QRect(0, 0, width(), 1), whiteAt(0.06));
}
