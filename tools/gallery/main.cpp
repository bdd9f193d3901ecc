#include "GalleryRegistry.h"

#include "app/AppAppearance.h"
#include "ui/common/AnimatedMeshBackground.h"
#include "ui/common/Motion.h"

#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <QVBoxLayout>

#include <cstdio>
#include <memory>

void registerAllGalleryPages(GalleryRegistry &registry);

namespace {

int usage()
{
    std::fprintf(stderr, "usage: quillbay-gallery OUTDIR [PAGE-NAME-PREFIX]\n");
    return 2;
}

} // namespace

// Renders every registered page for each window size into OUTDIR as <page>-<w>x<h>.png (named by
// the window's size; a section's page is drawn at the size the window gives the section),
// offscreen, with animations off and an English locale, so the pictures are the same on every run.
int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 2 || args.size() > 3)
        return usage();
    const QString outDir = args.at(1);
    const QString prefix = args.size() == 3 ? args.at(2) : QString();
    if (!QDir().mkpath(outDir)) {
        std::fprintf(stderr, "cannot create %s\n", qPrintable(outDir));
        return 1;
    }
    // The program's own look (style, dark palette, font), so scroll bars and dialogs match.
    AppAppearance::apply(app);
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    Motion::setEnabled(false);

    GalleryRegistry registry;
    registerAllGalleryPages(registry);
    int failures = 0;
    int written = 0;
    for (const GalleryRegistry::Page &page : registry.pages()) {
        if (!prefix.isEmpty() && !page.name.startsWith(prefix))
            continue;
        for (const QSize &size : GalleryRegistry::windowSizes()) {
            const QSize pageSize = GalleryRegistry::pageSize(page, size);
            auto window = std::make_unique<AnimatedMeshBackground>();
            auto *layout = new QVBoxLayout(window.get());
            layout->setContentsMargins(0, 0, 0, 0);
            layout->addWidget(page.build(pageSize));
            window->resize(pageSize);
            window->show();
            QApplication::processEvents();
            const QString file = QDir(outDir).filePath(
                QStringLiteral("%1-%2x%3.png").arg(page.name).arg(size.width()).arg(size.height()));
            if (!window->grab().save(file)) {
                std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
                ++failures;
                continue;
            }
            std::printf("%s\n", qPrintable(file));
            ++written;
        }
    }
    if (written == 0 && failures == 0) {
        std::fprintf(stderr, "no page matches\n");
        return 1;
    }
    return failures == 0 ? 0 : 1;
}
