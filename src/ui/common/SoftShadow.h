#pragma once

#include <QColor>
#include <QImage>
#include <QRectF>

class QPainter;

// Soft shadows as cached pictures drawn under a shape, instead of a graphics effect per widget.
// `radius` is the blur radius of the design (a Gaussian of about radius / 2 deviation). The
// picture is cached by size, corner radius, colour, radius and pixel ratio; an unscaled shadow
// is kept with its straight middle cut short and drawn in pieces, to the same pixels as its
// whole picture. GUI thread only.
void paintSoftShadow(QPainter &painter, const QRectF &shape, qreal cornerRadius,
    const QColor &color, qreal radius, const QPointF &offset);

// The shadow's picture for a shape of `shape` at `ratio` device pixels per point: the shape
// sits softShadowReach(radius) inside each edge. Touches no widget or pixmap, so any thread
// may make it.
QImage softShadowImage(
    const QSizeF &shape, qreal cornerRadius, const QColor &color, qreal radius, qreal ratio);

// How far a shadow of `radius` reaches beyond its shape on each side.
qreal softShadowReach(qreal radius);
