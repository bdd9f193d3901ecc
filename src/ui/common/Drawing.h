#pragma once

#include <QColor>
#include <QFont>
#include <QLinearGradient>
#include <QList>
#include <QPainterPath>
#include <QRectF>
#include <QString>

class QPainter;

// Text, symbol and gradient helpers shared by every control, so fonts, digit cells and gradient
// directions are decided in one place. Pure functions; GUI thread (fonts need the application).

enum class Digits { Proportional, Monospaced };

// Inter at `pixelSize` (the design's point sizes are used as pixels) and `weight`. The design's
// "rounded" variant has no counterpart in Inter; callers ask for the plain face. Screens name their
// text by its role (textFont in Typography.h); this is for sizes computed from a control's own.
QFont uiFont(qreal pixelSize, QFont::Weight weight = QFont::Normal);

// `text` as an outline with its baseline at y = 0, starting at x = 0. With Digits::Monospaced every
// digit sits centred in a cell as wide as the widest digit, so counting numbers keep their width.
QPainterPath textPath(const QString &text, const QFont &font, Digits digits = Digits::Proportional);
qreal textWidth(const QString &text, const QFont &font, Digits digits = Digits::Proportional);

// The symbol `name` as an outline whose em square is centred on (0, 0); empty for an unknown name.
QPainterPath symbolPath(const QString &name, qreal pointSize);
// The side of the square a symbol of `pointSize` occupies in a layout.
qreal symbolExtent(qreal pointSize);

// Draws one line of `text` centred on `centreX` with its baseline at `baseline`.
void paintCentredLine(QPainter &painter, const QString &text, const QFont &font,
    const QColor &color, qreal centreX, qreal baseline);

// `text` shortened in its middle with "…" so it fits `width`; unchanged when it fits.
QString elideMiddle(const QString &text, const QFont &font, qreal width);

// Gradients over `rect` with the colours spread evenly, first to last. No colour gives a clear
// gradient; one colour a flat fill.
QLinearGradient horizontalGradient(const QRectF &rect, const QList<QColor> &colors);
QLinearGradient verticalGradient(const QRectF &rect, const QList<QColor> &colors);
QLinearGradient diagonalGradient(const QRectF &rect, const QList<QColor> &colors);

// Every colour of `colors` at `opacity` times its own alpha.
QList<QColor> fadedColors(const QList<QColor> &colors, qreal opacity);

// A circle of `radius` around `centre` filled with a radial glow: `color` at the centre, clear at
// the rim, with the colour held out to 20 points as the screens' glows are.
void paintGlow(QPainter &painter, const QPointF &centre, qreal radius, const QColor &color);

// A paragraph wrapped at a maximum width with each line centred, as the screens show their
// explanations. Lay it out once per text or width change, then paint it as often as needed.
class CentredParagraph
{
public:
    void setText(const QString &text, const QFont &font, qreal maxWidth, qreal lineSpacing = 0);
    QSizeF size() const { return m_size; }
    // Paints the block with its top edge at `top` and centred on `centreX`.
    void paint(QPainter &painter, qreal centreX, qreal top, const QColor &color) const;

private:
    struct Line
    {
        QString text;
        qreal width;
    };
    QList<Line> m_lines;
    QFont m_font;
    qreal m_lineHeight = 0;
    qreal m_lineSpacing = 0;
    qreal m_ascent = 0;
    QSizeF m_size;
};
