#include "ui/common/CapsuleBadge.h"

#include "ui/common/Palette.h"
#include "ui/common/Typography.h"

#include <QFontMetricsF>
#include <QPainter>

namespace {

constexpr qreal PadY = 2;

} // namespace

QSizeF CapsuleBadge::size() const
{
    const QFontMetricsF metrics(textFont(TextStyle::SmallBadge));
    return QSizeF(metrics.horizontalAdvance(text) + 2 * padX, metrics.height() + 2 * PadY);
}

void CapsuleBadge::paint(QPainter &painter, const QRectF &capsule) const
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(withOpacity(color, 0.15));
    painter.drawRoundedRect(capsule, capsule.height() / 2, capsule.height() / 2);
    const QFont font = textFont(TextStyle::SmallBadge);
    const QFontMetricsF metrics(font);
    painter.setFont(font);
    painter.setPen(color);
    painter.drawText(QPointF(capsule.left() + padX,
                         capsule.center().y() + (metrics.ascent() - metrics.descent()) / 2),
        text);
    painter.restore();
}
