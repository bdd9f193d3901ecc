#include "ui/common/DarkBottomBar.h"

#include "ui/common/ActionButtons.h"
#include "ui/common/Palette.h"

#include <QEvent>
#include <QPainter>

namespace {

constexpr int Spacing = 12;
constexpr int PadX = 20;
constexpr int PadY = 14;
// The least a summary may shrink to when the window is narrow: room for a short amount.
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

QSize DarkBottomBar::sizeHint() const
{
    int width = 2 * PadX;
    int height = 0;
    int count = 0;
    for (const Item &item : m_items) {
        if (!item.widget || item.widget->isHidden())
            continue;
        const QSize size = visualSize(item.widget);
        width += size.width();
        height = std::max(height, size.height());
        ++count;
    }
    width += std::max(0, count - 1) * Spacing;
    return QSize(width, height + 2 * PadY);
}

QSize DarkBottomBar::minimumSizeHint() const
{
    // The buttons whole and each summary at its least; the rest may shrink.
    const QSize hint = sizeHint();
    int width = hint.width();
    for (const Item &item : m_items) {
        if (!item.widget || item.widget->isHidden() || isCapsule(item.widget))
            continue;
        width -= std::max(0, visualSize(item.widget).width() - MinimumSummaryWidth);
    }
    return QSize(width, hint.height());
}

bool DarkBottomBar::event(QEvent *event)
{
    if (event->type() == QEvent::LayoutRequest)
        layOut();
    return QWidget::event(event);
}

void DarkBottomBar::resizeEvent(QResizeEvent *event)
{
    layOut();
    QWidget::resizeEvent(event);
}

void DarkBottomBar::layOut()
{
    int buttons = 0;
    int summaries = 0;
    int summaryCount = 0;
    int stretches = 0;
    int visible = 0;
    for (const Item &item : m_items) {
        if (!item.widget) {
            ++stretches;
            ++visible;
        } else if (!item.widget->isHidden()) {
            if (isCapsule(item.widget)) {
                buttons += visualSize(item.widget).width();
            } else {
                summaries += visualSize(item.widget).width();
                ++summaryCount;
            }
            ++visible;
        }
    }
    const int gaps = std::max(0, visible - 1) * Spacing;
    // The buttons keep their width; the summaries share what is left, none beyond its hint.
    const int forSummaries = std::max(0, width() - 2 * PadX - buttons - gaps);
    const int squeeze = std::max(0, summaries - forSummaries);
    const int spare = std::max(0, forSummaries - summaries);
    const int stretchWidth = stretches > 0 ? spare / stretches : 0;
    const int centreY = height() / 2;
    int x = PadX;
    for (const Item &item : m_items) {
        if (!item.widget) {
            x += stretchWidth + Spacing;
            continue;
        }
        if (item.widget->isHidden())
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
