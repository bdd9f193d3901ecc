#pragma once

#include "AppFixture.h"

#include "app/MainLayout.h"
#include "app/MainView.h"
#include "app/MainWindow.h"
#include "model/DiskAccessManager.h"
#include "model/FolderAccessManager.h"
#include "support/TempTree.h"
#include "viewmodel/ScannerViewModel.h"

#include <QCoreApplication>
#include <QSignalSpy>

#include <string>
#include <vector>

// Runs what the event loop has queued: deferred calls, zero timers, deletions.
inline void settle()
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// The program's first window, past onboarding without any access.
inline MainWindow *windowPastOnboarding(AppFixture &fixture)
{
    fixture.app->launch();
    MainWindow *window = fixture.app->windows().front();
    window->mainView()->skipOnboarding();
    settle();
    return window;
}

inline MainLayout *mainLayoutOf(MainWindow *window)
{
    return qobject_cast<MainLayout *>(window->mainView()->currentPageWidget());
}

// Grants `folders` through the window's folder-access manager, as its dialog would.
inline void grantFolders(AppFixture &fixture, MainWindow *window, std::vector<std::string> folders)
{
    fixture.picker->answers.push_back(std::move(folders));
    window->mainView()->folderAccessManager().grantFolders();
}

// Runs a node_modules scan of the granted folders on the real engines to its end.
inline bool scanNodeModules(ScannerViewModel &viewModel)
{
    QSignalSpy changed(&viewModel, &ScannerViewModelState::nmStateChanged);
    viewModel.startNodeModulesScan();
    while (viewModel.nmState().isScanning()) {
        if (!changed.wait(10'000))
            return false;
    }
    return viewModel.nmState().isResults();
}

// Two projects with a node_modules folder each.
inline void makeProjects(TempTree &tree)
{
    tree.fileOfSize("web/node_modules/react/index.js", 300'000);
    tree.fileOfSize("api/node_modules/express/index.js", 200'000);
}
