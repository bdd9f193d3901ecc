#include "ViewModelFakes.h"

#include "engines/ScannerService.h"
#include "model/PathConstants.h"
#include "platform/ProcessRunner.h"
#include "viewmodel/EngineAdapters.h"

#include <QTest>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <functional>
#include <memory>
#include <string>

namespace {

bool exists(const std::string &path)
{
    struct stat info
    {
    };
    return ::lstat(path.c_str(), &info) == 0;
}

// A window's view model over the real engines and a real thread pool, on a temporary home whose
// folder "home" is granted.
class RealEngines : public ::testing::Test
{
protected:
    RealEngines()
    {
        tree.dir("home");
        tree.dir("root");
    }

    ScannerViewModel &viewModel()
    {
        if (!m_viewModel) {
            EngineScans::Settings settings;
            settings.caches.tools = { home(), tree.path("root"), XdgEnvironment {} };
            settings.caches.docker.searchFolders = settings.caches.tools.executableFolders();
            settings.caches.docker.runner = std::make_shared<SystemProcessRunner>();
            settings.caches.threadCount = 2;
            settings.workerCount = 2;
            CleanerEnvironment cleaning = CleanerEnvironment::system();
            cleaning.home = home();
            cleaning.xdg = {}; // the tools' own defaults under the home, as the scan uses

            ScannerServices services;
            services.scans = std::make_shared<EngineScans>(settings, nullptr);
            services.cleaner = std::make_shared<EngineCleaner>(cleaning);
            services.notifier = &notifier;
            services.usageEvents = &analytics;
            services.clock = &clock;
            services.settings = &storedSettings;
            services.access = &bookmarks;
            services.executor = &executor;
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
    SettingsStore settingsStore { QString::fromStdString(tree.path("settings.json")) };
    Bookmark bookmarks;
    SilentPicker picker;
    FolderAccessManager folderAccess { &settingsStore, &bookmarks, &picker };
    RecordingNotifier notifier;
    RecordingAnalytics analytics;
    SystemClock clock;
    MapSettings storedSettings;
    ThreadPoolExecutor executor { 2 };

private:
    std::unique_ptr<ScannerViewModel> m_viewModel;
};

TEST_F(RealEngines, NodeModulesScanAndCleanRemoveExactlyTheSelection)
{
    tree.file("home/web/package.json", "{}");
    tree.fileOfSize("home/web/node_modules/react/index.js", 64 * 1024);
    tree.file("home/api/package.json", "{}");
    tree.fileOfSize("home/api/node_modules/express/index.js", 32 * 1024);
    ScannerViewModel &vm = viewModel();

    vm.startNodeModulesScan();
    waitFor([&] { return vm.nmState().isResults(); });
    ASSERT_EQ(vm.nodeModulesItems().size(), 2);
    for (const auto &item : vm.nodeModulesItems()) {
        if (item->projectName() == "web")
            item->setSelected(true);
    }
    vm.cleanSelectedNodeModules();
    waitFor([&] { return vm.nmState().isComplete(); });

    EXPECT_GT(vm.nmState().freed(), 0);
    EXPECT_FALSE(exists(tree.path("home/web/node_modules")));
    EXPECT_TRUE(exists(tree.path("home/web/package.json")));
    EXPECT_TRUE(exists(tree.path("home/api/node_modules/express/index.js")));
    vm.dismissNodeModulesCompletion();
    ASSERT_EQ(vm.nodeModulesItems().size(), 1);
    EXPECT_EQ(vm.nodeModulesItems().at(0)->projectName(), "api");
}

TEST_F(RealEngines, ProjectScanAndCleanRemoveExactlyTheSelection)
{
    tree.file("home/site/package.json", "{}");
    tree.fileOfSize("home/site/dist/bundle.js", 64 * 1024);
    tree.file("home/tool/Cargo.toml", "[package]");
    tree.fileOfSize("home/tool/target/debug/tool", 128 * 1024);
    ScannerViewModel &vm = viewModel();

    vm.startProjectScan();
    waitFor([&] { return vm.projState().isResults(); });
    ASSERT_EQ(vm.projectGarbageItems().size(), 2);
    for (const auto &item : vm.projectGarbageItems()) {
        if (item->folderName() == "dist")
            item->setSelected(true);
    }
    vm.cleanSelectedProjectGarbage();
    waitFor([&] { return vm.projState().isComplete(); });

    EXPECT_GT(vm.projState().freed(), 0);
    EXPECT_EQ(vm.projCleaningItemName(), "site/dist");
    EXPECT_FALSE(exists(tree.path("home/site/dist")));
    EXPECT_TRUE(exists(tree.path("home/site/package.json")));
    EXPECT_TRUE(exists(tree.path("home/tool/target/debug/tool")));
}

TEST_F(RealEngines, CacheScanAndCleanRemoveExactlyTheSelection)
{
    // Two locations of the Rust toolchain's catalogue category, which its folders make detected.
    std::vector<ScanTarget> targets;
    for (const CategoryDefinition &category :
        PathConstants::allCategories(home(), XdgEnvironment {})) {
        if (category.name == "Rust")
            targets = category.targets;
    }
    ASSERT_GE(targets.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i)
        tree.fileOfSize(targets[i].path.substr(tree.root().size() + 1) + "/data.bin", 64 * 1024);
    ScannerViewModel &vm = viewModel();

    vm.startCacheScan();
    waitFor([&] { return vm.cacheState().isResults(); });
    ASSERT_TRUE(vm.categoryNames().contains("Rust"));
    for (const auto &category : vm.categories()) {
        for (const auto &item : category->items())
            item->setSelected(item->path() == targets[0].path);
    }
    ASSERT_EQ(vm.selectedCacheItems().size(), 1);
    vm.cleanSelectedCaches();
    waitFor([&] { return vm.cacheState().isComplete(); });

    EXPECT_GT(vm.cacheState().freed(), 0);
    EXPECT_FALSE(exists(targets[0].path));
    EXPECT_TRUE(exists(targets[1].path + "/data.bin"));
}

} // namespace
