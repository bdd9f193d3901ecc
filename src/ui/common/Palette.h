#pragma once

#include <QColor>

// The fixed colours every screen draws with. Each is built once, on first use, behind a
// thread-safe static, and lives for the rest of the process. Primary text is plain white.
namespace Palette {
const QColor &appBackground();
const QColor &barBackground();
const QColor &cardBackground();
const QColor &cardBackgroundHover();
const QColor &hairline();
const QColor &accentBlue();
const QColor &accentLightBlue();
const QColor &accentGreen();
const QColor &accentAmber();
const QColor &accentRed();
const QColor &textSecondary();
const QColor &textTertiary();
} // namespace Palette

// The platform's named colours, at their fixed dark-appearance values. Screens that ask for
// "system orange" or "mint" read them here, never from a literal of their own.
enum class SystemColor {
    Red,
    Orange,
    Yellow,
    Green,
    Mint,
    Teal,
    Cyan,
    Blue,
    Indigo,
    Purple,
    Pink,
    Brown
};

QColor systemColor(SystemColor color);

// White at the given opacity, the base of every translucent fill and of secondary text.
QColor whiteAt(qreal opacity);

// `color` with its alpha replaced by `opacity` (0 to 1).
QColor withOpacity(const QColor &color, qreal opacity);
