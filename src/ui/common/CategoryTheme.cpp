#include "ui/common/CategoryTheme.h"

#include "ui/common/Palette.h"

#include <array>
#include <functional>
#include <vector>

namespace {

QColor srgb(double red, double green, double blue)
{
    return QColor::fromRgbF(
        static_cast<float>(red), static_cast<float>(green), static_cast<float>(blue));
}

struct ThemeRow
{
    std::function<bool(const QString &)> test;
    QColor first;
    QColor second;
    const char *systemImage;
    const char *assetName;
};

const std::array<ThemeRow, 16> &themeRows()
{
    using Words = std::initializer_list<const char *>;
    auto contains = [](Words words) {
        const std::vector<const char *> list(words);
        return [list](const QString &name) {
            for (const char *word : list) {
                if (name.contains(QLatin1String(word)))
                    return true;
            }
            return false;
        };
    };
    auto equals = [](const char *word) {
        return [word](const QString &name) { return name == QLatin1String(word); };
    };
    const QColor dockerBlue = srgb(0.30, 0.45, 0.95);
    static const std::array<ThemeRow, 16> rows { {
        { contains({ "xcode" }), Palette::accentBlue(), systemColor(SystemColor::Cyan),
            "hammer.fill", "CategoryIconXcode" },
        { contains({ "colima" }), dockerBlue, systemColor(SystemColor::Indigo), "shippingbox.fill",
            "CategoryIconColima" },
        { contains({ "docker" }), dockerBlue, systemColor(SystemColor::Indigo), "shippingbox.fill",
            "CategoryIconDocker" },
        { contains({ "node", "npm", "yarn", "pnpm" }), Palette::accentGreen(),
            systemColor(SystemColor::Mint), "leaf.fill", "CategoryIconNodeJS" },
        { contains({ "android", "gradle" }), srgb(0.20, 0.78, 0.65), systemColor(SystemColor::Teal),
            "cpu.fill", "CategoryIconAndroid" },
        { contains({ "flutter", "dart" }), systemColor(SystemColor::Cyan),
            systemColor(SystemColor::Blue), "bird.fill", "CategoryIconFlutter" },
        { [](const QString &name) {
             return name.contains(QLatin1String("go")) && !name.contains(QLatin1String("google"));
         },
            srgb(0.00, 0.68, 0.84), systemColor(SystemColor::Cyan), "arrow.right.arrow.left",
            "CategoryIconGo" },
        { contains({ "ruby", "cocoapods" }), systemColor(SystemColor::Red), srgb(0.80, 0.20, 0.20),
            "diamond.fill", "CategoryIconRuby" },
        { contains({ "maven", "java" }), srgb(0.90, 0.50, 0.10), systemColor(SystemColor::Brown),
            "cup.and.saucer.fill", "CategoryIconMaven" },
        { contains({ "python", "pip" }), Palette::accentAmber(), systemColor(SystemColor::Orange),
            "chevron.left.forwardslash.chevron.right", "CategoryIconPython" },
        { contains({ "rust", "cargo" }), systemColor(SystemColor::Orange), Palette::accentRed(),
            "gearshape.2.fill", "CategoryIconRust" },
        { contains({ "homebrew", "brew" }), systemColor(SystemColor::Orange),
            systemColor(SystemColor::Yellow), "mug.fill", "CategoryIconHomebrew" },
        { contains({ "ide" }), srgb(0.65, 0.40, 1.00), systemColor(SystemColor::Pink),
            "laptopcomputer", "CategoryIconIDE" },
        { contains({ "general" }), whiteAt(0.4), Palette::accentBlue(), "tray.full.fill",
            "CategoryIconGeneral" },
        { equals("developer"), Palette::accentBlue(), systemColor(SystemColor::Cyan), "hammer.fill",
            "CategoryIconXcode" },
        { equals("applications"), Palette::accentBlue(), Palette::accentLightBlue(),
            "app.badge.fill", "CategoryIconApps" },
    } };
    return rows;
}

} // namespace

CategoryTheme categoryTheme(const QString &name)
{
    const QString lowered = name.toLower();
    for (const ThemeRow &row : themeRows()) {
        if (row.test(lowered))
            return { { row.first, row.second }, QString::fromLatin1(row.systemImage),
                QString::fromLatin1(row.assetName) };
    }
    return { { whiteAt(0.3), whiteAt(0.5) }, QStringLiteral("folder.fill"), std::nullopt };
}
