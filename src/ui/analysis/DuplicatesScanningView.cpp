#include "ui/analysis/DuplicatesScanningView.h"

#include "ui/common/ActionButtons.h"
#include "ui/common/Drawing.h"
#include "ui/common/Motion.h"
#include "ui/common/Palette.h"
#include "ui/common/ProgressRing.h"
#include "ui/common/Typography.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

namespace {

constexpr qreal GlowSide = 160;

QList<QColor> tealMint()
{
    return { systemColor(SystemColor::Teal), systemColor(SystemColor::Mint) };
}

} // namespace

DuplicatesScanningView::DuplicatesScanningView(std::function<void()> onStop, QWidget *parent)
    : QWidget(parent)
    , m_onStop(std::move(onStop))
    , m_stop(new SecondaryActionButton(
          QStringLiteral("Stop Scan"), QStringLiteral("stop.fill"),
          [this] {
              if (m_onStop)
                  m_onStop();
          },
          this))
{
    m_stop->setObjectName(QStringLiteral("stopScanButton"));
    makeRing();
}

void DuplicatesScanningView::makeRing()
{
    // The percentage shows exactly while the fraction is known; the ring fixes that when made.
    delete m_ring;
    m_ring = new ProgressRing(m_progress, 5, 110, tealMint(),
        m_progress >= 0 ? ProgressRing::Percentage::Shown : ProgressRing::Percentage::Hidden, this);
    m_ring->show();
    relayout();
}

void DuplicatesScanningView::setProgress(double progress)
{
    const bool wasKnown = m_progress >= 0;
    m_progress = progress;
    if ((progress >= 0) != wasKnown)
        makeRing();
    else
        m_ring->setProgress(progress);
}

void DuplicatesScanningView::setPhase(const QString &phase)
{
    const bool wasShown = !m_phase.isEmpty();
    m_phase = phase;
    if (wasShown != !phase.isEmpty())
        Motion::animate(this, QStringLiteral("phase"), Motion::easeInOut(0.2), m_phaseOpacity,
            phase.isEmpty() ? 0.0 : 1.0, [this](double v) {
                m_phaseOpacity = v;
                update();
            });
    update();
}

void DuplicatesScanningView::setFilesScanned(std::int64_t count)
{
    const bool wasShown = m_filesScanned > 0;
    m_filesScanned = count;
    if (wasShown != (count > 0))
        Motion::animate(this, QStringLiteral("capsule"), Motion::easeInOut(0.2), m_capsuleOpacity,
            count > 0 ? 1.0 : 0.0, [this](double v) {
                m_capsuleOpacity = v;
                update();
            });
    relayout();
}

QString DuplicatesScanningView::phaseText() const
{
    return m_phase.isEmpty() ? QStringLiteral(" ") : m_phase;
}

QString DuplicatesScanningView::capsuleText() const
{
    return QString::number(m_filesScanned) + QStringLiteral(" files processed");
}

DuplicatesScanningView::Geometry DuplicatesScanningView::layoutFor(const QSize &size) const
{
    const QFontMetricsF title(textFont(TextStyle::ProgressTitle));
    const QFontMetricsF phase(textFont(TextStyle::Status));
    const QFontMetricsF count(textFont(TextStyle::Status));
    const qreal capsuleWidth
        = symbolExtent(12) + 6 + textWidth(capsuleText(), textFont(TextStyle::Status)) + 28;
    const qreal capsuleHeight = std::max(symbolExtent(12), count.height()) + 16;
    const QSize stop = m_stop->capsuleSize();
    const qreal block = GlowSide + 24 + title.height() + 4 + phase.height() + 4 + capsuleHeight + 16
        + stop.height();
    const qreal centreX = size.width() / 2.0;
    qreal y = (size.height() - block) / 2;
    Geometry g;
    g.ringCentre = QPointF(centreX, y + GlowSide / 2);
    y += GlowSide + 24;
    g.titleBaseline = y + title.ascent();
    y += title.height() + 4;
    g.phaseBaseline = y + phase.ascent();
    y += phase.height() + 4;
    g.capsule = QRectF(centreX - capsuleWidth / 2, y, capsuleWidth, capsuleHeight);
    y += capsuleHeight + 16;
    g.stopTopLeft = QPoint(qRound(centreX - stop.width() / 2.0), qRound(y));
    return g;
}

void DuplicatesScanningView::relayout()
{
    const Geometry g = layoutFor(size());
    if (m_ring)
        m_ring->placeCentred(g.ringCentre);
    m_stop->placeCapsule(g.stopTopLeft);
    update();
}

void DuplicatesScanningView::resizeEvent(QResizeEvent *event)
{
    relayout();
    QWidget::resizeEvent(event);
}

void DuplicatesScanningView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Geometry g = layoutFor(size());
    const QColor teal = systemColor(SystemColor::Teal);
    paintGlow(painter, g.ringCentre, GlowSide / 2, withOpacity(teal, 0.12));

    paintCentredLine(painter, QStringLiteral("Scanning for Duplicates"),
        textFont(TextStyle::ProgressTitle), Qt::white, g.ringCentre.x(), g.titleBaseline);

    if (m_phaseOpacity > 0 && !m_phase.isEmpty()) {
        painter.save();
        painter.setOpacity(m_phaseOpacity);
        painter.setPen(Qt::NoPen);
        const QString shown = elideMiddle(m_phase, textFont(TextStyle::Status), width() - 48.0);
        const qreal w = textWidth(shown, textFont(TextStyle::Status));
        const QPainterPath text = textPath(shown, textFont(TextStyle::Status))
                                      .translated(g.ringCentre.x() - w / 2, g.phaseBaseline);
        painter.setBrush(horizontalGradient(text.boundingRect(), tealMint()));
        painter.drawPath(text);
        painter.restore();
    }

    if (m_capsuleOpacity > 0) {
        painter.save();
        painter.setOpacity(m_capsuleOpacity);
        painter.setPen(Qt::NoPen);
        const QRectF capsule = g.capsule;
        painter.setBrush(whiteAt(0.06));
        painter.drawRoundedRect(capsule, capsule.height() / 2, capsule.height() / 2);
        const qreal mid = capsule.center().y();
        const qreal symbol = symbolExtent(12);
        painter.setBrush(teal);
        painter.drawPath(symbolPath(QStringLiteral("doc.on.doc"), 12)
                             .translated(capsule.left() + 14 + symbol / 2, mid));
        const QFontMetricsF count(textFont(TextStyle::Status));
        painter.setFont(textFont(TextStyle::Status));
        painter.setPen(Palette::textSecondary());
        painter.drawText(
            QPointF(capsule.left() + 14 + symbol + 6, mid + (count.ascent() - count.descent()) / 2),
            capsuleText());
        painter.restore();
    }
}
