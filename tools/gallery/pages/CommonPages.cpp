#include "GalleryRegistry.h"
#include "GalleryWidgets.h"

#include "ui/common/ActionButtons.h"
#include "ui/common/AnimatedCountUp.h"
#include "ui/common/CleaningView.h"
#include "ui/common/CompletionView.h"
#include "ui/common/DarkBottomBar.h"
#include "ui/common/Drawing.h"
#include "ui/common/GlassCard.h"
#include "ui/common/Icons.h"
#include "ui/common/Palette.h"
#include "ui/common/ProgressRing.h"
#include "ui/common/ScanStoppedEmptyLayout.h"
#include "ui/common/WelcomeView.h"

#include <QLabel>
#include <QVBoxLayout>

namespace {

QList<QColor> blueCyan()
{
    return { Palette::accentBlue(), systemColor(SystemColor::Cyan) };
}

QList<QColor> blueLightBlue()
{
    return { Palette::accentBlue(), Palette::accentLightBlue() };
}

QLabel *plainText(const QString &text, qreal size, QFont::Weight weight, const QColor &color)
{
    auto *label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    label->setFont(uiFont(size, weight));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    return label;
}

QWidget *buttonsPage()
{
    auto *hovered = new PrimaryActionButton(QStringLiteral("Clean Selected"),
        QStringLiteral("trash"), blueLightBlue(), PrimaryActionButton::Style::Normal, [] {});
    hover(hovered);
    auto *blocked = new PrimaryActionButton(QStringLiteral("Clean Selected"),
        QStringLiteral("trash"), blueLightBlue(), PrimaryActionButton::Style::Normal, [] {});
    blocked->setOpacity(0.5);
    blocked->setEnabled(false);
    auto *secondaryHovered = new SecondaryActionButton(
        QStringLiteral("Select All"), QStringLiteral("checkmark.circle"), [] {});
    hover(secondaryHovered);
    return samplePage(QStringLiteral("Buttons"),
        {
            { QStringLiteral("primary, at rest"),
                new PrimaryActionButton(QStringLiteral("Clean Selected"), QStringLiteral("trash"),
                    blueLightBlue(), PrimaryActionButton::Style::Normal, [] {}) },
            { QStringLiteral("primary, hovered"), hovered },
            { QStringLiteral("primary, blocked by its screen"), blocked },
            { QStringLiteral("destructive"),
                new PrimaryActionButton(QStringLiteral("Delete Selected"), QStringLiteral("trash"),
                    blueLightBlue(), PrimaryActionButton::Style::Destructive, [] {}) },
            { QStringLiteral("one colour: flat"),
                new PrimaryActionButton(QStringLiteral("Scan Caches"),
                    QStringLiteral("magnifyingglass"), { Palette::accentGreen() },
                    PrimaryActionButton::Style::Normal, [] {}) },
            { QStringLiteral("no colours: accent blue"),
                new PrimaryActionButton(QStringLiteral("Scan Caches"),
                    QStringLiteral("magnifyingglass"), {}, PrimaryActionButton::Style::Normal,
                    [] {}) },
            { QStringLiteral("secondary, at rest"),
                new SecondaryActionButton(
                    QStringLiteral("Scan Again"), QStringLiteral("arrow.clockwise"), [] {}) },
            { QStringLiteral("secondary, hovered"), secondaryHovered },
            { QStringLiteral("secondary"),
                new SecondaryActionButton(
                    QStringLiteral("Stop Scan"), QStringLiteral("stop.fill"), [] {}) },
        },
        3);
}

QWidget *iconsPage()
{
    QList<GallerySample> samples;
    samples.append({ QStringLiteral("gradient 28"),
        new GradientIcon(QStringLiteral("externaldrive.fill"), blueCyan(), 28) });
    samples.append({ QStringLiteral("gradient 56"),
        new GradientIcon(QStringLiteral("doc.on.doc.fill"),
            { systemColor(SystemColor::Teal), systemColor(SystemColor::Mint) }, 56) });
    samples.append({ QStringLiteral("gradient 80"),
        new GradientIcon(QStringLiteral("chart.pie.fill"),
            { Palette::accentGreen(), systemColor(SystemColor::Cyan) }, 80) });
    for (const char *name : { "Docker", "Colima", "Node.js", "Android", "Flutter", "Go", "Ruby",
             "Maven", "Rust", "Python", "Homebrew", "IDE Caches", "General", "Applications",
             "Developer", "Documents" })
        samples.append({ QString::fromLatin1(name),
            new CategoryThemedIcon(QString::fromLatin1(name), std::nullopt, 40) });
    samples.append({ QStringLiteral("Downloads, own symbol"),
        new CategoryThemedIcon(
            QStringLiteral("Downloads"), QStringLiteral("arrow.down.circle.fill"), 40) });
    samples.append(
        { QStringLiteral("badge"), new SizeBadge(QStringLiteral("12.4 GB"), blueCyan()) });
    samples.append({ QStringLiteral("badge, count"),
        new SizeBadge(QStringLiteral("128"),
            { systemColor(SystemColor::Orange), systemColor(SystemColor::Yellow) }) });
    samples.append({ QStringLiteral("badge, empty"), new SizeBadge(QString(), blueCyan()) });
    return samplePage(QStringLiteral("Icons and badges"), samples, 6);
}

QWidget *progressPage()
{
    const QList<QColor> red { Palette::accentRed(), systemColor(SystemColor::Orange) };
    return samplePage(QStringLiteral("Progress ring and counting amount"),
        {
            { QStringLiteral("no fraction yet (spinning)"),
                new ProgressRing(-1, 6, 80, blueCyan(), ProgressRing::Percentage::Shown) },
            { QStringLiteral("0"),
                new ProgressRing(0, 6, 80, blueCyan(), ProgressRing::Percentage::Shown) },
            { QStringLiteral("0.456"),
                new ProgressRing(0.456, 6, 80, blueCyan(), ProgressRing::Percentage::Shown) },
            { QStringLiteral("0.999"),
                new ProgressRing(0.999, 6, 80, red, ProgressRing::Percentage::Shown) },
            { QStringLiteral("1.0, no percentage"),
                new ProgressRing(1.0, 5, 80,
                    { Palette::accentGreen(), systemColor(SystemColor::Mint) },
                    ProgressRing::Percentage::Hidden) },
            { QStringLiteral("1,500,000,000 bytes, 34 pt"),
                new AnimatedCountUp(1'500'000'000, uiFont(34, QFont::Bold), blueLightBlue(), 0.8) },
            { QStringLiteral("999 bytes"),
                new AnimatedCountUp(999, uiFont(22, QFont::Bold),
                    { Palette::accentGreen(), systemColor(SystemColor::Mint) }, 1.0) },
            { QStringLiteral("1000 bytes"),
                new AnimatedCountUp(1000, uiFont(22, QFont::Bold),
                    { Palette::accentGreen(), systemColor(SystemColor::Mint) }, 1.0) },
            { QStringLiteral("0 bytes"),
                new AnimatedCountUp(0, uiFont(22, QFont::Bold),
                    { Palette::accentGreen(), systemColor(SystemColor::Mint) }, 1.0) },
            { QStringLiteral("1,234,500,000,000,000 bytes"),
                new AnimatedCountUp(
                    1'234'500'000'000'000, uiFont(22, QFont::Bold), blueLightBlue(), 0.8) },
        },
        5);
}

QWidget *cardsPage()
{
    auto *safety = new GlassCard(12, 10);
    safety->contentLayout()->addWidget(
        plainText(QStringLiteral("Safe cleanup"), 13, QFont::DemiBold, Qt::white));
    safety->contentLayout()->addWidget(plainText(QStringLiteral("Only caches that tools rebuild"),
        11, QFont::Normal, Palette::textSecondary()));
    auto *tight = new GlassCard(0, 10);
    auto *hugged = plainText(QStringLiteral("140 × 44 content"), 13, QFont::Normal, Qt::white);
    hugged->setFixedSize(140, 44);
    hugged->setAlignment(Qt::AlignCenter);
    tight->contentLayout()->addWidget(hugged);
    auto *chart = new GlassCard(14, 14);
    chart->contentLayout()->addWidget(
        plainText(QStringLiteral("padding 14, corner 14"), 13, QFont::Normal, Qt::white));

    auto *summaryBar = new DarkBottomBar;
    summaryBar->addWidget(
        plainText(QStringLiteral("3 selected · 4.2 GB"), 13, QFont::DemiBold, Qt::white));
    summaryBar->addStretch();
    summaryBar->addWidget(
        new SecondaryActionButton(QStringLiteral("Deselect All"), QStringLiteral("circle"), [] {}));
    summaryBar->addWidget(new PrimaryActionButton(QStringLiteral("Clean Selected"),
        QStringLiteral("trash"), blueLightBlue(), PrimaryActionButton::Style::Normal, [] {}));
    auto *trailingBar = new DarkBottomBar;
    trailingBar->addStretch();
    trailingBar->addWidget(new PrimaryActionButton(QStringLiteral("Delete Selected"),
        QStringLiteral("trash"), blueLightBlue(), PrimaryActionButton::Style::Destructive, [] {}));

    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    auto *cards = samplePage(QStringLiteral("Cards and bottom bars"),
        { { QStringLiteral("padding 12, corner 10"), safety },
            { QStringLiteral("padding 0 hugs its content"), tight },
            { QStringLiteral("category chart card"), chart } },
        3);
    layout->addWidget(cards, 1);
    layout->addWidget(plainText(QStringLiteral("  summary, stretch, two buttons"), 11,
        QFont::Normal, Palette::textTertiary()));
    layout->addWidget(summaryBar);
    layout->addWidget(plainText(
        QStringLiteral("  stretch and one button"), 11, QFont::Normal, Palette::textTertiary()));
    layout->addWidget(trailingBar);
    return page;
}

QWidget *scanStopped(const QString &message)
{
    return new ScanStoppedEmptyLayout(QStringLiteral("externaldrive.fill.badge.minus"), blueCyan(),
        message, QStringLiteral("Scan Caches"), QStringLiteral("magnifyingglass"), [] {});
}

} // namespace

void registerCommonPages(GalleryRegistry &registry)
{
    registry.add(QStringLiteral("common-buttons"), [](const QSize &) { return buttonsPage(); });
    registry.add(QStringLiteral("common-icons"), [](const QSize &) { return iconsPage(); });
    registry.add(QStringLiteral("common-progress"), [](const QSize &) { return progressPage(); });
    registry.add(QStringLiteral("common-cards"), [](const QSize &) { return cardsPage(); });
    registry.add(QStringLiteral("common-background"), [](const QSize &) { return new QWidget; });
    registry.add(QStringLiteral("common-scan-stopped"), [](const QSize &) {
        return scanStopped(QStringLiteral("Run a full scan to search for developer caches."));
    });
    registry.add(QStringLiteral("common-scan-stopped-long-message"), [](const QSize &) {
        return scanStopped(QStringLiteral(
            "The scan was stopped before it reached any folder. Run a full scan to search every "
            "granted folder for developer caches, build outputs and package stores."));
    });
    registry.add(QStringLiteral("welcome-dev-caches"), [](const QSize &) {
        return new WelcomeView(QStringLiteral("Dev Caches"),
            QStringLiteral(
                "Scan for Android, Node.js, Docker, Homebrew, and other developer caches."),
            QStringLiteral("Scan Caches"), QStringLiteral("externaldrive.fill.badge.minus"),
            blueCyan(), [] {});
    });
    registry.add(QStringLiteral("welcome-disk-analyzer"), [](const QSize &) {
        return new WelcomeView(QStringLiteral("Disk Space Analyzer"),
            QStringLiteral("Visualize how your disk space is being used across applications, "
                           "caches, and developer tools."),
            QStringLiteral("Analyze Disk"), QStringLiteral("chart.pie.fill"),
            { Palette::accentGreen(), systemColor(SystemColor::Cyan) }, [] {});
    });
    registry.add(QStringLiteral("cleaning-starting"),
        [](const QSize &) { return new CleaningView(QString(), 0); });
    registry.add(QStringLiteral("cleaning-item"),
        [](const QSize &) { return new CleaningView(QStringLiteral("Gradle caches"), 0.456); });
    registry.add(QStringLiteral("cleaning-long-name"), [](const QSize &) {
        return new CleaningView(
            QStringLiteral("~/projects/clients/northwind/monorepo/packages/frontend/"
                           "web-application/node_modules/.cache/webpack/production-build"),
            0.999);
    });
    registry.add(QStringLiteral("cleaning-finished"),
        [](const QSize &) { return new CleaningView(QStringLiteral("Homebrew cache"), 1.0); });
    registry.add(QStringLiteral("completion-back-to-results"), [](const QSize &) {
        return new CompletionView(
            12'480'000'000, {}, [] {}, [] {});
    });
    registry.add(QStringLiteral("completion-scan-again-only"),
        [](const QSize &) { return new CompletionView(0, {}, [] {}); });
    registry.add(QStringLiteral("completion-some-items-remain"), [](const QSize &) {
        return new CompletionView(
            2'310'000'000,
            { CleanSummary::Result::SomeRemain, 2, QStringLiteral("Permission denied") }, [] {},
            [] {});
    });
    // Most of a cache went; a folder of another owner stayed.
    registry.add(QStringLiteral("completion-partly-removed"), [](const QSize &) {
        return new CompletionView(
            6'010'000,
            { CleanSummary::Result::SomeRemain, 1, QStringLiteral("Permission denied"),
                QStringLiteral("pip cache"), 0, false },
            [] {}, [] {});
    });
    registry.add(QStringLiteral("completion-folder-left-untouched"), [](const QSize &) {
        return new CompletionView(
            0,
            { CleanSummary::Result::NoneRemoved, 1, QStringLiteral("holds files tracked by git"),
                QStringLiteral("storefront/dist"), 1, true },
            [] {}, [] {});
    });
    registry.add(QStringLiteral("completion-nothing-removed"), [](const QSize &) {
        return new CompletionView(
            0, { CleanSummary::Result::NoneRemoved, 1, QStringLiteral("Operation not permitted") },
            [] {}, [] {});
    });
}
