#include "ui/common/CleaningView.h"

#include "ui/common/Drawing.h"
#include "ui/common/Motion.h"
#include "ui/common/Palette.h"
#include "ui/common/ProgressRing.h"
#include "ui/common/SymbolPulse.h"
#include "ui/common/Typography.h"

#include <QFontMetricsF>
#include <QHideEvent>
#include <QPainter>
#include <QShowEvent>

#include <algorithm>

namespace {

constexpr qreal GlowSide = 160;
constexpr qreal RingSize = 110;
constexpr qreal GroupPadding = 28;
constexpr qreal TitlePadding = 8;
constexpr qreal PillPadX = 16;
constexpr qreal PillPadY = 8;
constexpr qreal PillSpacing = 6;
constexpr qreal PillSymbol = 12;
// The pill keeps this much of the screen free on each side before its text shortens.
constexpr qreal PillSideMargin = 24;

QList<QColor> ringColors()
{
    return { Palette::accentRed(), systemColor(SystemColor::Orange) };
}

qreal pillTextRoom(int viewWidth)
{
    return viewWidth - 2 * PillSideMargin - 2 * PillPadX - symbolExtent(PillSymbol) - PillSpacing;
}

} // namespace

CleaningView::CleaningView(const QString &itemName, double progress, QWidget *parent)
    : QWidget(parent)
    , m_itemName(itemName)
    , m_progress(progress)
    , m_ring(new ProgressRing(
          progress, 6, RingSize, ringColors(), ProgressRing::Percentage::Hidden, this))
{
    m_ring->setOpacity(m_opacity);
}

QString CleaningView::pillText(const QString &itemName, int viewWidth)
{
    return elideMiddle(
        itemName, textFont(TextStyle::Pill), std::max<qreal>(pillTextRoom(viewWidth), 0));
}

void CleaningView::setItemName(const QString &itemName)
{
    if (itemName == m_itemName)
        return;
    m_itemName = itemName;
    // The block is centred, so a pill that appears or disappears moves everything.
    m_ring->placeCentred(layoutFor(size()).groupCentre);
    update();
}

void CleaningView::setProgress(double progress)
{
    m_progress = progress;
    m_ring->setProgress(progress);
    const QPointF centre = layoutFor(size()).groupCentre;
    update(QRectF(centre.x() - RingSize / 2, centre.y() - RingSize / 2, RingSize, RingSize)
               .toAlignedRect());
}

CleaningView::Geometry CleaningView::layoutFor(const QSize &size) const
{
    const QFontMetricsF title(textFont(TextStyle::ProgressTitle));
    const QFontMetricsF pill(textFont(TextStyle::Pill));
    const bool hasPill = !m_itemName.isEmpty();
    const qreal pillHeight = std::max(pill.height(), symbolExtent(PillSymbol)) + 2 * PillPadY;
    const qreal block
        = GlowSide + GroupPadding + title.height() + TitlePadding + (hasPill ? pillHeight : 0);
    const qreal centreX = size.width() / 2.0;
    qreal y = (size.height() - block) / 2;
    Geometry geometry;
    geometry.groupCentre = QPointF(centreX, y + GlowSide / 2);
    y += GlowSide + GroupPadding;
    geometry.titleBaseline = y + title.ascent();
    y += title.height() + TitlePadding;
    if (hasPill) {
        const QString text = pillText(m_itemName, size.width());
        const qreal width
            = 2 * PillPadX + symbolExtent(PillSymbol) + PillSpacing + pill.horizontalAdvance(text);
        geometry.pill = QRectF(centreX - width / 2, y, width, pillHeight);
    }
    return geometry;
}

void CleaningView::resizeEvent(QResizeEvent *event)
{
    m_ring->placeCentred(layoutFor(size()).groupCentre);
    QWidget::resizeEvent(event);
}

void CleaningView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A window coming back from being minimised is not the screen coming on screen anew.
    if (event->spontaneous())
        return;
    m_opacity = 0;
    m_ring->setOpacity(0);
    Motion::animate(
        this, QStringLiteral("appear"), Motion::easeOut(0.3), 0, 1, [this](double value) {
            m_opacity = value;
            m_ring->setOpacity(value);
            update();
        });
    SymbolPulse::start(this, &m_symbolOpacity, [this] { return layoutFor(size()).groupCentre; });
}

void CleaningView::hideEvent(QHideEvent *event)
{
    if (!event->spontaneous())
        SymbolPulse::stop(this);
    QWidget::hideEvent(event);
}

void CleaningView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(m_opacity);
    const Geometry geometry = layoutFor(size());
    const QPointF centre = geometry.groupCentre;
    paintGlow(painter, centre, GlowSide / 2, withOpacity(Palette::accentRed(), 0.1));

    // Trash symbol over the percentage, 2 points apart, centred in the ring.
    const QFont percent = textFont(TextStyle::Percent);
    const QFontMetricsF percentMetrics(percent);
    const qreal symbol = symbolExtent(24);
    const qreal stack = symbol + 2 + percentMetrics.height();
    const qreal top = centre.y() - stack / 2;
    const QPainterPath trash
        = symbolPath(QStringLiteral("trash.fill"), 24).translated(centre.x(), top + symbol / 2);
    painter.save();
    painter.setOpacity(m_opacity * m_symbolOpacity);
    painter.setPen(Qt::NoPen);
    painter.setBrush(verticalGradient(trash.boundingRect(), ringColors()));
    painter.drawPath(trash);
    painter.restore();
    const QString percentText = ProgressRing::percentText(m_progress);
    const qreal percentWidth = textWidth(percentText, percent, Digits::Monospaced);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Palette::textSecondary());
    painter.drawPath(
        textPath(percentText, percent, Digits::Monospaced)
            .translated(centre.x() - percentWidth / 2, top + symbol + 2 + percentMetrics.ascent()));

    paintCentredLine(painter, tr("Cleaning up"), textFont(TextStyle::ProgressTitle), Qt::white,
        centre.x(), geometry.titleBaseline);

    if (geometry.pill.isEmpty())
        return;
    const QRectF pill = geometry.pill;
    painter.setPen(Qt::NoPen);
    painter.setBrush(whiteAt(0.06));
    painter.drawRoundedRect(pill, pill.height() / 2, pill.height() / 2);
    const qreal arrow = symbolExtent(PillSymbol);
    painter.setBrush(Palette::textTertiary());
    painter.drawPath(symbolPath(QStringLiteral("arrow.right.circle.fill"), PillSymbol)
                         .translated(pill.left() + PillPadX + arrow / 2, pill.center().y()));
    const QFont font = textFont(TextStyle::Pill);
    const QFontMetricsF metrics(font);
    painter.setFont(font);
    painter.setPen(Palette::textSecondary());
    painter.drawText(QPointF(pill.left() + PillPadX + arrow + PillSpacing,
                         pill.center().y() + (metrics.ascent() - metrics.descent()) / 2),
        pillText(m_itemName, width()));
}
