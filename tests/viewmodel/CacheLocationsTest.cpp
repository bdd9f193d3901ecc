#include "RealEngineHome.h"

#include "model/FileSizeCalculator.h"
#include "model/PathConstants.h"
#include "support/RealPnpm.h"
#include "support/TempTree.h"
#include "viewmodel/FlowSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <string>

namespace {

bool exists(const std::string &path)
{
    struct stat info
    {
    };
    return ::lstat(path.c_str(), &info) == 0;
}

bool isLink(const std::string &path)
{
    struct stat info
    {
    };
    return ::lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode);
}

// A folder of the home kept on another disk behind the user's own link, and one catalogue
// location inside it.
struct OwnLinkCase
{
    const char *name;
    const char *linkName; // in the home
    const char *location; // below the link
};

void PrintTo(const OwnLinkCase &value, std::ostream *out)
{
    *out << value.name;
}

class CacheBehindOwnLink : public ::testing::TestWithParam<OwnLinkCase>, protected RealEngineHome
{
};

} // namespace

// What the scan offers through the user's own link, the cleaning deletes: the files go, the link
// and the folder it leads to stay.
TEST_P(CacheBehindOwnLink, IsCleanedAsOffered)
{
    const OwnLinkCase &c = GetParam();
    const std::string disk = std::string("disk/") + c.linkName;
    tree.fileOfSize(disk + "/" + c.location + "/data.bin", 64 * 1024);
    tree.fileOfSize(disk + "/" + c.location + "/sub/more.bin", 32 * 1024);
    tree.symlink(tree.path(disk), std::string("home/") + c.linkName);
    const std::string item = home() + "/" + c.linkName + "/" + c.location;
    ScannerViewModel &vm = viewModel();

    vm.startCacheScan();
    waitFor([&] { return vm.cacheState().isResults(); });
    int offered = 0;
    for (const auto &category : vm.categories()) {
        for (const auto &row : category->items()) {
            row->setSelected(row->path() == item);
            offered += row->path() == item ? 1 : 0;
        }
    }
    ASSERT_EQ(offered, 1) << item;
    const std::int64_t promised = vm.selectedCacheSize();
    vm.cleanSelectedCaches();
    waitFor([&] { return vm.cacheState().isComplete(); });

    EXPECT_GT(vm.cacheState().freed(), 0);
    EXPECT_EQ(vm.cacheState().freed(), promised);
    EXPECT_FALSE(exists(tree.path(disk + "/" + c.location)));
    EXPECT_TRUE(isLink(tree.path(std::string("home/") + c.linkName)));
    EXPECT_TRUE(exists(tree.path(disk)));
    vm.dismissCacheCompletion();
    for (const auto &category : vm.categories()) {
        for (const auto &row : category->items())
            EXPECT_NE(row->path(), item);
    }
}

INSTANTIATE_TEST_SUITE_P(Links, CacheBehindOwnLink,
    ::testing::Values(OwnLinkCase { "CargoOnAnotherDisk", ".cargo", "registry" },
        OwnLinkCase { "CacheOnAnotherDisk", ".cache", "pip" }),
    [](const auto &info) { return std::string(info.param.name); });

namespace {

class PnpmStore : public ::testing::Test, protected RealEngineHome
{
protected:
    // Bytes the home takes on the disk, each file once.
    std::int64_t homeOnDisk() const
    {
        const CancellationToken never;
        return FileSizeCalculator::directorySize(home(), never, HardLinkSet::Names::First);
    }
};

} // namespace

// pnpm keeps the code of its global installs in its store: cleaning the store's row leaves them
// working, and a project's dependencies too, and frees exactly what the row offered.
TEST_F(PnpmStore, CleaningItKeepsGlobalToolsAndProjectsWorking)
{
    std::string why;
    if (RealPnpm::prefix(&why).empty())
        GTEST_SKIP() << why;
    const RealPnpm::Result global = RealPnpm::pnpm(home(), home(), { "add", "-g", "semver@7.6.0" });
    ASSERT_TRUE(global.ok) << global.output;
    tree.file("home/app/package.json",
        R"({"name":"app","version":"1.0.0","dependencies":{"is-number":"7.0.0"}})");
    const RealPnpm::Result project = RealPnpm::pnpm(home(), tree.path("home/app"), { "install" });
    ASSERT_TRUE(project.ok) << project.output;
    const std::string tool = home() + "/.local/share/pnpm/bin/semver";
    const std::string resolves = "require('is-number')";
    ASSERT_EQ(RealPnpm::run(home(), home(), tool, { "1.2.3" }).output, "1.2.3\n");
    ASSERT_TRUE(RealPnpm::run(home(), tree.path("home/app"), "node", { "-e", resolves }).ok);
    tree.dir("home/.npm"); // npm's cache folder: Node.js counts as installed

    const std::string store = home() + "/.local/share/pnpm/store";
    ScannerViewModel &vm = viewModel();
    vm.startCacheScan();
    waitFor([&] { return vm.cacheState().isResults(); });
    int offered = 0;
    for (const auto &category : vm.categories()) {
        for (const auto &row : category->items()) {
            row->setSelected(row->path() == store);
            offered += row->path() == store ? 1 : 0;
        }
    }
    ASSERT_EQ(offered, 1);
    const std::int64_t promised = vm.selectedCacheSize();
    const std::int64_t before = homeOnDisk();
    vm.cleanSelectedCaches();
    waitFor([&] { return vm.cacheState().isComplete(); });

    EXPECT_GT(vm.cacheState().freed(), 0);
    EXPECT_EQ(vm.cacheState().freed(), promised);
    EXPECT_EQ(before - homeOnDisk(), promised);
    const RealPnpm::Result after = RealPnpm::run(home(), home(), tool, { "1.2.3" });
    EXPECT_EQ(after.output, "1.2.3\n");
    const RealPnpm::Result required
        = RealPnpm::run(home(), tree.path("home/app"), "node", { "-e", resolves });
    EXPECT_TRUE(required.ok) << required.output;
    vm.dismissCacheCompletion();
    for (const auto &category : vm.categories()) {
        for (const auto &row : category->items())
            EXPECT_NE(row->path(), store);
    }
}

