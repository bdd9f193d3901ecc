#pragma once

#include "analysis/DiskSpaceService.h"

#include <QColor>
#include <QList>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

// One row of the legend under the ring chart.
struct LegendItem
{
    QString label; // the category name, "Other" or "Free Space"; the row's identity
    std::int64_t size = 0;
    QList<QColor> colors;
    double percentage = 0; // of the disk's capacity
    std::optional<QString> hoverId; // the category name; none for Other and Free Space
    bool isHighlighted = false;

    bool operator==(const LegendItem &) const = default;
};

// The legend rows: each category in the result's order, then "Other" when some used space is in
// no category, then always "Free Space". Empty for a capacity below 1 byte. A category row is
// highlighted when `hovered` names it. Pure; recomputed on every repaint.
std::vector<LegendItem> legendItems(
    const DiskSpaceInfo &info, const std::optional<QString> &hovered);

// A percentage with one decimal and a percent sign: 12.345 reads "12.3%".
QString percentageText(double percentage);

// A category's share of the disk as percentageText, 0 for a capacity of 0 or less.
double sharePercentage(std::int64_t size, std::int64_t totalDisk);

// One item of the storage legend: "Used", "Free" and, when there is any, "Purgeable".
struct StorageLegendEntry
{
    QString label;
    QColor color;
    std::int64_t bytes = 0;
};
std::vector<StorageLegendEntry> storageLegendEntries(const DiskSpaceInfo &info);
// "Used: 312.5 GB"
QString storageLegendText(const StorageLegendEntry &entry);

// One piece of the storage bar, laid out left to right.
struct StorageBarPiece
{
    QString id; // the category's name, "__other" or "__free"
    std::int64_t bytes = 0;
    qreal x = 0;
    qreal width = 0;
    QList<QColor> colors;
    bool isInteractive = false; // categories only
    QString toolTip; // "Name: 1.2 GB", "Other: …", "Free: …"

    bool operator==(const StorageBarPiece &) const = default;
};

inline constexpr qreal StorageBarGap = 1.5;
inline constexpr qreal StorageBarMinimumWidth = 4;

// The bar's pieces for a bar `width` wide: every category, Other (only when there is some) and
// Free (always), each max(4, width x bytes / capacity) wide once the bar has appeared and 0 before,
// 1.5 apart. They may together overflow `width`; the bar clips, it neither rescales nor wraps.
// Empty for a capacity below 1 byte.
std::vector<StorageBarPiece> storageBarPieces(
    const DiskSpaceInfo &info, qreal width, bool appeared);

// `value` through the C library's printf `format` (one %f conversion), so ties round as printf
// rounds them (7.25 with one decimal reads 7.2).
QString formatPercent(const char *format, double value);
