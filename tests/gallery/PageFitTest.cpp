// Every screen page of the gallery, built at the size the window gives it at its default and
// smallest size, with the program's look: nothing may lie outside what its parent shows.
#include "GalleryRegistry.h"
#include "support/ScreenFit.h"

#include "app/AppAppearance.h"
#include "ui/common/AnimatedMeshBackground.h"
#include "ui/common/Motion.h"

#include <QApplication>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>

void registerAllGalleryPages(GalleryRegistry &registry);

namespace {

// The screens a user reaches after a scan and after a cleaning, in every section.
bool isResultsOrCompletion(const QString &name)
{
    for (const char *part : { "-results", "-complete", "completion-", "-dashboard", "-stopped",
             "-clean-state", "-none", "-empty" }) {
        if (name.contains(QLatin1String(part)))
            return true;
    }
    return false;
}

class PageFit : public ::testing::Test
{
protected:
    void SetUp() override
    {
        AppAppearance::apply(*qApp);
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        Motion::setEnabled(false);
        registerAllGalleryPages(registry);
    }

    GalleryRegistry registry;
};

TEST_F(PageFit, ResultsAndCompletionScreensKeepEveryPartInsideAtBothWindowSizes)
{
    int checked = 0;
    for (const GalleryRegistry::Page &page : registry.pages()) {
        if (page.frame != GalleryRegistry::Frame::Section || !isResultsOrCompletion(page.name))
            continue;
        for (const QSize &window : GalleryRegistry::windowSizes()) {
            const QSize size = GalleryRegistry::pageSize(page, window);
            auto frame = std::make_unique<AnimatedMeshBackground>();
            auto *layout = new QVBoxLayout(frame.get());
            layout->setContentsMargins(0, 0, 0, 0);
            layout->addWidget(page.build(size));
            frame->resize(size);
            frame->show();
            QApplication::processEvents();
            EXPECT_EQ(frame->size(), size) << page.name.toStdString() << " grew past its section";
            EXPECT_EQ(ScreenFit::childrenOutsideTheirParents(*frame), QStringList())
                << page.name.toStdString() << " at " << size.width() << "x" << size.height();
            ++checked;
        }
    }
    EXPECT_GT(checked, 40);
}

TEST_F(PageFit, SectionPagesTakeTheSizeTheWindowGivesTheSection)
{
    const GalleryRegistry::Page section { QStringLiteral("x"), {} };
    const std::vector<QSize> windows = GalleryRegistry::windowSizes();
    ASSERT_EQ(windows.size(), 2u);
    EXPECT_EQ(GalleryRegistry::pageSize(section, windows[0]), ScreenFit::sectionAtDefaultWindow());
    EXPECT_EQ(GalleryRegistry::pageSize(section, windows[1]), ScreenFit::sectionAtSmallestWindow());
}

} // namespace
