#pragma once

#include "analysis/DiskSpaceService.h"

#include <QColor>
#include <QList>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

// One drawn ring segment. Angles are in degrees, 0 on the positive x axis and growing clockwise on
// screen, so -90 is the top of the ring.
struct DiskSegment
{
    QString id; // the category's name, "__other" or "__free"
    QString label; // the category's name, "Other" or "Free"
    std::int64_t size = 0;
    double startAngle = 0;
    double endAngle = 0;
    QList<QColor> colors;
    bool isInteractive = false; // only category segments react to the pointer

    bool operator==(const DiskSegment &) const = default;
};

// The ring's segments for a result: one per category whose share exceeds 0.01 degrees, then Other
// (when some used space is in no category) and Free (when there is free space). Each is drawn at
// least 2.5 degrees wide and all are scaled so the ring closes exactly, from -90 to 270 degrees.
// Empty for a capacity below 1 byte. Pure; recomputed on every repaint.
std::vector<DiskSegment> diskSegments(const DiskSpaceInfo &info);

// Where the parts of the chart lie in a chart area of `size`: the ring on the left half, the usage
// column centred on the right half.
struct RingGeometry
{
    qreal diameter = 0; // min(half the width, the height) - 8
    qreal outerRadius = 0;
    qreal innerRadius = 0; // 60 % of the outer radius
    QPointF centre; // of the ring
    QRectF centreBlock; // the label in the hole: (2 x inner radius - 24) square
    QRectF rightHalf; // the area the usage column is centred in
};
RingGeometry ringGeometry(const QSizeF &size);

// Half of the 0.6-degree gap between neighbouring segments.
inline constexpr double SegmentHalfGap = 0.3;
// How much larger the hovered segment is drawn.
inline constexpr double HoveredSegmentScale = 1.05;

// The annular sector of `segment`, trimmed by the half gap at both ends, about `geometry`'s centre.
QPainterPath segmentPath(const DiskSegment &segment, const RingGeometry &geometry, qreal scale = 1);

// The interactive segment under `point`, using the same outlines the chart draws (the hovered one
// at its larger scale); nothing over Other, Free, a gap, the hole or outside the ring.
std::optional<QString> interactiveSegmentAt(const std::vector<DiskSegment> &segments,
    const RingGeometry &geometry, const QPointF &point, const std::optional<QString> &hovered);

// The used share in the ring's hole: "0%" below 1 byte of capacity, else used / capacity x 100
// with no decimals and a percent sign ("62%").
QString usedPercentText(const DiskSpaceInfo &info);
