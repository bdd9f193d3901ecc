#include <QDir>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <set>

namespace {

// How many pixels differ clearly between two pictures of the same size.
int differingPixels(const QImage &a, const QImage &b)
{
    int count = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            if (std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q))
                    + std::abs(qBlue(p) - qBlue(q))
                > 24)
                ++count;
        }
    }
    return count;
}

TEST(Gallery, RendersEveryPageAtBothSizesAndNoneIsBlank)
{
    QTemporaryDir out;
    ASSERT_TRUE(out.isValid());
    QProcess gallery;
    gallery.start(QStringLiteral(QB_GALLERY_EXECUTABLE), { out.path() });
    ASSERT_TRUE(gallery.waitForFinished(120'000));
    ASSERT_EQ(gallery.exitStatus(), QProcess::NormalExit);
    ASSERT_EQ(gallery.exitCode(), 0) << gallery.readAllStandardError().toStdString();

    const QStringList files = QDir(out.path()).entryList({ QStringLiteral("*.png") }, QDir::Files);
    const QStringList expectedScreens { QStringLiteral("welcome-dev-caches"),
        QStringLiteral("cleaning-item"), QStringLiteral("completion-back-to-results"),
        QStringLiteral("common-buttons") };
    for (const QString &page : expectedScreens) {
        for (const char *size : { "880x600", "800x540" })
            EXPECT_TRUE(files.contains(page + QLatin1Char('-') + QLatin1String(size) + ".png"))
                << page.toStdString() << " " << size;
    }

    // A page counts as drawn when it differs clearly from the bare window background.
    for (const char *size : { "880x600", "800x540" }) {
        const QImage background(
            QDir(out.path()).filePath(QStringLiteral("common-background-%1.png").arg(size)));
        ASSERT_FALSE(background.isNull());
        std::set<QRgb> colours;
        for (int x = 0; x < background.width(); x += 7)
            colours.insert(background.pixel(x, background.height() / 3));
        EXPECT_GT(colours.size(), 3u) << "the background shows its blobs";
        for (const QString &file : files) {
            if (!file.endsWith(QLatin1String(size) + QStringLiteral(".png"))
                || file.startsWith(QStringLiteral("common-background")))
                continue;
            const QImage image(QDir(out.path()).filePath(file));
            ASSERT_FALSE(image.isNull()) << file.toStdString();
            // A whole-window page, or a page of controls wider than a section, has no background
            // of its size to compare with (the page-fit test holds the screens to their section).
            if (image.size() != background.size())
                continue;
            EXPECT_GT(differingPixels(image, background), 2000) << file.toStdString();
        }
    }
}

} // namespace
