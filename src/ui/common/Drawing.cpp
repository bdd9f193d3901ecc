#include "ui/common/Drawing.h"

#include "ui/common/Symbols.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QRadialGradient>
#include <QTextLayout>

#include <algorithm>

namespace {

void spreadStops(QGradient &gradient, const QList<QColor> &colors)
{
    if (colors.isEmpty()) {
        gradient.setColorAt(0, Qt::transparent);
        gradient.setColorAt(1, Qt::transparent);
        return;
    }
    if (colors.size() == 1) {
        gradient.setColorAt(0, colors.front());
        gradient.setColorAt(1, colors.front());
        return;
    }
    const qsizetype last = colors.size() - 1;
    for (qsizetype i = 0; i <= last; ++i)
        gradient.setColorAt(static_cast<qreal>(i) / static_cast<qreal>(last), colors[i]);
}

QLinearGradient gradientBetween(QPointF start, QPointF end, const QList<QColor> &colors)
{
    QLinearGradient gradient(start, end);
    spreadStops(gradient, colors);
    return gradient;
}

qreal widestDigit(const QFontMetricsF &metrics)
{
    qreal widest = 0;
    for (char16_t digit = u'0'; digit <= u'9'; ++digit)
        widest = qMax(widest, metrics.horizontalAdvance(QChar(digit)));
    return widest;
}

} // namespace

QFont uiFont(qreal pixelSize, QFont::Weight weight)
{
    QFont font(QStringLiteral("Inter"));
    font.setPixelSize(qMax(1, qRound(pixelSize)));
    font.setWeight(weight);
    return font;
}

QPainterPath textPath(const QString &text, const QFont &font, Digits digits)
{
    QPainterPath path;
    if (digits == Digits::Proportional) {
        path.addText(0, 0, font, text);
        return path;
    }
    const QFontMetricsF metrics(font);
    const qreal cell = widestDigit(metrics);
    qreal x = 0;
    for (const QChar ch : text) {
        const qreal advance = metrics.horizontalAdvance(ch);
        if (ch.isDigit()) {
            path.addText(x + (cell - advance) / 2, 0, font, QString(ch));
            x += cell;
        } else {
            path.addText(x, 0, font, QString(ch));
            x += advance;
        }
    }
    return path;
}

qreal textWidth(const QString &text, const QFont &font, Digits digits)
{
    const QFontMetricsF metrics(font);
    if (digits == Digits::Proportional)
        return metrics.horizontalAdvance(text);
    const qreal cell = widestDigit(metrics);
    qreal width = 0;
    for (const QChar ch : text)
        width += ch.isDigit() ? cell : metrics.horizontalAdvance(ch);
    return width;
}

QPainterPath symbolPath(const QString &name, qreal pointSize)
{
    const QString glyph = symbolGlyph(name);
    QPainterPath path;
    if (glyph.isEmpty())
        return path;
    const QFont font = symbolFont(pointSize);
    const QFontMetricsF metrics(font);
    const qreal em = metrics.ascent() + metrics.descent();
    // The em square runs from the ascent line to the descent line; centre it on the origin.
    path.addText(-metrics.horizontalAdvance(glyph) / 2, metrics.ascent() - em / 2, font, glyph);
    return path;
}

qreal symbolExtent(qreal pointSize)
{
    const QFontMetricsF metrics(symbolFont(pointSize));
    return metrics.ascent() + metrics.descent();
}

void paintCentredLine(QPainter &painter, const QString &text, const QFont &font,
    const QColor &color, qreal centreX, qreal baseline)
{
    painter.setFont(font);
    painter.setPen(color);
    painter.drawText(QPointF(centreX - textWidth(text, font) / 2, baseline), text);
}

QString elideMiddle(const QString &text, const QFont &font, qreal width)
{
    return QFontMetricsF(font).elidedText(text, Qt::ElideMiddle, width);
}

QLinearGradient horizontalGradient(const QRectF &rect, const QList<QColor> &colors)
{
    return gradientBetween(
        QPointF(rect.left(), rect.center().y()), QPointF(rect.right(), rect.center().y()), colors);
}

QLinearGradient verticalGradient(const QRectF &rect, const QList<QColor> &colors)
{
    return gradientBetween(
        QPointF(rect.center().x(), rect.top()), QPointF(rect.center().x(), rect.bottom()), colors);
}

QLinearGradient diagonalGradient(const QRectF &rect, const QList<QColor> &colors)
{
    return gradientBetween(rect.topLeft(), rect.bottomRight(), colors);
}

QList<QColor> fadedColors(const QList<QColor> &colors, qreal opacity)
{
    QList<QColor> result;
    result.reserve(colors.size());
    for (QColor color : colors) {
        color.setAlphaF(static_cast<float>(color.alphaF() * opacity));
        result.append(color);
    }
    return result;
}

void paintGlow(QPainter &painter, const QPointF &centre, qreal radius, const QColor &color)
{
    if (radius <= 0)
        return;
    QRadialGradient gradient(centre, radius);
    QColor clear = color;
    clear.setAlpha(0);
    gradient.setColorAt(0, color);
    gradient.setColorAt(qBound(0.0, 20.0 / radius, 1.0), color);
    gradient.setColorAt(1, clear);
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.setBrush(gradient);
    painter.drawEllipse(centre, radius, radius);
    painter.restore();
}

void CentredParagraph::setText(
    const QString &text, const QFont &font, qreal maxWidth, qreal lineSpacing)
{
    m_lines.clear();
    m_font = font;
    m_lineSpacing = lineSpacing;
    const QFontMetricsF metrics(font);
    m_lineHeight = metrics.height();
    m_ascent = metrics.ascent();
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    qreal widest = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(maxWidth);
        const QString part = text.mid(line.textStart(), line.textLength()).trimmed();
        const qreal width = metrics.horizontalAdvance(part);
        widest = std::max(widest, width);
        m_lines.append({ part, width });
    }
    layout.endLayout();
    const qsizetype count = m_lines.size();
    const qreal height = count == 0
        ? 0
        : static_cast<qreal>(count) * m_lineHeight + static_cast<qreal>(count - 1) * lineSpacing;
    m_size = QSizeF(std::min(widest, maxWidth), height);
}

void CentredParagraph::paint(QPainter &painter, qreal centreX, qreal top, const QColor &color) const
{
    painter.save();
    painter.setFont(m_font);
    painter.setPen(color);
    qreal y = top;
    for (const Line &line : m_lines) {
        painter.drawText(QPointF(centreX - line.width / 2, y + m_ascent), line.text);
        y += m_lineHeight + m_lineSpacing;
    }
    painter.restore();
}
