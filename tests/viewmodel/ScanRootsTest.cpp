#include "ViewModelFakes.h"

#include "model/AccessJson.h"

#include <QJsonArray>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

class ScanRoots : public ::testing::Test
{
protected:
    std::string path(const std::string &relative) const { return harness.tree.path(relative); }

    // Leaves `relative` granted but marked unreachable, as a launch that could not find it does;
    // the folder is back on disk afterwards.
    void grantUnreachable(const std::string &relative)
    {
        harness.grant(relative);
        harness.folderAccess.saveGrantedFolders();
        std::rename(path(relative).c_str(), path(relative + ".away").c_str());
        harness.folderAccess.restoreGrantedFolders();
        std::rename(path(relative + ".away").c_str(), path(relative).c_str());
    }

    void exclude(const std::vector<std::string> &paths)
    {
        QJsonArray array;
        for (const std::string &p : paths)
            array.append(ExcludedPath { QUuid::createUuid(), p, "x" }.toJson());
        harness.settingsStore.setData(
            FolderAccessManager::ExcludedPathsKey, AccessJson::encodeArray(array));
        harness.folderAccess.restoreExcludedPaths();
    }

    ViewModelHarness harness;
    ScannerViewModel &viewModel = harness.viewModel();
};

TEST_F(ScanRoots, WholeDiskGrantOfSlashIsTheOnlyScanRoot)
{
    harness.grant("home/me/Projects");
    harness.grant("home/me/Music");
    harness.grantDisk("/");
    EXPECT_EQ(viewModel.scanRoots(), (std::vector<std::string> { "/" }));
    EXPECT_EQ(viewModel.userScanRoots(),
        (std::vector<std::string> { path("home/me/Projects"), path("home/me/Music") }));
}

TEST_F(ScanRoots, DiskGrantComesFirstAndCoversTheFoldersInsideIt)
{
    harness.grant("disk/home/Projects");
    harness.grant("elsewhere");
    harness.grantDisk(path("disk"));
    EXPECT_EQ(
        viewModel.scanRoots(), (std::vector<std::string> { path("disk"), path("elsewhere") }));
    EXPECT_EQ(viewModel.userScanRoots(),
        (std::vector<std::string> { path("disk/home/Projects"), path("elsewhere") }));
}

TEST_F(ScanRoots, AFolderInsideAnEarlierRootIsDroppedAContainingOneStays)
{
    harness.grant("me/Projects");
    harness.grant("me/Projects/app");
    harness.grant("me");
    EXPECT_EQ(
        viewModel.scanRoots(), (std::vector<std::string> { path("me/Projects"), path("me") }));
    EXPECT_EQ(viewModel.userScanRoots(),
        (std::vector<std::string> { path("me/Projects"), path("me/Projects/app"), path("me") }));
}

TEST_F(ScanRoots, ASiblingWithTheSamePrefixIsItsOwnRoot)
{
    harness.grant("me/Projects");
    harness.grant("me/Projects2");
    EXPECT_EQ(viewModel.scanRoots(),
        (std::vector<std::string> { path("me/Projects"), path("me/Projects2") }));
}

TEST_F(ScanRoots, AFolderGrantedThroughALinkResolvesToItsTarget)
{
    harness.grant("real/code");
    harness.tree.symlink(path("real/code"), "link");
    harness.folderAccess.addGrantedFolder(path("link"));
    // Two grants of one folder: scanned once as a tree, listed twice for the file scans.
    EXPECT_EQ(viewModel.scanRoots(), (std::vector<std::string> { path("real/code") }));
    EXPECT_EQ(viewModel.userScanRoots(),
        (std::vector<std::string> { path("real/code"), path("real/code") }));
}

TEST_F(ScanRoots, NamesThatOnlyLookAlikeAreDifferentFolders)
{
    // "café" composed and decomposed: canonically equal text, two folders on Linux.
    const std::string composed = "caf\xC3\xA9";
    const std::string decomposed = "cafe\xCC\x81";
    harness.grant(composed);
    harness.grant(decomposed);
    harness.grant(decomposed + "/src");
    EXPECT_EQ(
        viewModel.scanRoots(), (std::vector<std::string> { path(composed), path(decomposed) }));
}

TEST_F(ScanRoots, UnreachableFoldersAreLeftOutEverywhere)
{
    grantUnreachable("gone");
    ASSERT_FALSE(harness.folderAccess.grantedFolders().at(0).isReachable);
    EXPECT_FALSE(viewModel.hasAnyAccess());
    EXPECT_TRUE(viewModel.scanRoots().empty());
    EXPECT_TRUE(viewModel.userScanRoots().empty());
    const ScopedAccessToken token = viewModel.beginScopedAccess();
    EXPECT_TRUE(token.folderURLs.empty());
    EXPECT_EQ(harness.bookmarks.accessCount(path("gone")), 0);

    harness.grant("here");
    EXPECT_TRUE(viewModel.hasAnyAccess());
    EXPECT_EQ(viewModel.scanRoots(), (std::vector<std::string> { path("here") }));
}

TEST_F(ScanRoots, FolderThatNoLongerResolvesGivesAccessButNoRoot)
{
    harness.grant("vanished");
    harness.tree.remove("vanished");
    EXPECT_TRUE(viewModel.hasAnyAccess());
    EXPECT_TRUE(viewModel.scanRoots().empty());
    EXPECT_TRUE(viewModel.userScanRoots().empty());
}

TEST_F(ScanRoots, FileScansFallBackToTheDiskOnlyWhenNoFolderResolves)
{
    harness.grant("vanished");
    harness.tree.remove("vanished");
    harness.grantDisk(path(""));
    EXPECT_EQ(viewModel.userScanRoots(), (std::vector<std::string> { path("") }));
}

TEST_F(ScanRoots, NoAccessWithoutGrants)
{
    EXPECT_FALSE(viewModel.hasAnyAccess());
    EXPECT_TRUE(viewModel.scanRoots().empty());
    EXPECT_TRUE(viewModel.userScanRoots().empty());
}

TEST_F(ScanRoots, ExcludedPathsAreNormalised)
{
    harness.tree.dir("target");
    harness.tree.symlink(path("target"), "alias");
    exclude({ path("missing") + "/", path("alias"), "/", path("target") + "/", path("bin/") });
    EXPECT_EQ(viewModel.excludedPathSet(),
        (PathSet { "/", path("missing"), path("target"), path("bin") }));
}

} // namespace
