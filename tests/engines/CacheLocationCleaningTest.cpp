#include "engines/CleanerService.h"
#include "engines/ScannerService.h"
#include "engines/TreeSnapshot.h"
#include "model/FileSizeCalculator.h"
#include "support/TempTree.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>

namespace {

bool exists(const std::string &path)
{
    struct stat info
    {
    };
    return ::lstat(path.c_str(), &info) == 0;
}

std::int64_t allocated(const std::string &path)
{
    struct stat info
    {
    };
    return ::lstat(path.c_str(), &info) == 0 ? static_cast<std::int64_t>(info.st_blocks) * 512 : -1;
}

// A home where pnpm keeps a store as its current release lays it out: the content-addressed
// "files" and the index, the "links" folder its global install (and a project on the shared
// virtual store) link into, and "projects" listing them; an older store format beside it, and a
// store version that is a link to another disk.
class PnpmStoreHome : public ::testing::Test
{
protected:
    PnpmStoreHome()
    {
        tree.dir("home/.npm"); // Node.js counts as installed
        tree.fileOfSize(Store + "/v11/files/aa/1-index", 64 * 1024);
        tree.dir(Store + "/v11/links/@/pkg/1.0.0/h/node_modules/pkg");
        tree.hardLink(Store + "/v11/files/aa/1-index", Package + "/index.js");
        tree.fileOfSize(Package + "/package.json", 4 * 1024);
        tree.fileOfSize(Store + "/v11/files/bb/2", 32 * 1024);
        tree.fileOfSize(Store + "/v11/index.db", 8 * 1024);
        tree.dir("home/app");
        tree.symlink(tree.path("home/app"), Store + "/v11/projects/abc");
        tree.fileOfSize(Store + "/v3/files/cc/3", 16 * 1024);
        tree.fileOfSize("disk/v10/links/x/index.js", 4 * 1024);
        tree.symlink(tree.path("disk/v10"), Store + "/v10");
        tree.symlink(tree.path(Package), "home/.local/share/pnpm/global/v11/g/node_modules/pkg");
        environment.tools = { tree.path("home"), tree.path("root"), {} };
        cleaning.home = tree.path("home");
    }

    // The store's row as the scan offers it.
    CacheItemData scannedStore()
    {
        const CancellationToken never;
        for (const CacheCategoryData &category :
            ScannerService::scanCaches({ tree.path("home") }, {}, {}, never, environment)) {
            for (const CacheItemData &item : category.items) {
                if (item.name == "pnpm store")
                    return item;
            }
        }
        ADD_FAILURE() << "no pnpm store row";
        return {};
    }

    std::int64_t onDisk() const
    {
        const CancellationToken never;
        return FileSizeCalculator::directorySize(tree.root(), never, HardLinkSet::Names::First);
    }

    const std::string Store = "home/.local/share/pnpm/store";
    const std::string Package = Store + "/v11/links/@/pkg/1.0.0/h/node_modules/pkg";
    TempTree tree;
    CacheScanEnvironment environment;
    CleanerEnvironment cleaning;
};

} // namespace

TEST_F(PnpmStoreHome, CleaningLeavesWhatInstallsLinkIntoAndFreesWhatItOffered)
{
    const TreeSnapshot kept = snapshotTree(tree.path(Store + "/v11/links"));
    const CacheItemData item = scannedStore();
    ASSERT_EQ(item.path, tree.path(Store));
    // Every folder and file that goes, but the file also named in "links", whose data stays.
    std::int64_t goes = 0;
    for (const char *part : { "/v11/files", "/v11/files/aa", "/v11/files/bb", "/v11/files/bb/2",
             "/v11/index.db", "/v3/files", "/v3/files/cc", "/v3/files/cc/3" })
        goes += allocated(tree.path(Store + part));
    EXPECT_EQ(item.size, goes);
    const std::int64_t before = onDisk();

    const CleanOutcome outcome = CleanerService::deleteItem(item, {}, cleaning);

    EXPECT_EQ(outcome.status, CleanOutcome::Status::Removed) << outcome.error;
    EXPECT_EQ(outcome.freedBytes, item.size);
    EXPECT_EQ(before - onDisk(), item.size);
    for (const char *gone : { "/v11/files", "/v11/index.db", "/v3/files" })
        EXPECT_FALSE(exists(tree.path(Store + gone))) << gone;
    EXPECT_TRUE(snapshotTree(tree.path(Store + "/v11/links")) == kept)
        << "what the installs link into changed";
    EXPECT_EQ(allocated(tree.path("home/.local/share/pnpm/global/v11/g/node_modules/pkg/index.js")),
        64 * 1024);
    for (const char *stays : { "/v11/projects/abc", "/v10", "/v3" })
        EXPECT_TRUE(exists(tree.path(Store + stays))) << stays;
    EXPECT_TRUE(exists(tree.path("disk/v10/links/x/index.js")));
}

// Another folder at the store's path since the scan: nothing of it is touched.
TEST_F(PnpmStoreHome, AStoreReplacedSinceTheScanIsLeftAlone)
{
    const CacheItemData item = scannedStore();
    ASSERT_EQ(item.path, tree.path(Store));
    ASSERT_EQ(std::rename(tree.path(Store).c_str(), tree.path("disk/old-store").c_str()), 0);
    tree.fileOfSize(Store + "/v11/files/dd/4", 8 * 1024);
    const TreeSnapshot before = snapshotTree(tree.root());

    const CleanOutcome outcome = CleanerService::deleteItem(item, {}, cleaning);

    EXPECT_EQ(outcome.status, CleanOutcome::Status::ChangedSinceScan);
    EXPECT_EQ(outcome.freedBytes, 0);
    EXPECT_TRUE(snapshotTree(tree.root()) == before) << "the tree changed";
}

// A link made in place of a scanned folder is not that folder, even where the file system gave it
// the folder's freed inode number: the link and what it leads to stay.
TEST(CacheLocationCleaning, ALinkInPlaceOfTheScannedFolderIsLeftAlone)
{
    TempTree tree;
    tree.file("home/.m2/repository/org/lib.jar", "jar");
    tree.file("outside/keep/file", "keep");
    tree.remove("home/.m2/repository");
    tree.symlink(tree.path("outside/keep"), "home/.m2/repository");
    struct stat link
    {
    };
    ASSERT_EQ(::lstat(tree.path("home/.m2/repository").c_str(), &link), 0);
    CleanerEnvironment environment;
    environment.home = tree.path("home");
    const TreeSnapshot before = snapshotTree(tree.root());

    const CleanOutcome outcome
        = CleanerService::deleteItem({ "Maven repository", tree.path("home/.m2/repository"), 4096,
                                         false, {}, EntryIdentity::fromStat(link) },
            {}, environment);

    EXPECT_EQ(outcome.status, CleanOutcome::Status::ChangedSinceScan);
    EXPECT_EQ(outcome.freedBytes, 0);
    EXPECT_TRUE(snapshotTree(tree.root()) == before) << "the tree changed";
}
