#include "ui/analysis/DiskSegments.h"

#include "ui/analysis/DiskCategoryColors.h"
#include "ui/analysis/DiskLegend.h"
#include "ui/common/Palette.h"

#include <algorithm>

namespace {

constexpr double MinimumSweep = 2.5;
constexpr double SmallestCategorySweep = 0.01;

struct RawSegment
{
    QString id;
    QString label;
    std::int64_t size;
    QList<QColor> colors;
    bool isInteractive;
    double naturalSweep;
};

double sweepOf(std::int64_t bytes, std::int64_t total)
{
    return static_cast<double>(bytes) / static_cast<double>(total) * 360.0;
}

} // namespace

std::vector<DiskSegment> diskSegments(const DiskSpaceInfo &info)
{
    const std::int64_t total = info.totalCapacity;
    if (total < 1)
        return {};
    std::vector<RawSegment> raw;
    for (const DiskSpaceCategory &category : info.categories) {
        const double sweep = sweepOf(category.size, total);
        if (sweep > SmallestCategorySweep) {
            const QString name = QString::fromStdString(category.name);
            raw.push_back({ name, name, category.size, categoryColors(name), true, sweep });
        }
    }
    const std::int64_t other = info.otherSpace();
    if (other > 0)
        raw.push_back({ QStringLiteral("__other"), QStringLiteral("Other"), other,
            { whiteAt(0.18), whiteAt(0.08) }, false, sweepOf(other, total) });
    if (info.freeSpace > 0)
        raw.push_back({ QStringLiteral("__free"), QStringLiteral("Free"), info.freeSpace,
            { whiteAt(0.06), whiteAt(0.03) }, false, sweepOf(info.freeSpace, total) });
    if (raw.empty())
        return {};

    // The minimum width counts in the sum, so the ring still closes at exactly 360 degrees: the
    // big segments give up what the small ones gain.
    double sum = 0;
    for (const RawSegment &segment : raw)
        sum += std::max(MinimumSweep, segment.naturalSweep);
    const double scale = 360.0 / sum;

    std::vector<DiskSegment> segments;
    segments.reserve(raw.size());
    double angle = -90.0;
    for (const RawSegment &segment : raw) {
        const double end = angle + std::max(MinimumSweep, segment.naturalSweep) * scale;
        segments.push_back({ segment.id, segment.label, segment.size, angle, end, segment.colors,
            segment.isInteractive });
        angle = end;
    }
    return segments;
}

RingGeometry ringGeometry(const QSizeF &size)
{
    RingGeometry geometry;
    const qreal half = size.width() / 2;
    geometry.diameter = std::max<qreal>(0, std::min(half, size.height()) - 8);
    geometry.outerRadius = geometry.diameter / 2;
    geometry.innerRadius = geometry.outerRadius * 0.6;
    geometry.centre = QPointF(half / 2, size.height() / 2);
    const qreal block = std::max<qreal>(0, 2 * geometry.innerRadius - 24);
    geometry.centreBlock
        = QRectF(geometry.centre.x() - block / 2, geometry.centre.y() - block / 2, block, block);
    geometry.rightHalf = QRectF(half, 0, size.width() - half, size.height());
    return geometry;
}

QPainterPath segmentPath(const DiskSegment &segment, const RingGeometry &geometry, qreal scale)
{
    const double start = segment.startAngle + SegmentHalfGap;
    const double end = segment.endAngle - SegmentHalfGap;
    const qreal outer = geometry.outerRadius * scale;
    const qreal inner = geometry.innerRadius * scale;
    const QPointF c = geometry.centre;
    const QRectF outerRect(c.x() - outer, c.y() - outer, 2 * outer, 2 * outer);
    const QRectF innerRect(c.x() - inner, c.y() - inner, 2 * inner, 2 * inner);
    // Qt's angles grow counter-clockwise on screen, ours clockwise: every angle changes sign.
    QPainterPath path;
    path.arcMoveTo(outerRect, -start);
    path.arcTo(outerRect, -start, -(end - start));
    path.arcTo(innerRect, -end, end - start);
    path.closeSubpath();
    return path;
}

std::optional<QString> interactiveSegmentAt(const std::vector<DiskSegment> &segments,
    const RingGeometry &geometry, const QPointF &point, const std::optional<QString> &hovered)
{
    for (const DiskSegment &segment : segments) {
        if (!segment.isInteractive)
            continue;
        const qreal scale = hovered && *hovered == segment.id ? HoveredSegmentScale : 1.0;
        if (segmentPath(segment, geometry, scale).contains(point))
            return segment.id;
    }
    return std::nullopt;
}

QString usedPercentText(const DiskSpaceInfo &info)
{
    if (info.totalCapacity < 1)
        return QStringLiteral("0%");
    const double percent
        = static_cast<double>(info.usedSpace) / static_cast<double>(info.totalCapacity) * 100.0;
    return formatPercent("%.0f%%", percent);
}
