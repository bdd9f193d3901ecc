// Every screen page of the gallery, built at the size the window gives it at its default and
// smallest size, with the program's look: nothing may lie outside what its parent shows.
#include "GalleryRegistry.h"
#include "support/ScreenFit.h"

#include "app/AppAppearance.h"
#include "model/PathConstants.h"
#include "ui/common/AnimatedMeshBackground.h"
#include "ui/common/CleaningView.h"
#include "ui/common/Motion.h"
#include "ui/common/WelcomeView.h"

#include <QApplication>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>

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

// The common screens' sample pages use what the program shows: the caches section's own welcome
// text, and an item name the cache catalogue gives on this system.
TEST_F(PageFit, CommonPagesShowTheProgramsOwnTexts)
{
    std::map<QString, std::unique_ptr<QWidget>> built;
    for (const GalleryRegistry::Page &page : registry.pages()) {
        if (page.name == QLatin1String("caches-idle")
            || page.name == QLatin1String("welcome-dev-caches")
            || page.name == QLatin1String("cleaning-item"))
            built[page.name].reset(page.build(ScreenFit::sectionAtDefaultWindow()));
    }
    ASSERT_EQ(built.size(), 3u);
    const auto *router = built[QStringLiteral("caches-idle")]->findChild<WelcomeView *>();
    const auto *sample
        = qobject_cast<WelcomeView *>(built[QStringLiteral("welcome-dev-caches")].get());
    ASSERT_TRUE(router && sample);
    EXPECT_EQ(sample->subtitle(), router->subtitle());

    const auto *cleaning
        = qobject_cast<CleaningView *>(built[QStringLiteral("cleaning-item")].get());
    ASSERT_TRUE(cleaning);
    std::set<QString> itemNames;
    for (const CategoryDefinition &category : PathConstants::allCategories("/home/dev")) {
        for (const ScanTarget &target : category.targets)
            itemNames.insert(QString::fromStdString(target.name));
    }
    EXPECT_TRUE(itemNames.count(cleaning->itemName())) << cleaning->itemName().toStdString();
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
