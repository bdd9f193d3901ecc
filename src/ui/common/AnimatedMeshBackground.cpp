#include "ui/common/AnimatedMeshBackground.h"

#include "ui/common/Palette.h"

#include <QPaintEvent>
#include <QPainter>
#include <QRadialGradient>

#include <cmath>

namespace {

void paintBlob(QPainter &painter, const QRectF &ellipse, const QPointF &centre, qreal radius,
    const QColor &color)
{
    QRadialGradient gradient(centre, radius);
    gradient.setColorAt(0, color);
    gradient.setColorAt(1, withOpacity(color, 0));
    painter.setBrush(gradient);
    painter.drawEllipse(ellipse);
}

} // namespace

AnimatedMeshBackground::AnimatedMeshBackground(QWidget *parent)
    : QWidget(parent)
    , m_phase(2 * M_PI)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void AnimatedMeshBackground::setPhase(qreal phase)
{
    m_phase = phase;
    update();
}

void AnimatedMeshBackground::paint(QPainter &painter, const QRectF &area, qreal phase)
{
    painter.save();
    painter.fillRect(area, Palette::appBackground());
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.translate(area.topLeft());
    const qreal w = area.width();
    const qreal h = area.height();
    paintBlob(painter,
        QRectF(0.05 * w + 20 * std::sin(phase), 15 * std::cos(phase), 0.6 * w, 0.5 * h),
        QPointF(0.3 * w, 0.25 * h), 0.4 * w, withOpacity(Palette::accentBlue(), 0.06));
    paintBlob(painter,
        QRectF(0.5 * w + 25 * std::cos(0.7 * phase), 0.5 * h + 20 * std::sin(0.7 * phase), 0.5 * w,
            0.5 * h),
        QPointF(0.75 * w, 0.7 * h), 0.35 * w, withOpacity(systemColor(SystemColor::Purple), 0.04));
    painter.restore();
}

void AnimatedMeshBackground::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    painter.setClipRegion(event->region());
    paint(painter, rect(), m_phase);
}
