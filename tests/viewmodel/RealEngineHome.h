#pragma once

#include "ViewModelFakes.h"

#include "analysis/DuplicateHashCache.h"
#include "engines/RemovalFixtures.h"
#include "platform/ProcessRunner.h"
#include "support/TempTree.h"
#include "viewmodel/EngineAdapters.h"

#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

// A window's view model over the real engines and a real thread pool, on a temporary home whose
// folder "home" is granted. Shared by the view-model and screen tests on real engines.
class RealEngineHome
{
public:
    RealEngineHome()
    {
        tree.dir("home");
        tree.dir("root");
        globalPackages.home = home();
    }

    ScannerViewModel &viewModel()
    {
        if (!m_viewModel) {
            // One reading for the list, the project scan and the cleaner, as the program has.
            const auto globals = std::make_shared<const GlobalPackageFolders>(globalPackages);
            EngineScans::Settings settings;
            settings.globalPackages = globals;
            settings.caches.tools = { home(), tree.path("root"), XdgEnvironment {} };
            settings.caches.docker.searchFolders = settings.caches.tools.executableFolders();
            settings.caches.docker.runner = std::make_shared<SystemProcessRunner>();
            settings.caches.threadCount = 2;
            settings.workerCount = 2;
            settings.disk.home = home();
            settings.disk.systemRoot = tree.path("root");
            settings.disk.volumePath = home();
            settings.disk.workerCount = 2;
            CleanerEnvironment cleaning = CleanerEnvironment::system();
            cleaning.home = home();
            cleaning.xdg = {}; // the tools' own defaults under the home, as the scan uses
            cleaning.calls = &calls;
            cleaning.globalPackages = globals;

            ScannerServices services;
            services.scans = std::make_shared<EngineScans>(settings, hashCache);
            services.cleaner = std::make_shared<EngineCleaner>(cleaning);
            services.notifier = &notifier;
            services.usageEvents = &analytics;
            services.clock = &clock;
            services.settings = &storedSettings;
            services.access = &bookmarks;
            services.executor = &executor;
            services.globalPackages = globals;
            folderAccess.addGrantedFolder(home());
            m_viewModel = std::make_unique<ScannerViewModel>(std::move(services), &folderAccess);
        }
        return *m_viewModel;
    }

    std::string home() const { return tree.path("home"); }

    // Waits, handling the GUI thread's events, until `done` holds.
    static void waitFor(const std::function<bool()> &done)
    {
        ASSERT_TRUE(QTest::qWaitFor(done, 20'000));
    }

    TempTree tree;
    // Real calls; a test names a file the cleaner then cannot unlink.
    FailingCalls calls;
    SettingsStore settingsStore { QString::fromStdString(tree.path("settings.json")) };
    Bookmark bookmarks;
    SilentPicker picker;
    FolderAccessManager folderAccess { &settingsStore, &bookmarks, &picker };
    RecordingNotifier notifier;
    RecordingAnalytics analytics;
    SystemClock clock;
    MapSettings storedSettings;
    ThreadPoolExecutor executor { 2 };
    // Where the Node.js tools keep global packages: the defaults under the home, unless a test
    // says otherwise before the view model is made.
    GlobalPackageFolders::Inputs globalPackages;
    std::shared_ptr<DuplicateHashCache> hashCache = std::make_shared<DuplicateHashCache>(
        QString::fromStdString(tree.path("data/duplicate-hash-cache.json")));

private:
    std::unique_ptr<ScannerViewModel> m_viewModel;
};
