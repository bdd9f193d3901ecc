#include "ui/common/SoftShadow.h"

#include "ui/common/ShadowPicture.h"

#include <QCache>
#include <QPainter>
#include <QTransform>

#include <cmath>
#include <limits>
#include <optional>

namespace {

// Copies of the middle lines a stored picture keeps: the whole shadow of a large card is drawn
// in a few dozen pieces from a picture an eighth of its size.
constexpr int TileLines = 64;
constexpr int AllLines = std::numeric_limits<int>::max();

} // namespace

QImage softShadowImage(
    const QSizeF &shape, qreal cornerRadius, const QColor &color, qreal radius, qreal ratio)
{
    return makeShadowPicture(shape, cornerRadius, color, radius, ratio, AllLines).picture;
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
    const qreal reach = softShadowReach(radius);
    const QPointF at = shape.topLeft() + offset - QPointF(reach, reach);
    // An unscaled picture lands on the device pixel nearest its position; drawn from there,
    // every piece lands exactly where the same pixels of the whole picture would, blended alike,
    // so the pieces give the same picture. A scaled or turned shadow is drawn in one piece.
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const QTransform &device = painter.deviceTransform();
    const QPointF deviceAt = device.map(at);
    const bool inPieces = device.type() <= QTransform::TxTranslate && ratio == 1;
    const QString key = QStringLiteral("%1x%2:%3:%4:%5:%6:%7")
                            .arg(shape.width())
                            .arg(shape.height())
                            .arg(cornerRadius)
                            .arg(color.rgba())
                            .arg(radius)
                            .arg(ratio)
                            .arg(inPieces ? QLatin1String("pieces") : QLatin1String("whole"));
    // The pictures of the shadows drawn lately, up to 8 MB of them. GUI thread only, as painting.
    static QCache<QString, ShadowPicture> cache(8 * 1024);
    ShadowPicture *stored = cache.object(key);
    std::optional<ShadowPicture> uncached; // one too large for the cache is drawn and dropped
    if (!stored) {
        ShadowPicture made = makeShadowPicture(
            shape.size(), cornerRadius, color, radius, ratio, inPieces ? TileLines : AllLines);
        const auto kilobytes = static_cast<qsizetype>(made.picture.sizeInBytes() / 1024 + 1);
        if (kilobytes <= cache.maxCost()) {
            stored = new ShadowPicture(std::move(made));
            cache.insert(key, stored, kilobytes);
        } else {
            stored = &uncached.emplace(std::move(made));
        }
    }
    if (!inPieces) {
        painter.drawImage(at, stored->picture);
        return;
    }
    const QPointF rounded(qRound(deviceAt.x()), qRound(deviceAt.y()));
    const QPointF origin = at + (rounded - deviceAt);
    for (const ShadowBand::Run &row : stored->rows.runs()) {
        for (const ShadowBand::Run &column : stored->columns.runs()) {
            painter.drawImage(QPointF(origin.x() + column.line, origin.y() + row.line),
                stored->picture, QRectF(column.stored, row.stored, column.length, row.length));
        }
    }
}
