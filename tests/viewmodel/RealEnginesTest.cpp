#include "RealEngineHome.h"

#include "engines/ScannerService.h"
#include "model/PathConstants.h"
#include "platform/ByteCountFormatter.h"
#include "support/BindMount.h"
#include "support/GitCommand.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>

namespace {

bool exists(const std::string &path)
{
    struct stat info
    {
    };
    return ::lstat(path.c_str(), &info) == 0;
}

// Bytes the file occupies on disk, as the scans count it.
std::int64_t allocated(const std::string &path)
{
    struct stat info
    {
    };
    if (::lstat(path.c_str(), &info) != 0)
        return -1;
    return static_cast<std::int64_t>(info.st_blocks) * 512;
}

class RealEngines : public ::testing::Test, protected RealEngineHome
{
protected:
    // The locations of the Rust toolchain's catalogue category, which its folders make detected.
    std::vector<ScanTarget> rustTargets() const
    {
        for (const CategoryDefinition &category :
            PathConstants::allCategories(home(), XdgEnvironment {})) {
            if (category.name == "Rust")
                return category.targets;
        }
        return {};
    }

    // Two projects with dependencies, web (64 KiB) and api (32 KiB), and a finished scan of them.
    void scanTwoProjects()
    {
        tree.file("home/web/package.json", "{}");
        tree.fileOfSize("home/web/node_modules/react/index.js", 64 * 1024);
        tree.file("home/api/package.json", "{}");
        tree.fileOfSize("home/api/node_modules/express/index.js", 32 * 1024);
        ScannerViewModel &vm = viewModel();
        // The folders are small: shown, and so offered for cleaning, with "Hide < 1 MB" off.
        vm.setNmHideSmall(false);
        vm.startNodeModulesScan();
        waitFor([&] { return vm.nmState().isResults(); });
    }
};

TEST_F(RealEngines, NodeModulesScanAndCleanRemoveExactlyTheSelection)
{
    scanTwoProjects();
    ScannerViewModel &vm = viewModel();
    ASSERT_EQ(vm.nodeModulesItems().size(), 2);
    for (const auto &item : vm.nodeModulesItems()) {
        if (item->projectName() == "web")
            item->setSelected(true);
    }
    // What the confirmation promises is what the completion says was recovered.
    const std::int64_t promised = vm.selectedNodeModulesSize();
    vm.cleanSelectedNodeModules();
    waitFor([&] { return vm.nmState().isComplete(); });

    EXPECT_GT(vm.nmState().freed(), 0);
    EXPECT_EQ(vm.nmState().freed(), promised);
    EXPECT_FALSE(exists(tree.path("home/web/node_modules")));
    EXPECT_TRUE(exists(tree.path("home/web/package.json")));
    EXPECT_TRUE(exists(tree.path("home/api/node_modules/express/index.js")));
    vm.dismissNodeModulesCompletion();
    ASSERT_EQ(vm.nodeModulesItems().size(), 1);
    EXPECT_EQ(vm.nodeModulesItems().at(0)->projectName(), "api");
}

// `mv app app.old && ln -s app-v2 app` between the scan and the cleaning of app's dependencies:
// the path now leads to app-v2's. Neither project loses anything, nothing counts as freed, and
// the item stays listed.
TEST_F(RealEngines, AProjectSwappedForALinkAfterTheScanLosesNothing)
{
    tree.file("home/code/app/package.json", "{}");
    tree.fileOfSize("home/code/app/node_modules/lib/index.js", 64 * 1024);
    tree.file("home/code/app-v2/package.json", "{}");
    tree.fileOfSize("home/code/app-v2/node_modules/lib/index.js", 32 * 1024);
    ScannerViewModel &vm = viewModel();
    vm.startNodeModulesScan();
    waitFor([&] { return vm.nmState().isResults(); });
    ASSERT_EQ(vm.nodeModulesItems().size(), 2);
    for (const auto &item : vm.nodeModulesItems())
        item->setSelected(item->nodeModulesPath() == tree.path("home/code/app/node_modules"));
    ASSERT_EQ(
        std::rename(tree.path("home/code/app").c_str(), tree.path("home/code/app.old").c_str()), 0);
    tree.symlink("app-v2", "home/code/app");

    vm.cleanSelectedNodeModules();
    waitFor([&] { return vm.nmState().isComplete(); });

    EXPECT_EQ(vm.nmState().freed(), 0);
    EXPECT_EQ(allocated(tree.path("home/code/app-v2/node_modules/lib/index.js")), 32 * 1024);
    EXPECT_EQ(allocated(tree.path("home/code/app.old/node_modules/lib/index.js")), 64 * 1024);
    vm.dismissNodeModulesCompletion();
    EXPECT_EQ(vm.nodeModulesItems().size(), 2);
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
    // Both folders are under 1 MiB: shown only with "Hide < 1 MB" off, and only shown ones clean.
    vm.setProjHideSmall(false);
    for (const auto &item : vm.projectGarbageItems()) {
        if (item->folderName() == "dist")
            item->setSelected(true);
    }
    const std::int64_t promised = vm.selectedProjectGarbageSize();
    vm.cleanSelectedProjectGarbage();
    waitFor([&] { return vm.projState().isComplete(); });

    EXPECT_GT(vm.projState().freed(), 0);
    EXPECT_EQ(vm.projState().freed(), promised);
    EXPECT_EQ(vm.projCleaningItemName(), "site/dist");
    EXPECT_FALSE(exists(tree.path("home/site/dist")));
    EXPECT_TRUE(exists(tree.path("home/site/package.json")));
    EXPECT_TRUE(exists(tree.path("home/tool/target/debug/tool")));
}

// A folder whose files git started to track after the scan is refused whole by the cleaner: the
// completion names it and says nothing of it was removed; it is no longer selected, and the
// dismissal takes it off the list and the figures. A new scan lists it again once git no longer
// tracks its files.
TEST_F(RealEngines, AFolderGitTracksSinceTheScanIsNamedLeftUntouchedAndUnselected)
{
    tree.file("home/site/package.json", "{}");
    tree.fileOfSize("home/site/dist/bundle.js", 64 * 1024);
    ScannerViewModel &vm = viewModel();
    vm.startProjectScan();
    waitFor([&] { return vm.projState().isResults(); });
    vm.setProjHideSmall(false);
    ASSERT_EQ(vm.projectGarbageItems().size(), 1);
    vm.projectGarbageItems().front()->setSelected(true);
    ASSERT_TRUE(GitCommand::commitRepository(tree.path("home/site"), { "package.json" }));
    ASSERT_TRUE(GitCommand::run(tree.path("home/site"), { "add", "-f", "dist/bundle.js" }));

    vm.cleanSelectedProjectGarbage();
    waitFor([&] { return vm.projState().isComplete(); });

    EXPECT_EQ(vm.projState(),
        ScanFlowState::complete(0,
            CleanSummary { CleanSummary::Result::NoneRemoved, 1, "holds files tracked by git",
                "site/dist", 1, true }));
    EXPECT_TRUE(exists(tree.path("home/site/dist/bundle.js")));
    ASSERT_EQ(vm.projectGarbageItems().size(), 1);
    EXPECT_FALSE(vm.projectGarbageItems().front()->isSelected());
    EXPECT_TRUE(vm.selectedProjectGarbageItems().isEmpty());

    vm.dismissProjectCompletion();
    EXPECT_TRUE(vm.projectGarbageItems().isEmpty());
    EXPECT_TRUE(vm.shownProjectGarbageItems().isEmpty());
    vm.startProjectScan();
    waitFor([&] { return vm.projState().isResults(); });
    EXPECT_TRUE(vm.projectGarbageItems().isEmpty()) << "tracked files are never garbage";
    ASSERT_TRUE(
        GitCommand::run(tree.path("home/site"), { "rm", "--cached", "-q", "dist/bundle.js" }));
    vm.startProjectScan();
    waitFor([&] { return vm.projState().isResults(); });
    ASSERT_EQ(vm.projectGarbageItems().size(), 1);
    EXPECT_EQ(vm.projectGarbageItems().front()->folderPath(), tree.path("home/site/dist"));
}

TEST_F(RealEngines, CacheScanAndCleanRemoveExactlyTheSelection)
{
    const std::vector<ScanTarget> targets = rustTargets();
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
    const std::int64_t promised = vm.selectedCacheSize();
    vm.cleanSelectedCaches();
    waitFor([&] { return vm.cacheState().isComplete(); });

    EXPECT_GT(vm.cacheState().freed(), 0);
    EXPECT_EQ(vm.cacheState().freed(), promised);
    EXPECT_FALSE(exists(targets[0].path));
    EXPECT_TRUE(exists(targets[1].path + "/data.bin"));
}

// A container tool that is there but cannot reach its daemon: nothing is found, and the view
// model says the container data could not be measured instead of leaving it out silently.
TEST_F(RealEngines, ContainerDataThatCannotBeMeasuredIsSaid)
{
    tree.file("root/usr/local/bin/docker",
        "#!/bin/sh\necho 'Cannot connect to the Docker daemon' >&2\nexit 1\n");
    tree.chmod("root/usr/local/bin/docker", 0755);
    ScannerViewModel &vm = viewModel();
    vm.startCacheScan();
    waitFor([&] { return vm.cacheState().isResults(); });
    EXPECT_TRUE(vm.categories().isEmpty());
    EXPECT_EQ(vm.cacheUnmeasuredNotes(),
        QStringList { QStringLiteral("Docker data could not be measured: the docker command "
                                     "failed (is the Docker daemon running?).") });
}

TEST_F(RealEngines, APartlyRemovedCacheStaysListedAtWhatRemains)
{
    const std::vector<ScanTarget> targets = rustTargets();
    ASSERT_GE(targets.size(), 2u);
    const std::string first = targets[0].path.substr(tree.root().size() + 1);
    const std::string second = targets[1].path.substr(tree.root().size() + 1);
    tree.fileOfSize(first + "/gone.bin", 256 * 1024);
    tree.fileOfSize(first + "/sub/stuck.bin", 40 * 1024);
    tree.fileOfSize(second + "/data.bin", 64 * 1024);
    calls.failUnlinkOf = "stuck.bin";
    // The file that stays, and the two folders holding it.
    const std::int64_t remains = allocated(tree.path(first + "/sub/stuck.bin"))
        + allocated(tree.path(first + "/sub")) + allocated(tree.path(first));
    const std::int64_t released = allocated(tree.path(first + "/gone.bin"));
    ScannerViewModel &vm = viewModel();

    vm.startCacheScan();
    waitFor([&] { return vm.cacheState().isResults(); });
    std::shared_ptr<CleanupCategory> rust;
    for (const auto &category : vm.categories()) {
        if (category->name() == "Rust")
            rust = category;
    }
    ASSERT_TRUE(rust);
    ASSERT_EQ(rust->items().size(), 2);
    for (const auto &item : rust->items())
        item->setSelected(item->path() == targets[0].path);
    const std::int64_t untouched = rust->totalSize() - vm.selectedCacheSize();
    ASSERT_GT(vm.selectedCacheSize(), remains);
    vm.cleanSelectedCaches();
    waitFor([&] { return vm.cacheState().isComplete(); });

    // The item is not gone, but what went is free on the disk and counts, and the title says the
    // cleaning was incomplete, not that it failed.
    EXPECT_EQ(vm.cacheState().freed(), released);
    EXPECT_EQ(vm.cacheState().cleanSummary().result, CleanSummary::Result::SomeRemain);
    EXPECT_EQ(vm.cacheState().cleanSummary().remainingCount, 1);
    ASSERT_FALSE(notifier.posts.empty());
    EXPECT_EQ(
        notifier.posts.back().body, "Recovered " + formatByteCount(released) + " of disk space.");
    EXPECT_FALSE(exists(tree.path(first + "/gone.bin")));
    vm.dismissCacheCompletion();
    ASSERT_EQ(rust->items().size(), 2);
    for (const auto &item : rust->items()) {
        if (item->path() == targets[0].path) {
            EXPECT_EQ(item->size(), remains);
        }
    }
    EXPECT_EQ(vm.selectedCacheSize(), remains);
    EXPECT_EQ(rust->totalSize(), untouched + remains);
}

// A folder mounted inside the item stays (the remover never removes inside a mount), but it is
// no part of what remains of the item: the item's own file system is measured again, as the
// remover works on it.
TEST_F(RealEngines, WhatRemainsIsMeasuredOnTheItemsOwnMountOnly)
{
    const std::vector<ScanTarget> targets = rustTargets();
    ASSERT_GE(targets.size(), 1u);
    const std::string item = targets[0].path.substr(tree.root().size() + 1);
    tree.fileOfSize(item + "/gone.bin", 64 * 1024);
    tree.dir(item + "/mounted");
    tree.fileOfSize("elsewhere/big.bin", 4 * 1024 * 1024);
    const BindMount mount(tree.path("elsewhere"), tree.path(item + "/mounted"));
    if (!mount.isMounted())
        GTEST_SKIP() << mount.error();
    ScannerViewModel &vm = viewModel();

    vm.startCacheScan();
    waitFor([&] { return vm.cacheState().isResults(); });
    std::shared_ptr<CleanupItem> listed;
    for (const auto &category : vm.categories()) {
        for (const auto &candidate : category->items()) {
            candidate->setSelected(candidate->path() == targets[0].path);
            if (candidate->isSelected())
                listed = candidate;
        }
    }
    ASSERT_TRUE(listed);
    vm.cleanSelectedCaches();
    waitFor([&] { return vm.cacheState().isComplete(); });

    EXPECT_FALSE(exists(tree.path(item + "/gone.bin")));
    EXPECT_TRUE(exists(tree.path("elsewhere/big.bin")));
    vm.dismissCacheCompletion();
    // The item's folder itself stays, holding the mount.
    EXPECT_EQ(listed->size(), allocated(tree.path(item)));
}

TEST_F(RealEngines, APartlyRemovedFolderStaysListedWhenOnlyAnEmptyFileRemains)
{
    tree.file("home/web/node_modules/.bin/stuck.bin", "");
    calls.failUnlinkOf = "stuck.bin";
    scanTwoProjects();
    const std::int64_t released = allocated(tree.path("home/web/node_modules/react/index.js"))
        + allocated(tree.path("home/web/node_modules/react"));
    ScannerViewModel &vm = viewModel();
    ASSERT_EQ(vm.nodeModulesItems().size(), 2);
    std::int64_t untouched = 0;
    for (const auto &item : vm.nodeModulesItems()) {
        item->setSelected(item->projectName() == "web");
        if (!item->isSelected())
            untouched = item->size();
    }
    ASSERT_GT(vm.selectedNodeModulesSize(), 0);
    vm.cleanSelectedNodeModules();
    waitFor([&] { return vm.nmState().isComplete(); });

    EXPECT_EQ(vm.nmState().freed(), released);
    EXPECT_TRUE(exists(tree.path("home/web/node_modules/.bin/stuck.bin")));
    // Only the two folders holding the empty file take space now.
    const std::int64_t remains = allocated(tree.path("home/web/node_modules"))
        + allocated(tree.path("home/web/node_modules/.bin"));
    vm.dismissNodeModulesCompletion();
    ASSERT_EQ(vm.nodeModulesItems().size(), 2);
    std::int64_t total = 0;
    for (const auto &item : vm.nodeModulesItems()) {
        total += item->size();
        if (item->projectName() == "web") {
            EXPECT_EQ(item->size(), remains);
        }
    }
    EXPECT_EQ(vm.selectedNodeModulesSize(), remains);
    EXPECT_EQ(total, untouched + remains);
}

// npm's global packages under a prefix set in ~/.npmrc belong to a tool: hidden with the
// editors' folders, and never offered as a project's dependencies.
TEST_F(RealEngines, GlobalPackagesAreToolingNotAProjectsDependencies)
{
    tree.file("home/.npmrc", "prefix=~/.npm-global\n");
    tree.fileOfSize("home/.npm-global/lib/node_modules/typescript/lib/tsc.js", 64 * 1024);
    globalPackages = GlobalPackageFolders::Inputs::system(home());
    globalPackages.environment.clear();
    scanTwoProjects();
    ScannerViewModel &vm = viewModel();
    ASSERT_EQ(vm.nodeModulesItems().size(), 3);

    const auto visibleProjects = [&vm] {
        std::set<std::string> names;
        for (const auto &item : vm.visibleNodeModulesItems())
            names.insert(item->projectName());
        return names;
    };
    vm.setNmHideSmall(false);
    vm.setNmHideTooling(true);
    EXPECT_EQ(visibleProjects(), (std::set<std::string> { "web", "api" }));
    vm.setNmHideTooling(false);
    EXPECT_EQ(visibleProjects(), (std::set<std::string> { "web", "api", "lib" }));
    for (const auto &item : vm.nodeModulesItems())
        EXPECT_EQ(vm.isToolingItem(*item), item->projectName() == "lib") << item->projectName();
}

// npm lays out every prefix alike, wherever it is (here a conda environment's): its global
// packages are a tool's too, marked and hidden with the editors' folders.
TEST_F(RealEngines, AnNpmPrefixAnywhereIsTooling)
{
    tree.fileOfSize("home/miniforge3/envs/web/lib/node_modules/semver/index.js", 64 * 1024);
    tree.symlink("../lib/node_modules/semver/index.js", "home/miniforge3/envs/web/bin/semver");
    scanTwoProjects();
    ScannerViewModel &vm = viewModel();
    ASSERT_EQ(vm.nodeModulesItems().size(), 3);

    vm.setNmHideSmall(false);
    vm.setNmHideTooling(true);
    std::set<std::string> visible;
    for (const auto &item : vm.visibleNodeModulesItems())
        visible.insert(item->projectName());
    EXPECT_EQ(visible, (std::set<std::string> { "web", "api" }));
    for (const auto &item : vm.nodeModulesItems())
        EXPECT_EQ(vm.isGlobalInstall(*item), item->projectName() == "lib") << item->projectName();
}

// A folder deleted behind the program's back between the scan and the cleaning is not listed
// again, and frees nothing.
TEST_F(RealEngines, AnItemGoneBeforeItsCleaningLeavesTheListAndFreesNothing)
{
    scanTwoProjects();
    ScannerViewModel &vm = viewModel();
    ASSERT_EQ(vm.nodeModulesItems().size(), 2);
    for (const auto &item : vm.nodeModulesItems())
        item->setSelected(item->projectName() == "web");
    std::filesystem::remove_all(tree.path("home/web/node_modules"));
    vm.cleanSelectedNodeModules();
    waitFor([&] { return vm.nmState().isComplete(); });

    EXPECT_EQ(vm.nmState().freed(), 0);
    vm.dismissNodeModulesCompletion();
    ASSERT_EQ(vm.nodeModulesItems().size(), 1);
    EXPECT_EQ(vm.nodeModulesItems().at(0)->projectName(), "api");
}

// The rows show each file's length; the figures that say what a deletion frees count what it
// can release: a sparse image's allocated blocks, a file with two names once, and only when
// both names go.
TEST_F(RealEngines, LargeFileFiguresPromiseOnlyWhatDeletionReleases)
{
    tree.sparseFile("home/sparse.img", 64 * 1024 * 1024);
    tree.fileOfSize("home/full.bin", 3 * 1024 * 1024);
    tree.fileOfSize("home/linked/a.bin", 2 * 1024 * 1024);
    tree.hardLink("home/linked/a.bin", "home/linked/b.bin");
    storedSettings.values[QStringLiteral("largeFilesMinSizeMB")] = SettingsValue(std::int64_t(1));
    ScannerViewModel &vm = viewModel();

    vm.startLargeFilesScan();
    waitFor([&] { return vm.largeFilesState().isResults(); });
    ASSERT_EQ(vm.largeFileItems().size(), 4);
    std::int64_t rows = 0;
    for (const auto &item : vm.largeFileItems())
        rows += item->size();
    EXPECT_EQ(rows, (64 + 3 + 2 + 2) * 1024 * 1024);
    const std::int64_t sparse = allocated(tree.path("home/sparse.img"));
    const std::int64_t linked = allocated(tree.path("home/linked/a.bin"));
    EXPECT_EQ(vm.totalLargeFilesSize(), sparse + allocated(tree.path("home/full.bin")) + linked);

    const auto select = [&](const std::set<std::string> &names) {
        for (const auto &item : vm.largeFileItems())
            item->setSelected(names.count(item->name()) > 0);
    };
    select({ "sparse.img", "a.bin" });
    EXPECT_EQ(vm.selectedLargeFilesSize(), sparse); // b.bin keeps the data of a.bin
    select({ "a.bin", "b.bin" });
    EXPECT_EQ(vm.selectedLargeFilesSize(), linked);
}

TEST_F(RealEngines, LargeFileScanAndCleanRemoveExactlyTheSelection)
{
    tree.fileOfSize("home/video/big.mkv", 3 * 1024 * 1024);
    tree.fileOfSize("home/video/other.mkv", 2 * 1024 * 1024);
    tree.fileOfSize("home/disk.img", 2 * 1024 * 1024);
    tree.fileOfSize("home/small.bin", 512 * 1024);
    storedSettings.values[QStringLiteral("largeFilesMinSizeMB")] = SettingsValue(std::int64_t(1));
    ScannerViewModel &vm = viewModel();

    vm.startLargeFilesScan();
    waitFor([&] { return vm.largeFilesState().isResults(); });
    ASSERT_EQ(vm.largeFileItems().size(), 3);
    EXPECT_EQ(vm.largeFileItems().at(0)->name(), "big.mkv");
    EXPECT_EQ(vm.largeFilesResultsMinSizeMB(), 1);
    for (const auto &item : vm.largeFileItems())
        item->setSelected(item->name() != "other.mkv");
    // Rewritten after the scan: no longer the file the user chose, so it stays.
    tree.append("home/disk.img", "more");

    vm.cleanSelectedLargeFiles();
    waitFor([&] { return vm.largeFilesState().isComplete(); });

    EXPECT_GT(vm.largeFilesState().freed(), 0);
    EXPECT_FALSE(exists(tree.path("home/video/big.mkv")));
    EXPECT_TRUE(exists(tree.path("home/video/other.mkv")));
    EXPECT_TRUE(exists(tree.path("home/disk.img")));
    EXPECT_TRUE(exists(tree.path("home/small.bin")));
    vm.dismissLargeFilesCompletion();
    std::set<std::string> listed;
    for (const auto &item : vm.largeFileItems())
        listed.insert(item->path());
    EXPECT_EQ(listed,
        (std::set<std::string> { tree.path("home/video/other.mkv"), tree.path("home/disk.img") }));
}

// Large Files lists both names of a hard-linked file; selecting both frees the file, once.
TEST_F(RealEngines, EveryNameOfAHardLinkedLargeFileSelectedFreesItOnce)
{
    tree.fileOfSize("home/disk.img", 2 * 1024 * 1024);
    tree.hardLink("home/disk.img", "home/backup/disk.img");
    const std::int64_t fileBytes = allocated(tree.path("home/disk.img"));
    storedSettings.values[QStringLiteral("largeFilesMinSizeMB")] = SettingsValue(std::int64_t(1));
    ScannerViewModel &vm = viewModel();
    vm.startLargeFilesScan();
    waitFor([&] { return vm.largeFilesState().isResults(); });
    ASSERT_EQ(vm.largeFileItems().size(), 2);
    for (const auto &item : vm.largeFileItems())
        item->setSelected(true);

    vm.cleanSelectedLargeFiles();
    waitFor([&] { return vm.largeFilesState().isComplete(); });

    EXPECT_EQ(vm.largeFilesState().freed(), fileBytes);
    EXPECT_FALSE(exists(tree.path("home/disk.img")));
    EXPECT_FALSE(exists(tree.path("home/backup/disk.img")));
    vm.dismissLargeFilesCompletion();
    EXPECT_TRUE(vm.largeFileItems().isEmpty());
}

// A copy whose file has another name outside the scan (a hard link elsewhere) frees nothing when
// it goes: the figures promise nothing for it, and the completion agrees.
TEST_F(RealEngines, DuplicateCopyWithANameOutsideTheSelectionPromisesNothing)
{
    const off_t size = 1536 * 1024;
    for (const char *name : { "home/a/one.bin", "home/b/one.bin", "home/c/one.bin" })
        tree.fileOfSize(name, size, 'a');
    tree.hardLink("home/b/one.bin", "elsewhere/one.bin");
    const std::int64_t plainBytes = allocated(tree.path("home/c/one.bin"));
    ScannerViewModel &vm = viewModel();
    vm.startDuplicateScan();
    waitFor([&] { return vm.dupState().isResults(); });
    ASSERT_EQ(vm.duplicateGroups().size(), 1);
    const auto &items = vm.duplicateGroups().front()->items();
    ASSERT_EQ(items.size(), 3);
    for (const auto &item : items)
        item->setSelected(item->path() == tree.path("home/b/one.bin"));
    EXPECT_EQ(vm.selectedDuplicatesSize(), 0);
    for (const auto &item : items)
        item->setSelected(item->path() != tree.path("home/a/one.bin"));
    const std::int64_t promised = vm.selectedDuplicatesSize();
    EXPECT_EQ(promised, plainBytes);

    vm.cleanSelectedDuplicates();
    waitFor([&] { return vm.dupState().isComplete(); });

    EXPECT_EQ(vm.dupState().freed(), promised);
    EXPECT_TRUE(exists(tree.path("elsewhere/one.bin")));
}

TEST_F(RealEngines, DuplicateScanAndCleanKeepACopyOfEveryGroup)
{
    const off_t size = 1536 * 1024;
    for (const char *name : { "home/a/one.bin", "home/b/one.bin", "home/c/one.bin" })
        tree.fileOfSize(name, size, 'a');
    for (const char *name : { "home/a/two.bin", "home/b/two.bin" })
        tree.fileOfSize(name, size, 'b');
    tree.fileOfSize("home/a/unique.bin", size, 'c');
    ScannerViewModel &vm = viewModel();

    vm.startDuplicateScan();
    waitFor([&] { return vm.dupState().isResults(); });
    ASSERT_EQ(vm.duplicateGroups().size(), 2);
    const std::string cacheFile = tree.path("data/duplicate-hash-cache.json");
    // The cache is saved after the scan hands its groups over, off the flow's path.
    waitFor([&] { return exists(cacheFile); });
    ASSERT_TRUE(exists(cacheFile));
    EXPECT_EQ(vm.totalWastedSize(), 3 * size);
    // Every copy of one group and the second copy of the other.
    for (const auto &group : vm.duplicateGroups()) {
        for (const auto &item : group->items())
            item->setSelected(
                group->items().size() == 3 || item->path() == tree.path("home/b/two.bin"));
    }
    EXPECT_EQ(vm.totalWastedSize(), 3 * size);

    vm.cleanSelectedDuplicates();
    waitFor([&] { return vm.dupState().isComplete(); });

    EXPECT_GT(vm.dupState().freed(), 0);
    EXPECT_TRUE(exists(tree.path("home/a/one.bin")));
    EXPECT_FALSE(exists(tree.path("home/b/one.bin")));
    EXPECT_FALSE(exists(tree.path("home/c/one.bin")));
    EXPECT_TRUE(exists(tree.path("home/a/two.bin")));
    EXPECT_FALSE(exists(tree.path("home/b/two.bin")));
    EXPECT_TRUE(exists(tree.path("home/a/unique.bin")));
    vm.dismissDuplicatesCompletion();
    EXPECT_TRUE(vm.duplicateGroups().isEmpty());

    // A scan of what the cleaning left finds no group; the cache keeps what the first scan hashed.
    vm.startDuplicateScan();
    waitFor([&] { return vm.dupState().isResults(); });
    EXPECT_TRUE(vm.duplicateGroups().isEmpty());
    EXPECT_GT(hashCache->entryCount(), 0u);
}

TEST_F(RealEngines, DiskAnalysisPublishesItsCategories)
{
    tree.fileOfSize("home/Documents/report.pdf", 256 * 1024);
    tree.fileOfSize("home/.npm/_cacache/blob", 128 * 1024);
    ScannerViewModel &vm = viewModel();

    vm.startDiskAnalysis();
    waitFor([&] { return vm.diskState().isResults(); });

    ASSERT_TRUE(vm.diskSpaceInfo());
    std::vector<std::string> names;
    for (const DiskSpaceCategory &category : vm.diskSpaceInfo()->categories)
        names.push_back(category.name);
    EXPECT_NE(std::find(names.begin(), names.end(), "Documents"), names.end());
    EXPECT_GE(names.size(), 2u);
    EXPECT_EQ(vm.diskScanProgress(), 1.0);
    EXPECT_EQ(analytics.names(), (std::vector<QString> { "scan_started", "scan_completed" }));
}

} // namespace
