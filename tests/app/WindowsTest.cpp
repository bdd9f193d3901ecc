#include "AppFixture.h"
#include "WindowHelpers.h"
#include "support/ScreenFit.h"

#include "analysis/DuplicateHashCache.h"
#include "app/FullDiskAccessView.h"
#include "app/MainView.h"
#include "app/MainWindow.h"
#include "model/FolderAccessManager.h"
#include "platform/Bookmark.h"
#include "platform/SettingsStore.h"
#include "support/TempTree.h"

#include <QApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

void deliverDeletions()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

std::vector<std::string> savedGrantPaths(const QString &settingsFile)
{
    SettingsStore settings(settingsFile);
    Bookmark bookmarks;
    ScriptedPicker picker;
    FolderAccessManager manager(&settings, &bookmarks, &picker);
    manager.restoreGrantedFolders();
    std::vector<std::string> paths;
    for (const GrantedFolder &folder : manager.grantedFolders())
        paths.push_back(folder.path);
    return paths;
}

// The screen tests and the gallery draw a section at these sizes: the window's own, at its
// default size and at its smallest.
TEST(Windows, GiveTheSectionTheSizesTheScreenTestsDrawItAt)
{
    AppFixture fixture;
    MainWindow *window = windowPastOnboarding(fixture);
    window->show();
    settle();
    const auto *detail = window->findChild<QWidget *>(QStringLiteral("detailArea"));
    ASSERT_TRUE(detail);
    EXPECT_EQ(detail->size(), ScreenFit::sectionAtDefaultWindow());
    window->resize(1, 1);
    settle();
    EXPECT_EQ(detail->size(), ScreenFit::sectionAtSmallestWindow());
}

// Onboarding keeps the window's smallest size, and at that size and at the default it shows every
// part whole with nothing to scroll: the skip button stands entire.
TEST(Windows, OnboardingKeepsTheSmallestSizeAndFitsItWhole)
{
    AppFixture fixture;
    fixture.app->launch();
    MainWindow *window = fixture.app->windows().front();
    window->show();
    settle();
    auto *onboarding = qobject_cast<FullDiskAccessView *>(window->mainView()->currentPageWidget());
    ASSERT_TRUE(onboarding);
    EXPECT_EQ(window->mainView()->minimumSize(), MainLayout::MinimumSize);
    const std::pair<QSize, QSize> cases[]
        = { { MainWindow::DefaultSize, QSize(880, 600 - ScreenFit::menuBarHeight()) },
              { QSize(1, 1), MainLayout::MinimumSize } };
    for (const auto &[asked, view] : cases) {
        window->resize(asked);
        settle();
        EXPECT_EQ(window->mainView()->size(), view);
        for (const QScrollArea *area : onboarding->findChildren<QScrollArea *>())
            EXPECT_EQ(area->verticalScrollBar()->maximum(), 0) << "at " << view.height();
        for (const CapsuleButton *button : onboarding->findChildren<CapsuleButton *>()) {
            const QRect own = button->rect().marginsRemoved(button->visualMargins());
            EXPECT_EQ(ScreenFit::visibleRect(*button, *window).size(), own.size())
                << button->objectName().toStdString() << " at " << view.height();
        }
    }
}

TEST(Windows, ShareTheProcesssOneFolderAccessManagerSoNoWindowSavesAStaleList)
{
    TempTree tree;
    tree.dir("alpha");
    tree.dir("beta");
    AppFixture fixture;
    fixture.app->launch();
    MainWindow *first = fixture.app->windows().front();
    MainWindow *second = fixture.app->openWindow();
    FolderAccessManager &firstManager = first->mainView()->folderAccessManager();
    FolderAccessManager &secondManager = second->mainView()->folderAccessManager();
    EXPECT_EQ(&firstManager, &secondManager);

    // Each window grants a folder; with a manager per window the second save would drop the
    // first window's grant.
    fixture.picker->answers.push_back(std::vector<std::string> { tree.path("alpha") });
    firstManager.grantFolders();
    fixture.picker->answers.push_back(std::vector<std::string> { tree.path("beta") });
    secondManager.grantFolders();

    const std::vector<std::string> expected { tree.path("alpha"), tree.path("beta") };
    EXPECT_EQ(savedGrantPaths(fixture.files().settingsFile), expected);
}

TEST(Windows, ShareTheProcesssOneHashCacheAndWorkerPool)
{
    AppFixture fixture;
    const ScannerServices first = fixture.services->scannerServices();
    const ScannerServices second = fixture.services->scannerServices();
    // The scans hold the hash cache: one scans object means one cache for every window.
    EXPECT_EQ(first.scans, second.scans);
    EXPECT_EQ(first.executor, second.executor);
    EXPECT_EQ(first.access, second.access);
    EXPECT_GT(fixture.services->hashCache().use_count(), 1) << "held by the scans";
    EXPECT_EQ(fixture.services->hashCache()->filePath(), fixture.files().hashCacheFile);
}

TEST(Windows, TheProcessQuitsWhenItsLastWindowCloses)
{
    AppFixture fixture;
    fixture.app->launch();
    fixture.app->openWindow();
    ASSERT_EQ(fixture.app->windows().size(), 2);
    QPointer<MainWindow> first = fixture.app->windows().front();

    int windowsLeftAfterFirstClose = -1;
    bool quitEarly = false;
    QObject::connect(
        qApp, &QCoreApplication::aboutToQuit, [&] { quitEarly = windowsLeftAfterFirstClose < 0; });
    QTimer::singleShot(0, [&] {
        fixture.app->windows().front()->close();
        QTimer::singleShot(0, [&] {
            windowsLeftAfterFirstClose = static_cast<int>(fixture.app->windows().size());
            fixture.app->windows().front()->close();
        });
    });
    // Should the program not quit, the test ends the loop itself and fails.
    QTimer::singleShot(10'000, [] { QCoreApplication::exit(1); });
    EXPECT_EQ(QApplication::exec(), 0) << "the last window's close ends the event loop";
    EXPECT_FALSE(quitEarly) << "closing one of two windows keeps the program running";
    EXPECT_EQ(windowsLeftAfterFirstClose, 1);
    deliverDeletions();
    EXPECT_FALSE(first) << "a closed window ends with its state";
    EXPECT_TRUE(fixture.app->windows().isEmpty());
}

TEST(Windows, ANewWindowOpensWithItsOwnRootAndAccessState)
{
    AppFixture fixture;
    fixture.app->launch();
    MainWindow *first = fixture.app->windows().front();
    first->mainView()->skipOnboarding();
    MainWindow *second = fixture.app->openWindow();
    EXPECT_NE(first->mainView(), second->mainView());
    EXPECT_NE(&first->mainView()->diskAccessManager(), &second->mainView()->diskAccessManager());
    EXPECT_EQ(first->mainView()->currentPage(), GatePage::MainLayout);
    EXPECT_EQ(second->mainView()->currentPage(), GatePage::Onboarding);
    EXPECT_EQ(second->size(), QSize(880, 600));
}

} // namespace