namespace {

using Reach = FlowSupport::DeletionScope::Reach;

struct ScopeCase
{
    const char *name;
    const char *path; // relative to the tree
    Reach reach;
    bool expected;
    bool linkOfAnotherUser = false;
    bool excludeTheDisk = false;
};

void PrintTo(const ScopeCase &value, std::ostream *out)
{
    *out << value.name;
}

class CacheDeletionScope : public ::testing::TestWithParam<ScopeCase>
{
};

} // namespace

// A cleaning admits by its scan's rule: the caches' also through the user's own links, never
// through another user's, and never what the user excluded.
TEST_P(CacheDeletionScope, AdmitsWhatItsScanOffers)
{
    const ScopeCase &c = GetParam();
    if (c.linkOfAnotherUser && ::geteuid() != 0)
        GTEST_SKIP() << "needs root to give the link another owner";
    TempTree tree;
    tree.file("home/.cargo-real/registry/a.bin", "a");
    tree.file("disk/cargo/registry/a.bin", "a");
    tree.symlink(tree.path("disk/cargo"), "home/.cargo");
    if (c.linkOfAnotherUser) {
        ASSERT_EQ(::lchown(tree.path("home/.cargo").c_str(), 4242, 4242), 0);
    }
    FlowSupport::DeletionScope scope { { tree.path("home") }, {}, c.reach };
    if (c.excludeTheDisk)
        scope.excluded.insert(tree.path("disk"));
    EXPECT_EQ(scope.admits(tree.path(c.path)), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Scopes, CacheDeletionScope,
    ::testing::Values(
        ScopeCase { "CacheBehindOwnLink", "home/.cargo/registry", Reach::CacheLocations, true },
        ScopeCase { "OtherItemBehindALink", "home/.cargo/registry", Reach::Roots, false },
        ScopeCase { "CacheUnderTheRoot", "home/.cargo-real/registry", Reach::CacheLocations, true },
        ScopeCase { "OtherItemUnderTheRoot", "home/.cargo-real/registry", Reach::Roots, true },
        ScopeCase { "CacheBehindAnotherUsersLink", "home/.cargo/registry", Reach::CacheLocations,
            false, true },
        ScopeCase { "CacheBehindOwnLinkExcluded", "home/.cargo/registry", Reach::CacheLocations,
            false, false, true },
        ScopeCase { "OutsideTheRoots", "disk/cargo/registry", Reach::CacheLocations, false }),
    [](const auto &info) { return std::string(info.param.name); });

namespace {

std::int64_t allocated(const std::string &path)
{
    struct stat info
    {
    };
    return ::lstat(path.c_str(), &info) == 0 ? static_cast<std::int64_t>(info.st_blocks) * 512 : -1;
}

class PnpmStoreLeftPartly : public ::testing::Test, protected RealEngineHome
{
};

} // namespace

// A store cleaned only in part stays listed at what its cleaning would still delete: never at the
// folders it keeps.
TEST_F(PnpmStoreLeftPartly, StaysListedAtWhatItsCleaningWouldStillDelete)
{
    const std::string store = "home/.local/share/pnpm/store/v11";
    tree.dir("home/.npm");
    tree.fileOfSize(store + "/files/aa/gone", 64 * 1024);
    tree.fileOfSize(store + "/files/bb/stuck", 16 * 1024);
    tree.fileOfSize(store + "/links/@/pkg/index.js", 128 * 1024);
    calls.failUnlinkOf = "stuck";
    const std::int64_t remains = allocated(tree.path(store + "/files"))
        + allocated(tree.path(store + "/files/bb"))
        + allocated(tree.path(store + "/files/bb/stuck"));
    const std::int64_t released = allocated(tree.path(store + "/files/aa"))
        + allocated(tree.path(store + "/files/aa/gone"));
    const std::string path = tree.path("home/.local/share/pnpm/store");
    ScannerViewModel &vm = viewModel();
    vm.startCacheScan();
    waitFor([&] { return vm.cacheState().isResults(); });
    std::shared_ptr<CleanupItem> row;
    for (const auto &category : vm.categories()) {
        for (const auto &item : category->items()) {
            item->setSelected(item->path() == path);
            if (item->path() == path)
                row = item;
        }
    }
    ASSERT_TRUE(row);
    vm.cleanSelectedCaches();
    waitFor([&] { return vm.cacheState().isComplete(); });
    EXPECT_EQ(vm.cacheState().freed(), released);
    vm.dismissCacheCompletion();

    EXPECT_EQ(row->size(), remains);
    EXPECT_TRUE(vm.selectedCacheItems().contains(row));
    EXPECT_EQ(allocated(tree.path(store + "/links/@/pkg/index.js")), 128 * 1024);
}
