#include "ui/tools/RowPainting.h"

#include "ui/common/Drawing.h"
#include "ui/common/Palette.h"
#include "ui/common/SoftShadow.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

QColor mixColors(const QColor &from, const QColor &to, qreal amount)
{
    const auto mix
        = [amount](float a, float b) { return a + (b - a) * static_cast<float>(amount); };
    return QColor::fromRgbF(mix(from.redF(), to.redF()), mix(from.greenF(), to.greenF()),
        mix(from.blueF(), to.blueF()), mix(from.alphaF(), to.alphaF()));
}

void paintCheckbox(QPainter &painter, const QRectF &box, bool isChecked)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF square = box.adjusted(0.5, 0.5, -0.5, -0.5);
    if (isChecked) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(Palette::accentBlue());
        painter.drawRoundedRect(square, 3.5, 3.5);
        QPainterPath check;
        check.moveTo(box.left() + box.width() * 0.25, box.top() + box.height() * 0.52);
        check.lineTo(box.left() + box.width() * 0.43, box.top() + box.height() * 0.70);
        check.lineTo(box.left() + box.width() * 0.76, box.top() + box.height() * 0.32);
        QPen pen(Qt::white, 1.8);
        pen.setCapStyle(Qt::RoundCap);
        pen.setJoinStyle(Qt::RoundJoin);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(check);
    } else {
        painter.setPen(QPen(whiteAt(0.35), 1));
        painter.setBrush(whiteAt(0.06));
        painter.drawRoundedRect(square, 3.5, 3.5);
    }
    painter.restore();
}

void paintSymbol(QPainter &painter, const QRectF &frame, const QString &name, qreal pointSize,
    const QColor &color)
{
    const QPainterPath path = symbolPath(name, pointSize).translated(frame.center());
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawPath(path);
    painter.restore();
}

void paintTextLine(QPainter &painter, const QString &text, const QFont &font, const QColor &color,
    qreal left, qreal lineTop, qreal width)
{
    if (width <= 0 || text.isEmpty())
        return;
    const QFontMetricsF metrics(font);
    painter.setFont(font);
    painter.setPen(color);
    painter.drawText(QPointF(left, lineTop + metrics.ascent()), elideMiddle(text, font, width));
}

void paintTextLineRight(QPainter &painter, const QString &text, const QFont &font,
    const QColor &color, qreal right, qreal lineTop)
{
    const QFontMetricsF metrics(font);
    painter.setFont(font);
    painter.setPen(color);
    painter.drawText(
        QPointF(right - metrics.horizontalAdvance(text), lineTop + metrics.ascent()), text);
}

void paintGradientAmount(QPainter &painter, const QString &text, const QFont &font,
    const QList<QColor> &colors, qreal right, qreal lineTop)
{
    const QFontMetricsF metrics(font);
    const qreal width = textWidth(text, font, Digits::Monospaced);
    const QPainterPath path = textPath(text, font, Digits::Monospaced)
                                  .translated(right - width, lineTop + metrics.ascent());
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(horizontalGradient(path.boundingRect(), colors));
    painter.drawPath(path);
    painter.restore();
}

void paintHoverCard(QPainter &painter, const QRectF &card, qreal cornerRadius, qreal hover,
    const QColor &fill, const QColor &hoverFill, CardShadow rest, CardShadow hovered, qreal dropY)
{
    painter.save();
    if (hover < 1) {
        painter.setOpacity(1 - hover);
        paintSoftShadow(painter, card, cornerRadius,
            QColor::fromRgbF(0, 0, 0, static_cast<float>(rest.opacity)), rest.radius,
            QPointF(0, dropY));
    }
    if (hover > 0) {
        painter.setOpacity(hover);
        paintSoftShadow(painter, card, cornerRadius,
            QColor::fromRgbF(0, 0, 0, static_cast<float>(hovered.opacity)), hovered.radius,
            QPointF(0, dropY));
    }
    painter.setOpacity(1);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(mixColors(fill, hoverFill, hover));
    painter.drawRoundedRect(card, cornerRadius, cornerRadius);
    painter.restore();
}
