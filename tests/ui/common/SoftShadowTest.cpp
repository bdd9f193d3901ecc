#include "ui/common/SoftShadow.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QRegion>
#include <QTransform>

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

namespace {

// The shadow as its definition reads, with none of the production code's shortcuts: the shape's
// alpha, three times blurred by a box along the rows and then along the columns (each value the
// floored mean of the 2 * box + 1 values around it, those outside the image counting as 0),
// then tinted with the colour.
QImage referenceShadow(
    const QSizeF &shape, qreal cornerRadius, const QColor &color, qreal radius, qreal ratio)
{
    const qreal reach = softShadowReach(radius);
    const QSize pixels(
        (QSizeF(shape.width() + 2 * reach, shape.height() + 2 * reach) * ratio).toSize());
    // The whole shape's outline, antialiased, as a black rounded rectangle.
    QImage mask(pixels, QImage::Format_ARGB32_Premultiplied);
    mask.fill(Qt::transparent);
    QPainterPath outline;
    outline.addRoundedRect(QRectF(QPointF(reach, reach), shape), cornerRadius, cornerRadius);
    QPainter painter(&mask);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(QTransform::fromScale(ratio, ratio).map(outline), Qt::black);
    painter.end();
    const int width = pixels.width();
    const int height = pixels.height();
    std::vector<std::vector<int>> alpha(height, std::vector<int>(width));
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            alpha[y][x] = qAlpha(mask.pixel(x, y));
    }
    const qreal sigma = radius / 2 * ratio;
    const int box = static_cast<int>(std::lround(std::sqrt(4 * sigma * sigma + 1) / 2));
    const auto at = [&](const std::vector<std::vector<int>> &values, int y, int x) {
        return y < 0 || y >= height || x < 0 || x >= width ? 0 : values[y][x];
    };
    for (int pass = 0; box > 0 && pass < 3; ++pass) {
        for (const bool alongRows : { true, false }) {
            auto blurred = alpha;
            for (int y = 0; y < height; ++y) {
                for (int x = 0; x < width; ++x) {
                    int sum = 0;
                    for (int k = -box; k <= box; ++k)
                        sum += alongRows ? at(alpha, y, x + k) : at(alpha, y + k, x);
                    blurred[y][x] = sum / (2 * box + 1);
                }
            }
            alpha = blurred;
        }
    }
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const int a = alpha[y][x] * color.alpha() / 255;
            image.setPixel(x, y,
                qRgba(color.red() * a / 255, color.green() * a / 255, color.blue() * a / 255, a));
        }
    }
    return image;
}

struct ShadowCase
{
    const char *name;
    QSizeF shape;
    qreal cornerRadius;
    QColor color;
    qreal radius;
    qreal ratio;
};

void PrintTo(const ShadowCase &shadow, std::ostream *out)
{
    *out << shadow.name;
}

class SoftShadowPicture : public ::testing::TestWithParam<ShadowCase>
{
};

TEST_P(SoftShadowPicture, EqualsTheBlurredShapePixelForPixel)
{
    const ShadowCase &c = GetParam();
    const QImage made = softShadowImage(c.shape, c.cornerRadius, c.color, c.radius, c.ratio);
    const QImage expected = referenceShadow(c.shape, c.cornerRadius, c.color, c.radius, c.ratio);
    ASSERT_EQ(made.size(), expected.size());
    EXPECT_EQ(made.devicePixelRatio(), c.ratio);
    int differing = 0;
    for (int y = 0; y < made.height(); ++y) {
        for (int x = 0; x < made.width(); ++x)
            differing += made.pixel(x, y) != expected.pixel(x, y);
    }
    EXPECT_EQ(differing, 0);
}

const QColor CardShade(0, 0, 0, 77);

INSTANTIATE_TEST_SUITE_P(Shapes, SoftShadowPicture,
    ::testing::Values(ShadowCase { "LargeCard", { 518, 370 }, 14, CardShade, 12, 1 },
        ShadowCase { "FractionalHeight", { 518, 249.859 }, 10, CardShade, 12, 1 },
        ShadowCase { "WideStrip", { 518, 48 }, 10, QColor(0, 0, 0, 26), 4, 1 },
        ShadowCase { "Capsule", { 159, 39 }, 19.5, QColor(64, 128, 255, 77), 8, 1 },
        ShadowCase { "Circle", { 60, 60 }, 30, CardShade, 12, 1 },
        ShadowCase { "TallNarrow", { 40, 300 }, 6, QColor(255, 90, 40, 200), 8, 1 },
        ShadowCase { "DoubleRatio", { 260, 180 }, 14, CardShade, 12, 2 },
        ShadowCase { "FractionalRatio", { 210.5, 97.25 }, 14, QColor(0, 0, 0, 51), 8, 1.5 },
        ShadowCase {
            "FractionalEverything", { 300.5, 200.25 }, 13.7, QColor(10, 20, 30, 90), 9.5, 1 },
        ShadowCase { "WideFractional", { 700.6, 180.4 }, 6.2, CardShade, 12, 1 },
        ShadowCase { "SquareCorners", { 200, 120 }, 0, CardShade, 12, 1 },
        ShadowCase { "TinyBlur", { 200, 120 }, 8, CardShade, 0.5, 1 }),
    [](const auto &info) { return std::string(info.param.name); });

