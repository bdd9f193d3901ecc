#include "ui/common/SymbolPulse.h"

#include "ui/common/Motion.h"

#include <QRectF>
#include <QWidget>

namespace {

const QString PulseKey = QStringLiteral("pulse");
// The square repainted on each step: the 28-point symbol with room for its glow.
constexpr qreal RepaintSide = 60;

} // namespace

void SymbolPulse::start(QWidget *owner, double *opacity, std::function<QPointF()> centre)
{
    Motion::animate(owner, PulseKey, Motion::easeInOut(1.0).repeatingForever(true), 0.35, 1.0,
        [owner, opacity, centre = std::move(centre)](double value) {
            *opacity = value;
            const QPointF c = centre();
            owner->update(
                QRectF(c.x() - RepaintSide / 2, c.y() - RepaintSide / 2, RepaintSide, RepaintSide)
                    .toAlignedRect());
        });
}

void SymbolPulse::stop(QWidget *owner)
{
    Motion::stop(owner, PulseKey);
}
