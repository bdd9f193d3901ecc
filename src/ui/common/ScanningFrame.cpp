#include "ui/common/ScanningFrame.h"

#include "ui/common/ActionButtons.h"
#include "ui/common/Drawing.h"
#include "ui/common/Icons.h"
#include "ui/common/Palette.h"
#include "ui/common/SymbolPulse.h"

#include <QFontMetricsF>
#include <QHideEvent>
#include <QPainter>
#include <QShowEvent>

#include <algorithm>

namespace {

constexpr qreal GlowSide = 160;
constexpr qreal RingSize = 110;
constexpr qreal RingLine = 5;
constexpr qreal RingPadding = 24;
constexpr qreal RingSymbolPoint = 28;
constexpr qreal CapsulePadX = 14;
constexpr qreal CapsulePadY = 8;
constexpr qreal CapsuleSpacing = 6;
constexpr qreal CapsuleSymbolPoint = 12;

} // namespace

ScanningFrame::ScanningFrame(Look look, std::function<void()> onStop, QWidget *parent)
    : QWidget(parent)
    , m_look(std::move(look))
    , m_ring(new ProgressRing(
          m_look.ringProgress, RingLine, RingSize, m_look.colors, m_look.percentage, this))
{
    if (onStop) {
        m_stop = new SecondaryActionButton(
            tr("Stop Scan"), QStringLiteral("stop.fill"), std::move(onStop), this);
        m_stop->setObjectName(QStringLiteral("stopScanButton"));
    }
    if (m_look.entrance == Entrance::FadeIn) {
        m_opacity = 0;
        m_ring->setOpacity(0);
        if (m_stop)
            m_stop->setOpacity(0);
    }
}

ScanningFrame::Frame ScanningFrame::frameFor(const QSize &size) const
{
    const QFontMetricsF title(textFont(m_look.titleStyle));
    const QSize stop = m_stop ? m_stop->capsuleSize() : QSize();
    const qreal block = GlowSide + RingPadding + title.height() + linesHeight() + stop.height();
    const qreal centreX = size.width() / 2.0;
    // A window too short for the stack cuts its foot, never the title.
    qreal y = std::max(0.0, (size.height() - block) / 2);
    Frame frame;
    frame.ringCentre = QPointF(centreX, y + GlowSide / 2);
    y += GlowSide + RingPadding;
    frame.titleBaseline = y + title.ascent();
    frame.linesTop = y + title.height();
    frame.stopTopLeft
        = QPoint(qRound(centreX - stop.width() / 2.0), qRound(frame.linesTop + linesHeight()));
    return frame;
}

QSizeF ScanningFrame::countCapsuleSize(const QString &text)
{
    const QFontMetricsF metrics(textFont(TextStyle::Status));
    const qreal symbol = symbolExtent(CapsuleSymbolPoint);
    return QSizeF(2 * CapsulePadX + symbol + CapsuleSpacing + metrics.horizontalAdvance(text),
        2 * CapsulePadY + std::max(symbol, metrics.height()));
}

void ScanningFrame::paintCountCapsule(QPainter &painter, const QRectF &capsule,
    const QString &symbol, const QColor &color, const QString &text)
{
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.setBrush(whiteAt(0.06));
    painter.drawRoundedRect(capsule, capsule.height() / 2, capsule.height() / 2);
    const qreal side = symbolExtent(CapsuleSymbolPoint);
    const QPointF symbolCentre(capsule.left() + CapsulePadX + side / 2, capsule.center().y());
    painter.setBrush(color);
    painter.drawPath(symbolPath(symbol, CapsuleSymbolPoint).translated(symbolCentre));
    const QFont font = textFont(TextStyle::Status);
    const QFontMetricsF metrics(font);
    painter.setFont(font);
    painter.setPen(Palette::textSecondary());
    painter.drawText(QPointF(capsule.left() + CapsulePadX + side + CapsuleSpacing,
                         capsule.center().y() - metrics.height() / 2 + metrics.ascent()),
        text);
    painter.restore();
}

void ScanningFrame::relayout()
{
    const Frame frame = frameFor(size());
    m_ring->placeCentred(frame.ringCentre);
    if (m_stop)
        m_stop->placeCapsule(frame.stopTopLeft);
    update();
}

void ScanningFrame::remakeRing(double progress, ProgressRing::Percentage percentage)
{
    // The ring fixes whether it shows its percentage when it is made.
    delete m_ring;
    m_ring = new ProgressRing(progress, RingLine, RingSize, m_look.colors, percentage, this);
    m_ring->setOpacity(m_opacity);
    m_ring->show();
    relayout();
}

void ScanningFrame::animate(const QString &key, const Motion::Timing &timing, double from,
    double to, std::function<void(double)> apply)
{
    if (m_painted) {
        Motion::animate(this, key, timing, from, to, std::move(apply));
        return;
    }
    // A router builds its screen as the flow turns to scanning, before the flow clears the last
    // scan's figures: animating that clearing would show the last scan's total fading out.
    Motion::stop(this, key);
    apply(to);
}

void ScanningFrame::resizeEvent(QResizeEvent *event)
{
    relayout();
    QWidget::resizeEvent(event);
}

void ScanningFrame::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    relayout();
    if (event->spontaneous())
        return;
    if (m_look.entrance == Entrance::FadeIn) {
        m_opacity = 0;
        Motion::animate(
            this, QStringLiteral("appear"), Motion::easeOut(0.3), 0, 1, [this](double value) {
                m_opacity = value;
                m_ring->setOpacity(value);
                if (m_stop)
                    m_stop->setOpacity(value);
                update();
            });
    }
    // The symbol in the ring breathes for as long as the scan is shown.
    if (!m_look.ringSymbol.isEmpty())
        SymbolPulse::start(this, &m_symbolOpacity, [this] { return frameFor(size()).ringCentre; });
}

void ScanningFrame::hideEvent(QHideEvent *event)
{
    if (!event->spontaneous())
        SymbolPulse::stop(this);
    QWidget::hideEvent(event);
}

void ScanningFrame::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(m_opacity);
    const Frame frame = frameFor(size());
    if (!m_look.colors.isEmpty())
        paintGlow(
            painter, frame.ringCentre, GlowSide / 2, withOpacity(m_look.colors.first(), 0.12));

    if (!m_look.ringSymbol.isEmpty()) {
        const QPainterPath symbol
            = symbolPath(m_look.ringSymbol, RingSymbolPoint).translated(frame.ringCentre);
        painter.save();
        painter.setOpacity(m_opacity * m_symbolOpacity);
        painter.setPen(Qt::NoPen);
        painter.setBrush(diagonalGradient(symbol.boundingRect(), m_look.colors));
        painter.drawPath(symbol);
        painter.restore();
    }

    paintCentredLine(painter, m_look.title, textFont(m_look.titleStyle), Qt::white,
        frame.ringCentre.x(), frame.titleBaseline);
    paintLines(painter);
    m_painted = true;
}
