#pragma once

#include "analysis/DiskSpaceService.h"
#include "platform/FileManagerReveal.h"

#include <QApplication>
#include <QEnterEvent>
#include <QImage>
#include <QMouseEvent>
#include <QWidget>

#include <cstdint>
#include <string>
#include <vector>

inline constexpr std::int64_t GB = 1'000'000'000;
inline constexpr std::int64_t MB = 1'000'000;

// Records what the screens ask the file manager to show.
class RecordingReveal : public FileManagerReveal
{
public:
    void selectItem(const std::string &path) override { selected.push_back(path); }
    void openFolder(const std::string &path) override { opened.push_back(path); }
    std::vector<std::string> selected;
    std::vector<std::string> opened;
};

inline DiskSpaceCategory category(
    const char *name, std::int64_t size, std::vector<std::string> paths = {})
{
    DiskSpaceCategory result;
    result.id = QUuid::createUuid();
    result.name = name;
    result.size = size;
    result.icon = "folder.fill";
    result.paths = std::move(paths);
    return result;
}

inline DiskSpaceInfo diskInfo(std::int64_t total, std::int64_t used, std::int64_t free,
    std::vector<DiskSpaceCategory> categories, std::int64_t purgeable = 0)
{
    DiskSpaceInfo info;
    info.totalCapacity = total;
    info.usedSpace = used;
    info.freeSpace = free;
    info.purgeableSpace = purgeable;
    info.categories = std::move(categories);
    return info;
}

// The dashboard sample: 500 GB with five categories, some other space and free space.
inline DiskSpaceInfo sampleDisk()
{
    return diskInfo(500 * GB, 312 * GB, 188 * GB,
        { category("Applications", 120 * GB, { "/opt", "/home/dev/.local/share/flatpak/app" }),
            category("Developer", 80 * GB, { "/home/dev/.cargo", "/home/dev/.gradle" }),
            category("User Cache", 40 * GB, { "/home/dev/.cache" }),
            category("Documents", 25 * GB, { "/home/dev/Documents" }),
            category("Python Environments", 12 * GB, { "/home/dev/.pyenv" }) });
}

inline void sendMouseMove(QWidget &widget, const QPointF &at)
{
    QMouseEvent move(
        QEvent::MouseMove, at, widget.mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&widget, &move);
}

inline void sendEnter(QWidget &widget)
{
    const QPointF centre = QRectF(widget.rect()).center();
    QEnterEvent enter(centre, centre, widget.mapToGlobal(centre));
    QApplication::sendEvent(&widget, &enter);
}

inline void sendLeave(QWidget &widget)
{
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&widget, &leave);
}

inline QImage renderImage(QWidget &widget)
{
    QImage image(widget.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

inline bool near(const QColor &a, const QColor &b, int tolerance = 10)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
        && std::abs(a.blue() - b.blue()) <= tolerance;
}
