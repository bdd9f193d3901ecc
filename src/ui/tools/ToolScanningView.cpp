#include "ui/tools/ToolScanningView.h"

#include "ui/common/ActionButtons.h"
#include "ui/common/Drawing.h"
#include "ui/common/Motion.h"
#include "ui/common/Palette.h"
#include "ui/common/ProgressRing.h"
#include "ui/common/SymbolPulse.h"
#include "ui/common/Typography.h"
#include "ui/tools/RowPainting.h"
#include "ui/tools/ToolTexts.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QShowEvent>

#include <algorithm>

namespace {

constexpr qreal GlowSide = 160;
constexpr qreal RingSize = 110;
constexpr qreal RingLine = 5;
constexpr qreal RingPadding = 24;
constexpr qreal TitlePadding = 8;
constexpr qreal CapsulePadX = 14;
constexpr qreal CapsulePadY = 8;
constexpr qreal CapsuleSpacing = 6;
constexpr qreal CapsuleSymbolPoint = 12;
constexpr qreal CapsulePadding = 16;
constexpr qreal RingSymbolPoint = 28;

} // namespace

ToolScanningView::ToolScanningView(
    ToolSection section, std::function<void()> onStop, QWidget *parent)
    : QWidget(parent)
    , m_section(section)
    , m_ring(new ProgressRing(toolSectionLook(section).showsRingProgress ? 0.0 : -1.0, RingLine,
          RingSize, toolSectionLook(section).colors,
          toolSectionLook(section).showsRingProgress ? ProgressRing::Percentage::Shown
                                                     : ProgressRing::Percentage::Hidden,
          this))
    , m_stop(new SecondaryActionButton(
          QStringLiteral("Stop Scan"), QStringLiteral("stop.fill"), std::move(onStop), this))
{
    m_stop->setObjectName(QStringLiteral("stopScanButton"));
}

bool ToolScanningView::showsRingSymbol() const
{
    return !toolSectionLook(m_section).ringSymbol.isEmpty();
}

QString ToolScanningView::capsuleText() const
{
    return foundCapsuleText(toolSectionLook(m_section).foundFormat, m_found);
}

void ToolScanningView::setFoundCount(std::int64_t count)
{
    if (count == m_found)
        return;
    const bool wasShown = m_found > 0;
    m_found = count;
    relayout();
    if (wasShown == (count > 0))
        return;
    Motion::animate(this, QStringLiteral("capsule"), Motion::easeInOut(0.2), m_capsuleOpacity,
        count > 0 ? 1.0 : 0.0, [this](double value) {
            m_capsuleOpacity = value;
            update();
        });
}

void ToolScanningView::setProgress(double progress)
{
    if (toolSectionLook(m_section).showsRingProgress)
        m_ring->setProgress(progress);
}

QSizeF ToolScanningView::capsuleSize() const
{
    const QFontMetricsF metrics(textFont(TextStyle::Status));
    const qreal symbol = symbolExtent(CapsuleSymbolPoint);
    return QSizeF(
        2 * CapsulePadX + symbol + CapsuleSpacing + metrics.horizontalAdvance(capsuleText()),
        2 * CapsulePadY + std::max(symbol, metrics.height()));
}

ToolScanningView::Geometry ToolScanningView::layoutFor(const QSize &size) const
{
    const QFontMetricsF title(textFont(TextStyle::ProgressTitle));
    const QSizeF capsule = capsuleSize();
    const QSize stop = m_stop->capsuleSize();
    const qreal block = GlowSide + RingPadding + title.height() + TitlePadding + capsule.height()
        + CapsulePadding + stop.height();
    const qreal centreX = size.width() / 2.0;
    qreal y = (size.height() - block) / 2;
    Geometry g;
    g.ringCentre = QPointF(centreX, y + GlowSide / 2);
    y += GlowSide + RingPadding;
    g.titleBaseline = y + title.ascent();
    y += title.height() + TitlePadding;
    g.capsule = QRectF(centreX - capsule.width() / 2, y, capsule.width(), capsule.height());
    y += capsule.height() + CapsulePadding;
    g.stopTopLeft = QPoint(qRound(centreX - stop.width() / 2.0), qRound(y));
    return g;
}

void ToolScanningView::relayout()
{
    const Geometry g = layoutFor(size());
    m_ring->placeCentred(g.ringCentre);
    m_stop->placeCapsule(g.stopTopLeft);
    update();
}

void ToolScanningView::resizeEvent(QResizeEvent *event)
{
    relayout();
    QWidget::resizeEvent(event);
}

void ToolScanningView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    relayout();
    if (event->spontaneous() || !showsRingSymbol())
        return;
    // The symbol in the ring pulses for as long as the scan is shown.
    SymbolPulse::start(this, &m_symbolOpacity, [this] { return layoutFor(size()).ringCentre; });
}

void ToolScanningView::hideEvent(QHideEvent *event)
{
    if (!event->spontaneous())
        SymbolPulse::stop(this);
    QWidget::hideEvent(event);
}

void ToolScanningView::paintEvent(QPaintEvent *)
{
    const ToolSectionLook &look = toolSectionLook(m_section);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Geometry g = layoutFor(size());

    // The glow: the section's first colour at 0.12, held to radius 20, clear at 80.
    QRadialGradient glow(g.ringCentre, GlowSide / 2);
    glow.setColorAt(0, withOpacity(look.colors.front(), 0.12));
    glow.setColorAt(20.0 / (GlowSide / 2), withOpacity(look.colors.front(), 0.12));
    glow.setColorAt(1, Qt::transparent);
    painter.setPen(Qt::NoPen);
    painter.setBrush(glow);
    painter.drawEllipse(g.ringCentre, GlowSide / 2, GlowSide / 2);

    if (showsRingSymbol()) {
        const QPainterPath symbol
            = symbolPath(look.ringSymbol, RingSymbolPoint).translated(g.ringCentre);
        painter.save();
        painter.setOpacity(m_symbolOpacity);
        painter.setBrush(diagonalGradient(symbol.boundingRect(), look.colors));
        painter.drawPath(symbol);
        painter.restore();
    }

    paintCentredLine(painter, look.scanningTitle, textFont(TextStyle::ProgressTitle), Qt::white,
        g.ringCentre.x(), g.titleBaseline);

    if (m_capsuleOpacity > 0) {
        painter.save();
        painter.setOpacity(m_capsuleOpacity);
        painter.setPen(Qt::NoPen);
        painter.setBrush(whiteAt(0.06));
        painter.drawRoundedRect(g.capsule, g.capsule.height() / 2, g.capsule.height() / 2);
        const qreal symbol = symbolExtent(CapsuleSymbolPoint);
        const QRectF symbolFrame(
            g.capsule.left() + CapsulePadX, g.capsule.center().y() - symbol / 2, symbol, symbol);
        paintSymbol(
            painter, symbolFrame, look.capsuleSymbol, CapsuleSymbolPoint, look.capsuleColor);
        const QFontMetricsF metrics(textFont(TextStyle::Status));
        painter.setFont(textFont(TextStyle::Status));
        painter.setPen(Palette::textSecondary());
        painter.drawText(QPointF(symbolFrame.right() + CapsuleSpacing,
                             g.capsule.center().y() - metrics.height() / 2 + metrics.ascent()),
            capsuleText());
        painter.restore();
    }
}
