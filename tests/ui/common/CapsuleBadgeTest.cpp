#include "RenderSupport.h"

#include "ui/common/CapsuleBadge.h"
#include "ui/common/Typography.h"

#include <QFontMetricsF>
#include <QPainter>

#include <gtest/gtest.h>

namespace {

TEST(CapsuleBadgeTest, SizesTheWordWithItsRoomAndTintsOnlyItsCapsule)
{
    const QFontMetricsF metrics(textFont(TextStyle::SmallBadge));
    const struct
    {
        CapsuleBadge badge;
        qreal padX;
    } cases[] = {
        { { QStringLiteral("SAFE"), QColor(Qt::green) }, 5 },
        { { QStringLiteral("GLOBAL INSTALL"), QColor(255, 149, 0) }, 5 },
        { { QStringLiteral("KEEP"), QColor(Qt::cyan), 6 }, 6 },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.badge.text.toStdString());
        const QSizeF size = c.badge.size();
        EXPECT_DOUBLE_EQ(size.width(), metrics.horizontalAdvance(c.badge.text) + 2 * c.padX);
        EXPECT_DOUBLE_EQ(size.height(), metrics.height() + 4);

        const auto paint = [](const CapsuleBadge &badge, const QRectF &capsule) {
            QImage image(200, 40, QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::transparent);
            QPainter painter(&image);
            const QPen pen(Qt::red);
            const QBrush brush(Qt::blue);
            painter.setPen(pen);
            painter.setBrush(brush);
            badge.paint(painter, capsule);
            // The row goes on painting with what it had set.
            EXPECT_EQ(painter.pen(), pen);
            EXPECT_EQ(painter.brush(), brush);
            return image;
        };
        const QRectF capsule(QPointF(10, 10), size);
        const QImage image = paint(c.badge, capsule);
        CapsuleBadge blank = c.badge;
        blank.text.clear();
        const QImage tintOnly = paint(blank, capsule);

        // The room before the word holds the tint alone; the word is set after it.
        const QRgb tint = image.pixel(int(capsule.left()) + 2, int(capsule.center().y()));
        EXPECT_NEAR(qAlpha(tint), 0.15 * 255, 2);
        const QRect room(
            int(capsule.left()), int(capsule.top()), int(c.padX) - 1, int(capsule.height()));
        EXPECT_EQ(paintedAlpha(image, room), paintedAlpha(tintOnly, room));
        const QRect word = QRectF(capsule.left() + c.padX, capsule.top(),
            metrics.horizontalAdvance(c.badge.text), capsule.height())
                               .toRect();
        EXPECT_GT(paintedAlpha(image, word), paintedAlpha(tintOnly, word));
        EXPECT_EQ(paintedAlpha(image, QRect(0, 0, 10, 40)), 0);
        EXPECT_EQ(paintedAlpha(image, QRect(int(capsule.right()) + 1, 0, 200, 40)), 0);
    }
}

} // namespace