struct DrawCase
{
    const char *name;
    QImage::Format format;
    QPointF at; // where the shape's top left lands
    void (*prepare)(QPainter &);
};

void PrintTo(const DrawCase &draw, std::ostream *out)
{
    *out << draw.name;
}

class SoftShadowDrawing : public ::testing::TestWithParam<DrawCase>
{
};

// paintSoftShadow may draw a shadow in pieces; whatever the surface, clip and transform, the
// result must be what drawing its whole picture as a pixmap gives.
TEST_P(SoftShadowDrawing, LooksLikeTheWholePictureDrawnAsAPixmap)
{
    const DrawCase &c = GetParam();
    struct Shadow
    {
        QSizeF shape;
        qreal cornerRadius;
        QColor color;
        qreal radius;
        QPointF offset;
    };
    for (const Shadow &shadow : { Shadow { { 518, 249.859 }, 14, CardShade, 12, { 0, 4 } },
             Shadow { { 420, 300 }, 10, QColor(40, 90, 200, 120), 8, { 0, 3 } },
             Shadow { { 159, 39 }, 19.5, CardShade, 8, { 0, 0 } } }) {
        SCOPED_TRACE(shadow.shape.width());
        QImage drawn(640, 420, c.format);
        drawn.fill(QColor(52, 60, 88));
        QImage expected = drawn.copy();
        const QRectF shape(c.at, shadow.shape);
        {
            QPainter painter(&drawn);
            c.prepare(painter);
            paintSoftShadow(
                painter, shape, shadow.cornerRadius, shadow.color, shadow.radius, shadow.offset);
        }
        {
            QPainter painter(&expected);
            c.prepare(painter);
            const qreal reach = softShadowReach(shadow.radius);
            painter.drawPixmap(shape.topLeft() + shadow.offset - QPointF(reach, reach),
                QPixmap::fromImage(softShadowImage(
                    shadow.shape, shadow.cornerRadius, shadow.color, shadow.radius, 1)));
        }
        EXPECT_TRUE(drawn == expected);
    }
}

INSTANTIATE_TEST_SUITE_P(Surfaces, SoftShadowDrawing,
    ::testing::Values(DrawCase { "WholePixels", QImage::Format_ARGB32_Premultiplied, { 20, 30 },
                          [](QPainter &) {} },
        DrawCase { "OpaqueSurface", QImage::Format_RGB32, { 20, 30 }, [](QPainter &) {} },
        DrawCase { "Translated", QImage::Format_ARGB32_Premultiplied, { 4, 6 },
            [](QPainter &p) { p.translate(16, 24); } },
        DrawCase { "BetweenPixels", QImage::Format_ARGB32_Premultiplied, { 20.3, 30.7 },
            [](QPainter &) {} },
        DrawCase { "HalfPixelAboveTheLeftEdge", QImage::Format_ARGB32_Premultiplied, { -3.5, 2.5 },
            [](QPainter &) {} },
        DrawCase { "ClippedToARect", QImage::Format_ARGB32_Premultiplied, { 20, 30 },
            [](QPainter &p) { p.setClipRect(QRect(50, 10, 300, 200)); } },
        DrawCase { "ClippedToARegion", QImage::Format_RGB32, { 20, 30 },
            [](QPainter &p) {
                p.setClipRegion(QRegion(0, 0, 200, 420) + QRegion(250, 100, 300, 120));
            } },
        DrawCase { "RegionBetweenPixels", QImage::Format_RGB32, { 20.3, 30.7 },
            [](QPainter &p) {
                p.setClipRegion(QRegion(0, 0, 200, 420) + QRegion(250, 100, 300, 120));
            } },
        DrawCase { "RegionOnHalfPixels", QImage::Format_ARGB32_Premultiplied, { 20.5, 30.5 },
            [](QPainter &p) {
                p.setClipRegion(QRegion(0, 0, 200, 420) + QRegion(250, 100, 300, 120));
            } },
        DrawCase { "RegionOnNegativeHalfPixels", QImage::Format_ARGB32_Premultiplied,
            { -3.5, -2.5 },
            [](QPainter &p) {
                p.setClipRegion(QRegion(0, 0, 200, 420) + QRegion(250, 100, 300, 120));
            } },
        DrawCase { "HalfPixelsHalfOpaque", QImage::Format_ARGB32_Premultiplied, { 20.5, 30.5 },
            [](QPainter &p) { p.setOpacity(0.6); } },
        DrawCase { "HalfOpaque", QImage::Format_ARGB32_Premultiplied, { 20, 30 },
            [](QPainter &p) {
                p.setOpacity(0.6);
                p.setRenderHint(QPainter::Antialiasing);
            } },
        DrawCase { "Scaled", QImage::Format_ARGB32_Premultiplied, { 10, 10 },
            [](QPainter &p) { p.scale(1.1, 1.1); } }),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
