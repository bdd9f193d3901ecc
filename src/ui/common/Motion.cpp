#include "ui/common/Motion.h"

#include <QVariantAnimation>

#include <algorithm>
#include <atomic>
#include <cmath>

namespace Motion {

namespace {

std::atomic<bool> g_enabled { true };

// A spring is taken as settled when its envelope falls under a thousandth of the distance.
constexpr double SettleThreshold = 1000.0;

QString objectKey(const QString &key)
{
    return QStringLiteral("qb-motion:") + key;
}

double springValue(double response, double damping, double t)
{
    const double omega = 2 * M_PI / std::max(response, 0.001);
    const double zeta = std::clamp(damping, 0.01, 1.0);
    const double decay = std::exp(-zeta * omega * t);
    if (zeta >= 1.0)
        return 1 - decay * (1 + omega * t);
    const double omegaD = omega * std::sqrt(1 - zeta * zeta);
    return 1 - decay * (std::cos(omegaD * t) + zeta * omega / omegaD * std::sin(omegaD * t));
}

} // namespace

Timing Timing::delayed(double seconds) const
{
    Timing result = *this;
    result.delay = seconds;
    return result;
}

Timing Timing::repeatingForever(bool autoreverses) const
{
    Timing result = *this;
    result.repeat = autoreverses ? Repeat::ForeverReversing : Repeat::Forever;
    return result;
}

Timing linear(double seconds)
{
    return Timing { Curve::Linear, seconds };
}

Timing easeOut(double seconds)
{
    return Timing { Curve::EaseOut, seconds };
}

Timing easeInOut(double seconds)
{
    return Timing { Curve::EaseInOut, seconds };
}

Timing spring(double response, double dampingFraction)
{
    Timing timing { Curve::Spring };
    timing.response = response;
    timing.dampingFraction = dampingFraction;
    return timing;
}

double runLength(const Timing &timing)
{
    if (timing.curve != Curve::Spring)
        return std::max(timing.duration, 0.0);
    const double omega = 2 * M_PI / std::max(timing.response, 0.001);
    const double zeta = std::clamp(timing.dampingFraction, 0.01, 1.0);
    return std::log(SettleThreshold) / (zeta * omega);
}

double progressAt(const Timing &timing, double seconds)
{
    const double length = runLength(timing);
    if (length <= 0 || seconds >= length)
        return 1.0;
    const double t = std::max(seconds, 0.0);
    const double x = t / length;
    switch (timing.curve) {
    case Curve::Linear:
        return x;
    case Curve::EaseOut:
        return 1 - (1 - x) * (1 - x);
    case Curve::EaseInOut:
        return x < 0.5 ? 2 * x * x : 1 - 2 * (1 - x) * (1 - x);
    case Curve::Spring:
        return springValue(timing.response, timing.dampingFraction, t);
    }
    return 1.0;
}

void setEnabled(bool enabled)
{
    g_enabled.store(enabled);
}

bool isEnabled()
{
    return g_enabled.load();
}

void stop(QObject *owner, const QString &key)
{
    const QString name = objectKey(key);
    const auto running = owner->findChildren<QVariantAnimation *>(name, Qt::FindDirectChildrenOnly);
    for (QVariantAnimation *animation : running) {
        animation->stop();
        animation->deleteLater();
        animation->setObjectName(QString());
    }
}

void animate(QObject *owner, const QString &key, const Timing &timing, double from, double to,
    std::function<void(double)> apply)
{
    stop(owner, key);
    const double length = runLength(timing);
    if (!isEnabled() || (length <= 0 && timing.delay <= 0)) {
        apply(to);
        return;
    }
    const bool reverses = timing.repeat == Repeat::ForeverReversing;
    const int runMs = std::max(1, static_cast<int>(std::lround(length * 1000)));
    const int delayMs = static_cast<int>(std::lround(std::max(timing.delay, 0.0) * 1000));

    // One QVariantAnimation per animation: the delay is its leading stretch, the curve is applied
    // here so springs and reversal need no easing-curve types of their own.
    auto *animation = new QVariantAnimation(owner);
    animation->setObjectName(objectKey(key));
    animation->setStartValue(0);
    const int cycleMs = reverses ? 2 * runMs : runMs;
    const bool repeats = timing.repeat != Repeat::Once;
    // A repeating animation loops only its run; its delay is spent once by a separate first pass.
    animation->setEndValue(repeats ? cycleMs : delayMs + cycleMs);
    animation->setDuration(repeats ? cycleMs : delayMs + cycleMs);
    animation->setEasingCurve(QEasingCurve::Linear);
    const int leadMs = repeats ? 0 : delayMs;
    QObject::connect(animation, &QVariantAnimation::valueChanged, owner,
        [timing, from, to, apply, leadMs, runMs, reverses](const QVariant &value) {
            int ms = value.toInt() - leadMs;
            if (ms < 0)
                return;
            if (reverses && ms > runMs)
                ms = 2 * runMs - ms;
            const double p = progressAt(timing, ms / 1000.0);
            apply(from + (to - from) * p);
        });
    if (repeats) {
        animation->setLoopCount(-1);
        if (delayMs > 0) {
            auto *starter = new QVariantAnimation(animation);
            starter->setDuration(delayMs);
            starter->setStartValue(0);
            starter->setEndValue(1);
            QObject::connect(starter, &QVariantAnimation::finished, animation,
                [animation] { animation->start(); });
            starter->start(QAbstractAnimation::DeleteWhenStopped);
            return;
        }
    } else {
        QObject::connect(
            animation, &QVariantAnimation::finished, owner, [apply, to] { apply(to); });
    }
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

} // namespace Motion
