#include "ui/common/DarkBottomBar.h"

#include "ui/common/ActionButtons.h"
#include "ui/common/Palette.h"

#include <QEvent>
#include <QPainter>

namespace {

constexpr int Spacing = 12;
constexpr int PadX = 20;
constexpr int PadY = 14;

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
    return sizeHint();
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
    int fixed = 0;
    int stretches = 0;
    int visible = 0;
    for (const Item &item : m_items) {
        if (!item.widget) {
            ++stretches;
            ++visible;
        } else if (!item.widget->isHidden()) {
            fixed += visualSize(item.widget).width();
            ++visible;
        }
    }
    const int gaps = std::max(0, visible - 1) * Spacing;
    const int spare = std::max(0, width() - 2 * PadX - fixed - gaps);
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
        const QSize size = visualSize(item.widget);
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
