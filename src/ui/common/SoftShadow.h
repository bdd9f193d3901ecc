#pragma once

#include <QColor>
#include <QPixmap>
#include <QRectF>

class QPainter;

// Soft shadows as cached pixmaps drawn under a shape, instead of a graphics effect per widget.
// `radius` is the blur radius of the design (a Gaussian of about radius / 2 deviation). The
// pixmap is kept in QPixmapCache keyed by size, corner radius, colour, radius and pixel ratio.
// GUI thread only.
void paintSoftShadow(QPainter &painter, const QRectF &shape, qreal cornerRadius,
    const QColor &color, qreal radius, const QPointF &offset);

// How far a shadow of `radius` reaches beyond its shape on each side.
qreal softShadowReach(qreal radius);
