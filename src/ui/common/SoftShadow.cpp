#include "ui/common/SoftShadow.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPixmapCache>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {

// Division of a window's sum by the window's length as a multiply and a shift, which the blur
// does once per value and pass. Exact for every sum below 2^16 (values up to 255 over windows up
// to 257), which covers every shadow drawn; longer windows divide.
class WindowMean
{
public:
    explicit WindowMean(int window)
        : m_window(window)
        , m_factor((std::uint64_t(1) << 32) / std::uint64_t(window) + 1)
    {
    }
    int operator()(int sum) const
    {
        return m_window <= 257 ? int((std::uint64_t(sum) * m_factor) >> 32) : sum / m_window;
    }

private:
    int m_window;
    std::uint64_t m_factor;
};

// One pass of a running-sum box blur over the alpha bytes along each row: every value becomes
// the mean of the 2 * boxRadius + 1 values around it, those outside the image counting as 0.
void blurRows(std::vector<int> &alpha, int width, int height, int boxRadius)
{
    const WindowMean mean(2 * boxRadius + 1);
    std::vector<int> line(static_cast<std::size_t>(width));
    for (int y = 0; y < height; ++y) {
        int *row = alpha.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width);
        std::copy(row, row + width, line.begin());
        int sum = 0;
        for (int i = 0; i <= boxRadius && i < width; ++i)
            sum += line[static_cast<std::size_t>(i)];
        for (int x = 0; x < width; ++x) {
            row[x] = mean(sum);
            if (x - boxRadius >= 0)
                sum -= line[static_cast<std::size_t>(x - boxRadius)];
            if (x + boxRadius + 1 < width)
                sum += line[static_cast<std::size_t>(x + boxRadius + 1)];
        }
    }
}

// The same pass along each column, written to `spare` (as large as `alpha`), which then
// becomes `alpha`. All columns move down together, one row at a time, so the image is read in
// memory order: a column at a time reads one value per cache line, and the shadow of a large card
// cost tens of milliseconds on the GUI thread.
void blurColumns(
    std::vector<int> &alpha, std::vector<int> &spare, int width, int height, int boxRadius)
{
    const WindowMean mean(2 * boxRadius + 1);
    const auto rowOf = [width](const std::vector<int> &values, int y) {
        return values.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width);
    };
    std::vector<int> sums(static_cast<std::size_t>(width), 0);
    for (int y = 0; y <= boxRadius && y < height; ++y) {
        const int *entering = rowOf(alpha, y);
        for (int x = 0; x < width; ++x)
            sums[static_cast<std::size_t>(x)] += entering[x];
    }
    for (int y = 0; y < height; ++y) {
        int *out = spare.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width);
        for (int x = 0; x < width; ++x)
            out[x] = mean(sums[static_cast<std::size_t>(x)]);
        if (y - boxRadius >= 0) {
            const int *leaving = rowOf(alpha, y - boxRadius);
            for (int x = 0; x < width; ++x)
                sums[static_cast<std::size_t>(x)] -= leaving[x];
        }
        if (y + boxRadius + 1 < height) {
            const int *entering = rowOf(alpha, y + boxRadius + 1);
            for (int x = 0; x < width; ++x)
                sums[static_cast<std::size_t>(x)] += entering[x];
        }
    }
    alpha.swap(spare);
}

} // namespace

QImage softShadowImage(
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
    // The blur's buffers are kept from one shadow to the next: fresh pages for a large card's
    // buffers cost more than the blur itself on some machines.
    static thread_local std::vector<int> alpha;
    static thread_local std::vector<int> spare;
    alpha.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    spare.resize(alpha.size());
    for (int y = 0; y < height; ++y) {
        const QRgb *row = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < width; ++x)
            alpha[static_cast<std::size_t>(y * width + x)] = qAlpha(row[x]);
    }
    // Three box passes approximate a Gaussian of deviation sigma.
    const qreal sigma = radius / 2 * ratio;
    const int box = static_cast<int>(std::lround(std::sqrt(4 * sigma * sigma + 1) / 2));
    for (int pass = 0; box > 0 && pass < 3; ++pass) {
        blurRows(alpha, width, height, box);
        blurColumns(alpha, spare, width, height, box);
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
    image.setDevicePixelRatio(ratio);
    return image;
}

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
        pixmap
            = QPixmap::fromImage(softShadowImage(shape.size(), cornerRadius, color, radius, ratio));
        QPixmapCache::insert(key, pixmap);
    }
    const qreal reach = softShadowReach(radius);
    painter.drawPixmap(shape.topLeft() + offset - QPointF(reach, reach), pixmap);
}
