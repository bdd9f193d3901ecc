#pragma once

#include <QObject>
#include <QString>

#include <functional>

class QVariantAnimation;

// The one way controls and screens animate: springs, eases, delays and endless loops all run here,
// so one switch (Motion::setEnabled(false)) lands every animation on its end value at once for
// tests and the gallery. GUI thread only; animations are children of their owner and die with it.
namespace Motion {

enum class Curve { Linear, EaseOut, EaseInOut, Spring };
enum class Repeat { Once, Forever, ForeverReversing };

struct Timing
{
    Curve curve = Curve::EaseOut;
    double duration = 0.3; // seconds; for a spring, derived from response and damping
    double response = 0.5; // spring only: seconds of one undamped period
    double dampingFraction = 0.825; // spring only
    double delay = 0; // seconds before the animation starts
    Repeat repeat = Repeat::Once;

    Timing delayed(double seconds) const;
    Timing repeatingForever(bool autoreverses) const;
};

Timing linear(double seconds);
Timing easeOut(double seconds);
Timing easeInOut(double seconds);
Timing spring(double response, double dampingFraction);

// Value of the timing's curve at `seconds` after its start (delay excluded), 0 at the start and
// 1 at the end; a spring may overshoot 1 on the way.
double progressAt(const Timing &timing, double seconds);
// Length of one run of the curve in seconds (a spring's settling time).
double runLength(const Timing &timing);

void setEnabled(bool enabled);
bool isEnabled();

// Runs `apply` with values from `from` to `to` along `timing`. A running animation of the same
// `key` on `owner` is stopped first, so a new target takes over from the old one. With motion
// off, `apply(to)` runs at once and nothing is scheduled.
void animate(QObject *owner, const QString &key, const Timing &timing, double from, double to,
    std::function<void(double)> apply);

// Stops the animation `key` of `owner`, leaving the value where it is.
void stop(QObject *owner, const QString &key);

} // namespace Motion
