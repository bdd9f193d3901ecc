#include "ui/common/ShadowPicture.h"

#include "ui/common/SoftShadow.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <utility>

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

// The straight stretch of a shape's edges gives its mask a run of equal lines (rows, or
// columns) across the middle. The blur mixes each line only with those within its reach, so
// every blurred line whose reach lies inside the run comes out the same: a shadow is blurred
// with the run shortened to one reach's worth of lines on either side of one line, and the
// lines taken out are copies of that line. A large card's shadow blurs a few thousand values
// instead of hundreds of thousands, to the same picture.
class LineFold
{
public:
    // `count` lines, of which `equal` (first, last) are one run of equal lines, and a blur
    // that mixes lines up to `reach` apart.
    LineFold(int count, std::pair<int, int> equal, int reach)
        : m_split(equal.first + reach)
        , m_firstRemoved(equal.first + 2 * reach + 1)
        , m_removed(std::max(0, equal.second + 1 - m_firstRemoved))
        , m_count(count - m_removed)
    {
    }
    // Lines in the shortened mask.
    int count() const { return m_count; }
    // Blurred, line `split` stands for itself and the `removed` lines after it.
    int split() const { return m_split; }
    int removed() const { return m_removed; }
    // The mask's line that a line of the shortened mask holds.
    int source(int shortened) const
    {
        return shortened < m_firstRemoved ? shortened : shortened + m_removed;
    }

private:
    int m_split;
    int m_firstRemoved;
    int m_removed;
    int m_count;
};

// The run of rows equal to the middle one (first and last).
std::pair<int, int> equalRowsAroundMiddle(const QImage &mask)
{
    const int middle = mask.height() / 2;
    const auto bytes = static_cast<std::size_t>(mask.width()) * sizeof(QRgb);
    const auto equal = [&](int y) {
        return std::memcmp(mask.constScanLine(y), mask.constScanLine(middle), bytes) == 0;
    };
    int first = middle;
    while (first > 0 && equal(first - 1))
        --first;
    int last = middle;
    while (last + 1 < mask.height() && equal(last + 1))
        ++last;
    return { first, last };
}

// The run of columns equal to the middle one in every row. Only the rows kept by `rows` are
// read: every row it takes out equals one it keeps.
std::pair<int, int> equalColumnsAroundMiddle(const QImage &mask, const LineFold &rows)
{
    const int middle = mask.width() / 2;
    int first = 0;
    int last = mask.width() - 1;
    for (int y = 0; y < rows.count(); ++y) {
        const QRgb *row = reinterpret_cast<const QRgb *>(mask.constScanLine(rows.source(y)));
        int x = middle;
        while (x > first && row[x - 1] == row[middle])
            --x;
        first = x;
        x = middle;
        while (x < last && row[x + 1] == row[middle])
            ++x;
        last = x;
    }
    return { first, last };
}
// The shape's antialiased outline in black at (reach, reach), in memory kept from one shadow to
// the next: fresh pages for a large card's mask cost more than its blur on some machines.
QImage shapeMask(
    const QSize &pixels, const QSizeF &shape, qreal cornerRadius, qreal reach, qreal ratio)
{
    static thread_local std::vector<uchar> memory;
    const auto bytesPerLine = static_cast<qsizetype>(pixels.width()) * 4;
    memory.resize(
        std::max(memory.size(), static_cast<std::size_t>(bytesPerLine) * pixels.height()));
    QImage mask(memory.data(), pixels.width(), pixels.height(), bytesPerLine,
        QImage::Format_ARGB32_Premultiplied);
    mask.fill(Qt::transparent);
    QPainter p(&mask);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(ratio, ratio);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    p.drawRoundedRect(QRectF(QPointF(reach, reach), shape), cornerRadius, cornerRadius);
    return mask;
}

// Of a side of `length` points with corners of `cornerRadius` at `reach`, how many whole pixels
// of its straight middle the mask may leave out (at one pixel per point). Rows (or columns)
// there cross only the straight edges, so they rasterize alike, and a shape shorter by whole
// pixels rasterizes to the same lines with fewer of them in the middle: the mask is drawn that
// much shorter, and the blur and the pictures count the lines left out with those they fold.
// Enough are kept for the blur to fold and a few more.
int straightExcess(qreal length, qreal cornerRadius, qreal reach, int blurReach)
{
    const qreal corner = std::clamp(cornerRadius, 0.0, length / 2);
    const auto first = static_cast<int>(std::ceil(reach + corner));
    const auto end = static_cast<int>(std::floor(reach + length - corner));
    return std::max(0, end - first - (2 * blurReach + 1) - 4);
}

} // namespace

