#include "ui/tools/RowPainting.h"

#include "ui/common/Drawing.h"
#include "ui/common/Palette.h"
#include "ui/common/SoftShadow.h"

#include <QFontMetricsF>
#include <QPainter>

QColor mixColors(const QColor &from, const QColor &to, qreal amount)
{
    const auto mix
        = [amount](float a, float b) { return a + (b - a) * static_cast<float>(amount); };
    return QColor::fromRgbF(mix(from.redF(), to.redF()), mix(from.greenF(), to.greenF()),
        mix(from.blueF(), to.blueF()), mix(from.alphaF(), to.alphaF()));
}

void paintCheckbox(QPainter &painter, const QRectF &box, bool isChecked)
{
    // The same checkbox the developer-caches rows draw.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    if (isChecked) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(Palette::accentBlue());
        painter.drawRoundedRect(box, 4, 4);
        painter.setBrush(Qt::white);
        painter.drawPath(symbolPath(QStringLiteral("checkmark"), 11).translated(box.center()));
    } else {
        painter.setPen(QPen(whiteAt(0.35), 1));
        painter.setBrush(whiteAt(0.06));
        painter.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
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
