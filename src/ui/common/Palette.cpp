#include "ui/common/Palette.h"

namespace {

QColor srgb(double red, double green, double blue)
{
    return QColor::fromRgbF(
        static_cast<float>(red), static_cast<float>(green), static_cast<float>(blue));
}

} // namespace

// Function-local statics give the one-time, race-free creation on first use.
namespace Palette {
const QColor &appBackground()
{
    static const QColor c = srgb(0.08, 0.10, 0.18);
    return c;
}
const QColor &barBackground()
{
    static const QColor c = srgb(0.06, 0.08, 0.14);
    return c;
}
const QColor &cardBackground()
{
    static const QColor c = srgb(0.10, 0.13, 0.22);
    return c;
}
const QColor &cardBackgroundHover()
{
    static const QColor c = srgb(0.12, 0.15, 0.25);
    return c;
}
const QColor &hairline()
{
    static const QColor c = whiteAt(0.06);
    return c;
}
const QColor &accentBlue()
{
    static const QColor c = srgb(0.30, 0.56, 1.00);
    return c;
}
const QColor &accentLightBlue()
{
    static const QColor c = srgb(0.45, 0.70, 1.00);
    return c;
}
const QColor &accentGreen()
{
    static const QColor c = srgb(0.20, 0.82, 0.60);
    return c;
}
const QColor &accentAmber()
{
    static const QColor c = srgb(1.00, 0.72, 0.20);
    return c;
}
const QColor &accentRed()
{
    static const QColor c = srgb(1.00, 0.38, 0.38);
    return c;
}
const QColor &textSecondary()
{
    static const QColor c = whiteAt(0.55);
    return c;
}
const QColor &textTertiary()
{
    static const QColor c = whiteAt(0.35);
    return c;
}
} // namespace Palette

QColor systemColor(SystemColor color)
{
    switch (color) {
    case SystemColor::Red:
        return QColor(255, 69, 58);
    case SystemColor::Orange:
        return QColor(255, 159, 10);
    case SystemColor::Yellow:
        return QColor(255, 214, 10);
    case SystemColor::Green:
        return QColor(50, 215, 75);
    case SystemColor::Mint:
        return QColor(102, 212, 207);
    case SystemColor::Teal:
        return QColor(106, 196, 220);
    case SystemColor::Cyan:
        return QColor(90, 200, 245);
    case SystemColor::Blue:
        return QColor(10, 132, 255);
    case SystemColor::Indigo:
        return QColor(94, 92, 230);
    case SystemColor::Purple:
        return QColor(191, 90, 242);
    case SystemColor::Pink:
        return QColor(255, 55, 95);
    case SystemColor::Brown:
        return QColor(172, 142, 104);
    }
    return QColor(Qt::white);
}

QColor whiteAt(qreal opacity)
{
    return withOpacity(QColor(Qt::white), opacity);
}

QColor withOpacity(const QColor &color, qreal opacity)
{
    QColor result = color;
    result.setAlphaF(static_cast<float>(opacity));
    return result;
}
