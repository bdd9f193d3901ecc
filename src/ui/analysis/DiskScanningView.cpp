#include "ui/analysis/DiskScanningView.h"

#include "platform/HomePath.h"
#include "ui/analysis/DiskCategoryColors.h"
#include "ui/common/Drawing.h"
#include "ui/common/Palette.h"

#include <QFile>
#include <QFontMetricsF>
#include <QPainter>

namespace {

constexpr qreal TitlePadding = 8;
constexpr qreal PathSpacing = 6;
constexpr qreal StopPadding = 28;
constexpr qreal PathPoint = 11;

} // namespace

DiskScanningView::DiskScanningView(std::string home, std::function<void()> onStop, QWidget *parent)
    : ScanningFrame({ .title = QStringLiteral("Analyzing Disk Space"),
                        .titleStyle = TextStyle::ScanTitle,
                        .colors = analyzerGradient(),
                        .ringSymbol = {},
                        .ringProgress = 0,
                        .percentage = ProgressRing::Percentage::Shown,
                        .entrance = Entrance::Immediate },
        std::move(onStop), parent)
    , m_home(std::move(home))
{
}

void DiskScanningView::setProgress(double progress)
{
    ring()->setProgress(progress);
}

void DiskScanningView::setLastCategory(const QString &name)
{
    if (name == m_lastCategory)
        return;
    m_lastCategory = name;
    // A new category name fades in; the waiting text comes back without animation.
    if (!name.isEmpty())
        animate(QStringLiteral("status"), Motion::easeInOut(0.2), 0.4, 1, [this](double v) {
            m_statusOpacity = v;
            update();
        });
    else {
        Motion::stop(this, QStringLiteral("status"));
        m_statusOpacity = 1;
    }
    update();
}

void DiskScanningView::setCurrentPath(const QString &path)
{
    if (path == m_currentPath)
        return;
    // Only the path line's coming or going moves the button; a new path is repainted in place.
    const bool lineChanged = path.isEmpty() != m_currentPath.isEmpty();
    m_currentPath = path;
    animate(QStringLiteral("path"), Motion::easeInOut(0.15), 0.5, 1, [this](double v) {
        m_pathOpacity = v;
        update();
    });
    if (lineChanged)
        relayout();
    else
        update();
}

QString DiskScanningView::statusText() const
{
    return m_lastCategory.isEmpty() ? QStringLiteral("Preparing scan\u2026")
                                    : QStringLiteral("Scanning: ") + m_lastCategory;
}

QString DiskScanningView::displayPath() const
{
    if (m_currentPath.isEmpty())
        return QString();
    return abbreviateHome(QFile::encodeName(m_currentPath).toStdString(), m_home);
}

qreal DiskScanningView::linesHeight() const
{
    const qreal status = QFontMetricsF(textFont(TextStyle::Body)).height();
    const qreal path = m_currentPath.isEmpty()
        ? 0
        : PathSpacing + QFontMetricsF(monospacedFont(PathPoint)).height();
    return TitlePadding + status + path + StopPadding;
}

DiskScanningView::Geometry DiskScanningView::layoutFor(const QSize &size) const
{
    const Frame frame = frameFor(size);
    const QFontMetricsF status(textFont(TextStyle::Body));
    const qreal statusTop = frame.linesTop + TitlePadding;
    const qreal pathTop = statusTop + status.height() + PathSpacing;
    return { frame, statusTop + status.ascent(),
        pathTop + QFontMetricsF(monospacedFont(PathPoint)).ascent() };
}

void DiskScanningView::paintLines(QPainter &painter)
{
    const Geometry g = layoutFor(size());
    painter.save();
    painter.setOpacity(contentOpacity() * m_statusOpacity);
    paintCentredLine(painter, elideMiddle(statusText(), textFont(TextStyle::Body), width() - 48.0),
        textFont(TextStyle::Body), Palette::textSecondary(), g.ringCentre.x(), g.statusBaseline);
    painter.restore();
    const QString path = displayPath();
    if (!path.isEmpty()) {
        painter.save();
        painter.setOpacity(contentOpacity() * m_pathOpacity);
        const qreal room = std::min<qreal>(350, width() - 48.0);
        paintCentredLine(painter, elideMiddle(path, monospacedFont(PathPoint), room),
            monospacedFont(PathPoint), Palette::textTertiary(), g.ringCentre.x(), g.pathBaseline);
        painter.restore();
    }
}
