#include "ui/analysis/DiskScanningView.h"

#include "platform/HomePath.h"
#include "ui/analysis/DiskCategoryColors.h"
#include "ui/common/ActionButtons.h"
#include "ui/common/Drawing.h"
#include "ui/common/Motion.h"
#include "ui/common/Palette.h"
#include "ui/common/ProgressRing.h"
#include "ui/common/Typography.h"

#include <QFile>
#include <QFontMetricsF>
#include <QPainter>

namespace {

constexpr qreal GlowSide = 160;

} // namespace

DiskScanningView::DiskScanningView(std::string home, std::function<void()> onStop, QWidget *parent)
    : QWidget(parent)
    , m_home(std::move(home))
    , m_onStop(std::move(onStop))
    , m_ring(new ProgressRing(0, 5, 110, analyzerGradient(), ProgressRing::Percentage::Shown, this))
    , m_stop(new SecondaryActionButton(
          QStringLiteral("Stop Scan"), QStringLiteral("stop.fill"),
          [this] {
              if (m_onStop)
                  m_onStop();
          },
          this))
{
    m_stop->setObjectName(QStringLiteral("stopScanButton"));
}

void DiskScanningView::setProgress(double progress)
{
    m_ring->setProgress(progress);
}

void DiskScanningView::setLastCategory(const QString &name)
{
    if (name == m_lastCategory)
        return;
    m_lastCategory = name;
    // A new category name fades in; the waiting text comes back without animation.
    if (!name.isEmpty())
        Motion::animate(
            this, QStringLiteral("status"), Motion::easeInOut(0.2), 0.4, 1, [this](double v) {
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
    m_currentPath = path;
    Motion::animate(
        this, QStringLiteral("path"), Motion::easeInOut(0.15), 0.5, 1, [this](double v) {
            m_pathOpacity = v;
            update();
        });
    relayout();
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

DiskScanningView::Geometry DiskScanningView::layoutFor(const QSize &size) const
{
    const QFontMetricsF title(textFont(TextStyle::ScanTitle));
    const QFontMetricsF status(textFont(TextStyle::Body));
    const QFontMetricsF path(monospacedFont(11));
    const bool hasPath = !m_currentPath.isEmpty();
    const qreal statusBlock = status.height() + (hasPath ? 6 + path.height() : 0);
    const QSize stop = m_stop->capsuleSize();
    const qreal block = GlowSide + 24 + title.height() + 8 + statusBlock + 28 + stop.height();
    const qreal centreX = size.width() / 2.0;
    qreal y = (size.height() - block) / 2;
    Geometry g;
    g.ringCentre = QPointF(centreX, y + GlowSide / 2);
    y += GlowSide + 24;
    g.titleBaseline = y + title.ascent();
    y += title.height() + 8;
    g.statusBaseline = y + status.ascent();
    y += status.height() + 6;
    g.pathBaseline = y + path.ascent();
    y = g.statusBaseline - status.ascent() + statusBlock + 28;
    g.stopTopLeft = QPoint(qRound(centreX - stop.width() / 2.0), qRound(y));
    return g;
}

void DiskScanningView::relayout()
{
    const Geometry g = layoutFor(size());
    m_ring->placeCentred(g.ringCentre);
    m_stop->placeCapsule(g.stopTopLeft);
    update();
}

void DiskScanningView::resizeEvent(QResizeEvent *event)
{
    relayout();
    QWidget::resizeEvent(event);
}

void DiskScanningView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Geometry g = layoutFor(size());
    const QColor green = analyzerGradient().front();
    paintGlow(painter, g.ringCentre, GlowSide / 2, withOpacity(green, 0.12));

    paintCentredLine(painter, QStringLiteral("Analyzing Disk Space"),
        textFont(TextStyle::ScanTitle), Qt::white, g.ringCentre.x(), g.titleBaseline);
    painter.save();
    painter.setOpacity(m_statusOpacity);
    paintCentredLine(painter, elideMiddle(statusText(), textFont(TextStyle::Body), width() - 48.0),
        textFont(TextStyle::Body), Palette::textSecondary(), g.ringCentre.x(), g.statusBaseline);
    painter.restore();
    const QString path = displayPath();
    if (!path.isEmpty()) {
        painter.save();
        painter.setOpacity(m_pathOpacity);
        const qreal room = std::min<qreal>(350, width() - 48.0);
        paintCentredLine(painter, elideMiddle(path, monospacedFont(11), room), monospacedFont(11),
            Palette::textTertiary(), g.ringCentre.x(), g.pathBaseline);
        painter.restore();
    }
}
