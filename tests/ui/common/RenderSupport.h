#pragma once

#include <QImage>
#include <QWidget>

// Renders `widget` at its current size into an image on a transparent background.
inline QImage renderWidget(QWidget &widget)
{
    QImage image(widget.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

// The summed alpha of a rectangle of `image`: how much was painted there.
inline qint64 paintedAlpha(const QImage &image, const QRect &area)
{
    qint64 sum = 0;
    const QRect clipped = area.intersected(image.rect());
    for (int y = clipped.top(); y <= clipped.bottom(); ++y) {
        for (int x = clipped.left(); x <= clipped.right(); ++x)
            sum += qAlpha(image.pixel(x, y));
    }
    return sum;
}
