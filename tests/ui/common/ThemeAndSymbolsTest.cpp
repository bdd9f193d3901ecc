#include "ui/common/CategoryTheme.h"
#include "ui/common/Drawing.h"
#include "ui/common/Palette.h"
#include "ui/common/Symbols.h"

#include <QFontInfo>
#include <QRawFont>

#include <gtest/gtest.h>

namespace {

struct ThemeCase
{
    const char *label;
    const char *name;
    const char *systemImage;
    const char *assetName; // null: no artwork
};

class CategoryThemeRows : public ::testing::TestWithParam<ThemeCase>
{
};

TEST_P(CategoryThemeRows, FirstMatchingRowWins)
{
    const ThemeCase &c = GetParam();
    const CategoryTheme theme = categoryTheme(QString::fromUtf8(c.name));
    EXPECT_EQ(theme.systemImage, QLatin1String(c.systemImage));
    if (c.assetName)
        EXPECT_EQ(theme.assetName, QString::fromLatin1(c.assetName));
    else
        EXPECT_FALSE(theme.assetName.has_value());
    EXPECT_EQ(theme.colors.size(), 2);
}

INSTANTIATE_TEST_SUITE_P(Names, CategoryThemeRows,
    ::testing::Values(ThemeCase { "Xcode", "Xcode", "hammer.fill", "CategoryIconXcode" },
        ThemeCase { "XcodeUpper", "XCODE", "hammer.fill", "CategoryIconXcode" },
        ThemeCase { "XcodeInside", "xcode derived data", "hammer.fill", "CategoryIconXcode" },
        ThemeCase {
            "ColimaBeforeDocker", "Colima Docker", "shippingbox.fill", "CategoryIconColima" },
        ThemeCase { "Docker", "Docker & VMs", "shippingbox.fill", "CategoryIconDocker" },
        ThemeCase { "Node", "Node.js", "leaf.fill", "CategoryIconNodeJS" },
        ThemeCase { "Pnpm", "pnpm store", "leaf.fill", "CategoryIconNodeJS" },
        ThemeCase { "AndroidBeforeIde", "Android Studio", "cpu.fill", "CategoryIconAndroid" },
        ThemeCase { "Flutter", "Flutter", "bird.fill", "CategoryIconFlutter" },
        ThemeCase { "Go", "Go", "arrow.right.arrow.left", "CategoryIconGo" },
        ThemeCase { "CargoIsGo", "Cargo", "arrow.right.arrow.left", "CategoryIconGo" },
        ThemeCase { "DjangoIsGo", "django", "arrow.right.arrow.left", "CategoryIconGo" },
        ThemeCase { "GoogleSkipsGo", "Google Cloud", "folder.fill", nullptr },
        ThemeCase { "Ruby", "Ruby", "diamond.fill", "CategoryIconRuby" },
        ThemeCase { "Maven", "Maven", "cup.and.saucer.fill", "CategoryIconMaven" },
        ThemeCase { "Python", "Python Environments", "chevron.left.forwardslash.chevron.right",
            "CategoryIconPython" },
        ThemeCase { "Rust", "Rust", "gearshape.2.fill", "CategoryIconRust" },
        ThemeCase { "Homebrew", "Homebrew", "mug.fill", "CategoryIconHomebrew" },
        ThemeCase { "Ide", "IDE Caches", "laptopcomputer", "CategoryIconIDE" },
        ThemeCase { "GuideIsIde", "guide", "laptopcomputer", "CategoryIconIDE" },
        ThemeCase { "General", "General", "tray.full.fill", "CategoryIconGeneral" },
        ThemeCase { "DeveloperEquals", "Developer", "hammer.fill", "CategoryIconXcode" },
        ThemeCase { "DeveloperToolsFallsBack", "Developer Tools", "folder.fill", nullptr },
        ThemeCase { "Applications", "Applications", "app.badge.fill", "CategoryIconApps" },
        ThemeCase { "Documents", "Documents", "folder.fill", nullptr },
        ThemeCase { "Empty", "", "folder.fill", nullptr }),
    [](const auto &info) { return std::string(info.param.label); });

TEST(CategoryTheme, ColoursFollowTheRow)
{
    const CategoryTheme apps = categoryTheme(QStringLiteral("Applications"));
    EXPECT_EQ(apps.colors, (QList<QColor> { Palette::accentBlue(), Palette::accentLightBlue() }));
    const CategoryTheme rust = categoryTheme(QStringLiteral("Rust"));
    EXPECT_EQ(
        rust.colors, (QList<QColor> { systemColor(SystemColor::Orange), Palette::accentRed() }));
    const CategoryTheme fallback = categoryTheme(QStringLiteral("Other"));
    EXPECT_EQ(fallback.colors, (QList<QColor> { whiteAt(0.3), whiteAt(0.5) }));
}

TEST(Palette, HoldsTheDesignValues)
{
    EXPECT_EQ(Palette::appBackground(), QColor::fromRgbF(0.08f, 0.10f, 0.18f));
    EXPECT_EQ(Palette::accentBlue(), QColor::fromRgbF(0.30f, 0.56f, 1.00f));
    EXPECT_NEAR(Palette::hairline().alphaF(), 0.06, 1e-4);
    EXPECT_NEAR(Palette::textSecondary().alphaF(), 0.55, 1e-4);
    EXPECT_EQ(&Palette::accentGreen(), &Palette::accentGreen()); // one instance for the process
}

TEST(Symbols, EveryNameMapsToAGlyphTheIconFontHas)
{
    const QFont font = rawSymbolFont(24);
    ASSERT_EQ(QFontInfo(font).family(), QStringLiteral("Material Icons"))
        << "install fonts-material-design-icons-iconfont (scripts/setup.sh)";
    const QRawFont raw = QRawFont::fromFont(font);
    ASSERT_TRUE(raw.isValid());
    for (const QString &name : symbolNames()) {
        const QString glyph = symbolGlyph(name);
        ASSERT_EQ(glyph.size(), 1) << name.toStdString();
        EXPECT_TRUE(raw.supportsCharacter(glyph.front())) << name.toStdString();
        EXPECT_FALSE(symbolPath(name, 24).isEmpty()) << name.toStdString();
    }
}

TEST(Symbols, CoversEveryThemeAndSharedScreenSymbol)
{
    QStringList used { QStringLiteral("magnifyingglass"), QStringLiteral("trash.fill"),
        QStringLiteral("arrow.right.circle.fill"), QStringLiteral("checkmark"),
        QStringLiteral("arrow.backward"), QStringLiteral("arrow.clockwise"),
        QStringLiteral("folder.fill") };
    for (const char *name :
        { "xcode", "colima", "docker", "node", "android", "flutter", "go", "ruby", "maven",
            "python", "rust", "brew", "ide", "general", "developer", "applications" })
        used.append(categoryTheme(QLatin1String(name)).systemImage);
    for (const QString &name : used)
        EXPECT_FALSE(symbolGlyph(name).isEmpty()) << name.toStdString();
    EXPECT_TRUE(symbolGlyph(QStringLiteral("no.such.symbol")).isEmpty());
}

TEST(Fonts, TextIsInter)
{
    EXPECT_EQ(QFontInfo(uiFont(14, QFont::DemiBold)).family(), QStringLiteral("Inter"))
        << "install fonts-inter (scripts/setup.sh)";
    EXPECT_EQ(uiFont(28).pixelSize(), 28);
}

TEST(Fonts, MonospacedDigitsKeepTheWidthOfEveryNumber)
{
    const QFont font = uiFont(22, QFont::Bold);
    EXPECT_DOUBLE_EQ(textWidth(QStringLiteral("111.11"), font, Digits::Monospaced),
        textWidth(QStringLiteral("888.88"), font, Digits::Monospaced));
}

} // namespace
