#pragma once

#include <QColor>
#include <QFont>
#include <QList>
#include <QRectF>
#include <QString>

class QPainter;

// Pieces the row delegates of the tool lists paint with, so both row kinds and the project cards
// look alike. GUI thread only.

// The checkbox's side; it is display only (the row takes the click).
constexpr qreal CheckboxSide = 14;
// A dark-theme checkbox: an outlined rounded square, filled blue with a white check when on.
void paintCheckbox(QPainter &painter, const QRectF &box, bool isChecked);

// `name` at `pointSize`, centred in `frame`, in one colour.
void paintSymbol(QPainter &painter, const QRectF &frame, const QString &name, qreal pointSize,
    const QColor &color);

// One line of text at `left`, its box `lineTop` .. `lineTop + height`, shortened in the middle
// to `width`.
void paintTextLine(QPainter &painter, const QString &text, const QFont &font, const QColor &color,
    qreal left, qreal lineTop, qreal width);
// The same, right-aligned to `right`.
void paintTextLineRight(QPainter &painter, const QString &text, const QFont &font,
    const QColor &color, qreal right, qreal lineTop);
// Text with fixed-width digits filled with a leading-to-trailing gradient, right-aligned.
void paintGradientAmount(QPainter &painter, const QString &text, const QFont &font,
    const QList<QColor> &colors, qreal right, qreal lineTop);

// A rounded card with a soft shadow that blends from the rest shadow to the hover shadow by
// `hover`, so each shadow is one cached picture.
struct CardShadow
{
    qreal opacity;
    qreal radius;
};
void paintHoverCard(QPainter &painter, const QRectF &card, qreal cornerRadius, qreal hover,
    const QColor &fill, const QColor &hoverFill, CardShadow rest, CardShadow hovered, qreal dropY);

QColor mixColors(const QColor &from, const QColor &to, qreal amount);
