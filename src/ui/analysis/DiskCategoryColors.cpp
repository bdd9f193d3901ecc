#include "ui/analysis/DiskCategoryColors.h"

#include "ui/common/Palette.h"

namespace {

QColor srgb(double red, double green, double blue)
{
    return QColor::fromRgbF(
        static_cast<float>(red), static_cast<float>(green), static_cast<float>(blue));
}

} // namespace

QList<QColor> categoryColors(const QString &name)
{
    if (name == QLatin1String("Applications"))
        return { Palette::accentBlue(), Palette::accentLightBlue() };
    if (name == QLatin1String("Developer"))
        return { srgb(0.30, 0.56, 1.00), systemColor(SystemColor::Cyan) };
    if (name == QLatin1String("Documents"))
        return { srgb(0.65, 0.40, 1.00), systemColor(SystemColor::Pink) };
    if (name == QLatin1String("Downloads"))
        return { systemColor(SystemColor::Orange), systemColor(SystemColor::Yellow) };
    if (name == QLatin1String("User Cache"))
        return { Palette::accentAmber(), systemColor(SystemColor::Orange) };
    if (name == QLatin1String("Docker & VMs"))
        return { srgb(0.30, 0.45, 0.95), systemColor(SystemColor::Indigo) };
    if (name == QLatin1String("Node & Package Managers"))
        return { Palette::accentGreen(), systemColor(SystemColor::Mint) };
    if (name == QLatin1String("Homebrew"))
        return { systemColor(SystemColor::Orange), srgb(0.85, 0.65, 0.00) };
    return { whiteAt(0.3), whiteAt(0.5) };
}

const QList<QColor> &analyzerGradient()
{
    static const QList<QColor> colors { Palette::accentGreen(), systemColor(SystemColor::Cyan) };
    return colors;
}
