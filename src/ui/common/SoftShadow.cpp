#include "ui/common/SoftShadow.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPixmapCache>

#include <cmath>
#include <vector>

namespace {

// One pass of a running-sum box blur over the alpha bytes, along rows (step 1) or columns.
void boxBlurPass(std::vector<int> &alpha, int width, int height, int boxRadius, bool rows)
{
    if (boxRadius <= 0)
        return;
    const int lines = rows ? height : width;
    const int length = rows ? width : height;
    std::vector<int> line(static_cast<std::size_t>(length));
    const int window = 2 * boxRadius + 1;
    for (int l = 0; l < lines; ++l) {
        auto at = [&](int i) -> int & {
            return rows ? alpha[static_cast<std::size_t>(l * width + i)]
                        : alpha[static_cast<std::size_t>(i * width + l)];
        };
        for (int i = 0; i < length; ++i)
            line[static_cast<std::size_t>(i)] = at(i);
        int sum = 0;
        for (int i = -boxRadius; i <= boxRadius; ++i)
            sum += (i >= 0 && i < length) ? line[static_cast<std::size_t>(i)] : 0;
        for (int i = 0; i < length; ++i) {
            at(i) = sum / window;
            const int leaving = i - boxRadius;
            const int entering = i + boxRadius + 1;
            if (leaving >= 0)
                sum -= line[static_cast<std::size_t>(leaving)];
            if (entering < length)
                sum += line[static_cast<std::size_t>(entering)];
        }
    }
}

QPixmap buildShadow(
    const QSizeF &shape, qreal cornerRadius, const QColor &color, qreal radius, qreal ratio)
{
    const qreal reach = softShadowReach(radius);
    const QSize pixels(
        (QSizeF(shape.width() + 2 * reach, shape.height() + 2 * reach) * ratio).toSize());
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(ratio, ratio);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::black);
        p.drawRoundedRect(QRectF(QPointF(reach, reach), shape), cornerRadius, cornerRadius);
    }
    const int width = image.width();
    const int height = image.height();
    std::vector<int> alpha(static_cast<std::size_t>(width * height));
    for (int y = 0; y < height; ++y) {
        const QRgb *row = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < width; ++x)
            alpha[static_cast<std::size_t>(y * width + x)] = qAlpha(row[x]);
    }
    // Three box passes approximate a Gaussian of deviation sigma.
    const qreal sigma = radius / 2 * ratio;
    const int box = static_cast<int>(std::lround(std::sqrt(4 * sigma * sigma + 1) / 2));
    for (int pass = 0; pass < 3; ++pass) {
        boxBlurPass(alpha, width, height, box, true);
        boxBlurPass(alpha, width, height, box, false);
    }
    const int red = color.red();
    const int green = color.green();
    const int blue = color.blue();
    const int opacity = color.alpha();
    for (int y = 0; y < height; ++y) {
        QRgb *row = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const int a = alpha[static_cast<std::size_t>(y * width + x)] * opacity / 255;
            row[x] = qRgba(red * a / 255, green * a / 255, blue * a / 255, a);
        }
    }
    QPixmap pixmap = QPixmap::fromImage(image);
    pixmap.setDevicePixelRatio(ratio);
    return pixmap;
}

} // namespace

qreal softShadowReach(qreal radius)
{
    return std::ceil(radius * 1.5);
}

void paintSoftShadow(QPainter &painter, const QRectF &shape, qreal cornerRadius,
    const QColor &color, qreal radius, const QPointF &offset)
{
    if (shape.isEmpty() || color.alpha() == 0)
        return;
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const QString key = QStringLiteral("qb-shadow:%1x%2:%3:%4:%5:%6")
                            .arg(shape.width())
                            .arg(shape.height())
                            .arg(cornerRadius)
                            .arg(color.rgba())
                            .arg(radius)
                            .arg(ratio);
    QPixmap pixmap;
    if (!QPixmapCache::find(key, &pixmap)) {
        pixmap = buildShadow(shape.size(), cornerRadius, color, radius, ratio);
        QPixmapCache::insert(key, pixmap);
    }
    const qreal reach = softShadowReach(radius);
    painter.drawPixmap(shape.topLeft() + offset - QPointF(reach, reach), pixmap);
}