ShadowBand::ShadowBand(int count, int split, int removed, int tile)
    : m_count(count)
    , m_split(split)
    , m_removed(removed)
    , m_tile(std::min(removed, tile))
{
}

int ShadowBand::blurred(int stored) const
{
    return stored <= m_split ? stored : std::max(m_split, stored - m_tile);
}

std::vector<ShadowBand::Run> ShadowBand::runs() const
{
    std::vector<Run> runs { { 0, 0, m_split + 1 } };
    for (int done = 0; done < m_removed; done += m_tile)
        runs.push_back({ m_split + 1 + done, m_split + 1, std::min(m_tile, m_removed - done) });
    const int tail = m_split + 1 + m_removed;
    if (tail < m_count)
        runs.push_back({ tail, m_split + 1 + m_tile, m_count - tail });
    return runs;
}

ShadowPicture makeShadowPicture(const QSizeF &shape, qreal cornerRadius, const QColor &color,
    qreal radius, qreal ratio, int tile)
{
    const qreal reach = softShadowReach(radius);
    const QSize pixels(
        (QSizeF(shape.width() + 2 * reach, shape.height() + 2 * reach) * ratio).toSize());
    if (pixels.isEmpty())
        return { QImage(), ShadowBand(0, 0, 0, 0), ShadowBand(0, 0, 0, 0) };
    // Three box passes approximate a Gaussian of deviation sigma.
    const qreal sigma = radius / 2 * ratio;
    const int box = static_cast<int>(std::lround(std::sqrt(4 * sigma * sigma + 1) / 2));
    const int blurReach = box > 0 ? 3 * box : 0;
    const QSize trimmed(
        ratio == 1 ? straightExcess(shape.width(), cornerRadius, reach, blurReach) : 0,
        ratio == 1 ? straightExcess(shape.height(), cornerRadius, reach, blurReach) : 0);
    const QImage mask = shapeMask(pixels - trimmed,
        shape - QSizeF(trimmed.width(), trimmed.height()), cornerRadius, reach, ratio);
    const LineFold rows(mask.height(), equalRowsAroundMiddle(mask), blurReach);
    const LineFold columns(mask.width(), equalColumnsAroundMiddle(mask, rows), blurReach);
    const int width = columns.count();
    const int height = rows.count();
    static thread_local std::vector<int> alpha;
    static thread_local std::vector<int> spare;
    alpha.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    spare.resize(alpha.size());
    for (int y = 0; y < height; ++y) {
        const QRgb *row = reinterpret_cast<const QRgb *>(mask.constScanLine(rows.source(y)));
        for (int x = 0; x < width; ++x)
            alpha[static_cast<std::size_t>(y * width + x)] = qAlpha(row[columns.source(x)]);
    }
    for (int pass = 0; box > 0 && pass < 3; ++pass) {
        blurRows(alpha, width, height, box);
        blurColumns(alpha, spare, width, height, box);
    }
    const int red = color.red();
    const int green = color.green();
    const int blue = color.blue();
    const int opacity = color.alpha();
    static thread_local std::vector<QRgb> tinted;
    tinted.resize(alpha.size());
    for (std::size_t i = 0; i < alpha.size(); ++i) {
        const int a = alpha[i] * opacity / 255;
        tinted[i] = qRgba(red * a / 255, green * a / 255, blue * a / 255, a);
    }
    ShadowPicture stored { QImage(),
        ShadowBand(pixels.height(), rows.split(), rows.removed() + trimmed.height(), tile),
        ShadowBand(pixels.width(), columns.split(), columns.removed() + trimmed.width(), tile) };
    stored.picture = QImage(stored.columns.storedCount(), stored.rows.storedCount(),
        QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < stored.picture.height(); ++y) {
        const QRgb *source
            = tinted.data() + static_cast<std::size_t>(stored.rows.blurred(y)) * width;
        QRgb *row = reinterpret_cast<QRgb *>(stored.picture.scanLine(y));
        for (int x = 0; x < stored.picture.width(); ++x)
            row[x] = source[stored.columns.blurred(x)];
    }
    stored.picture.setDevicePixelRatio(ratio);
    return stored;
}
