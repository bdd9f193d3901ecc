#pragma once

#include <QColor>
#include <QSizeF>
#include <QString>

class QPainter;
class QRectF;

// A short word in a capsule tinted with its own colour, set after a row's title: the small
// badge font in `color` over `color` at 15 % opacity.
struct CapsuleBadge
{
    QString text;
    QColor color;
    qreal padX = 5; // the room each side of the word

    // The word with its room each side, and 2 above and below.
    QSizeF size() const;
    // Fills `capsule` (of size() or taller) and sets the word in it, vertically centred. Leaves
    // the painter as it found it.
    void paint(QPainter &painter, const QRectF &capsule) const;
};
