#include "ui/analysis/DiskLegend.h"

#include "platform/ByteCountFormatter.h"
#include "ui/analysis/DiskCategoryColors.h"
#include "ui/common/Palette.h"

#include <algorithm>
#include <cstdio>

namespace {

double percentOf(std::int64_t bytes, std::int64_t total)
{
    return static_cast<double>(bytes) / static_cast<double>(total) * 100.0;
}

} // namespace

std::vector<LegendItem> legendItems(
    const DiskSpaceInfo &info, const std::optional<QString> &hovered)
{
    const std::int64_t total = info.totalCapacity;
    if (total < 1)
        return {};
    std::vector<LegendItem> items;
    for (const DiskSpaceCategory &category : info.categories) {
        const QString name = QString::fromStdString(category.name);
        items.push_back({ name, category.size, categoryColors(name),
            percentOf(category.size, total), name, hovered && *hovered == name });
    }
    const std::int64_t other = info.otherSpace();
    if (other > 0)
        items.push_back({ QStringLiteral("Other"), other, { whiteAt(0.25), whiteAt(0.15) },
            percentOf(other, total), std::nullopt, false });
    items.push_back({ QStringLiteral("Free Space"), info.freeSpace,
        { whiteAt(0.08), whiteAt(0.04) }, percentOf(info.freeSpace, total), std::nullopt, false });
    return items;
}

QString percentageText(double percentage)
{
    return formatPercent("%.1f%%", percentage);
}

double sharePercentage(std::int64_t size, std::int64_t totalDisk)
{
    return totalDisk > 0 ? percentOf(size, totalDisk) : 0.0;
}

std::vector<StorageLegendEntry> storageLegendEntries(const DiskSpaceInfo &info)
{
    std::vector<StorageLegendEntry> entries {
        { QStringLiteral("Used"), Palette::accentBlue(), info.usedSpace },
        { QStringLiteral("Free"), whiteAt(0.2), info.freeSpace },
    };
    if (info.purgeableSpace > 0)
        entries.push_back(
            { QStringLiteral("Purgeable"), Palette::accentAmber(), info.purgeableSpace });
    return entries;
}

QString storageLegendText(const StorageLegendEntry &entry)
{
    return entry.label + QStringLiteral(": ") + formatByteCount(entry.bytes);
}

std::vector<StorageBarPiece> storageBarPieces(const DiskSpaceInfo &info, qreal width, bool appeared)
{
    const std::int64_t total = info.totalCapacity;
    if (total < 1)
        return {};
    std::vector<StorageBarPiece> pieces;
    qreal x = 0;
    auto add = [&](QString id, std::int64_t bytes, QList<QColor> colors, bool interactive,
                   QString label) {
        const qreal pieceWidth = appeared ? std::max(StorageBarMinimumWidth,
                                     width * static_cast<qreal>(bytes) / static_cast<qreal>(total))
                                          : 0;
        if (!pieces.empty())
            x += StorageBarGap;
        pieces.push_back({ std::move(id), bytes, x, pieceWidth, std::move(colors), interactive,
            label + QStringLiteral(": ") + formatByteCount(bytes) });
        x += pieceWidth;
    };
    for (const DiskSpaceCategory &category : info.categories) {
        const QString name = QString::fromStdString(category.name);
        add(name, category.size, categoryColors(name), true, name);
    }
    const std::int64_t other = info.otherSpace();
    if (other > 0)
        add(QStringLiteral("__other"), other, { whiteAt(0.12) }, false, QStringLiteral("Other"));
    add(QStringLiteral("__free"), info.freeSpace, { whiteAt(0.05) }, false, QStringLiteral("Free"));
    return pieces;
}

QString formatPercent(const char *format, double value)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, format, value);
    return QString::fromLatin1(buffer);
}
