#include "model/ScanPaths.h"
#include "support/TempTree.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <ostream>

// Cases name paths inside one shared temporary tree; "@" stands for its root:
//   @/real/x, @/real/sub/y      files
//   @/link -> real              symbolic link
//   @/users/a/b/c, @/users/ab   folders
//   @/gone                      never exists
namespace {

TempTree *sharedTree = nullptr;

std::string expand(const std::string &pattern)
{
    std::string result;
    for (char c : pattern) {
        if (c == '@')
            result += sharedTree->root();
        else
            result += c;
    }
    return result;
}

std::vector<std::string> expandAll(const std::vector<std::string> &patterns)
{
    std::vector<std::string> result;
    for (const auto &pattern : patterns)
        result.push_back(expand(pattern));
    return result;
}

PathSet expandSet(const std::vector<std::string> &patterns)
{
    const auto expanded = expandAll(patterns);
    return PathSet(expanded.begin(), expanded.end());
}

class ScanPathsTree : public ::testing::Test
{
public:
    static void SetUpTestSuite()
    {
        sharedTree = new TempTree;
        sharedTree->file("real/x");
        sharedTree->file("real/sub/y");
        sharedTree->symlink("real", "link");
        sharedTree->dir("users/a/b/c");
        sharedTree->dir("users/ab");
    }
    static void TearDownTestSuite()
    {
        delete sharedTree;
        sharedTree = nullptr;
    }
};

struct PathCase
{
    const char *name;
    std::string path;
    std::vector<std::string> bases;
    bool expected;
};

// Keeps CI output readable: the case's name instead of its bytes.
void PrintTo(const PathCase &value, std::ostream *out)
{
    *out << value.name;
}

std::string caseName(const ::testing::TestParamInfo<PathCase> &info)
{
    return info.param.name;
}

} // namespace

class RootTest : public ScanPathsTree, public ::testing::WithParamInterface<PathCase>
{
};

TEST_P(RootTest, BothRootTestsAgree)
{
    const auto roots = expandAll(GetParam().bases);
    const auto path = expand(GetParam().path);
    EXPECT_EQ(isUnderAllowedRoot(path, roots), GetParam().expected) << path;
    EXPECT_EQ(isUnderGrantedRoot(path, roots), GetParam().expected) << path;
}

INSTANTIATE_TEST_SUITE_P(Roots, RootTest,
    ::testing::Values(PathCase { "EmptyListRejectsEvenSlash", "/", {}, false },
        PathCase { "SlashAdmitsMissingPath", "@/gone/x", { "/" }, true },
        PathCase { "RootItself", "@/users/a", { "@/users/a" }, true },
        PathCase { "DeepBelowRoot", "@/users/a/b/c", { "@/users/a" }, true },
        PathCase { "PathWithTrailingSlash", "@/users/a/b/", { "@/users/a" }, true },
        PathCase { "SiblingSharingPrefix", "@/users/ab", { "@/users/a" }, false },
        PathCase { "ParentOfRoot", "@/users", { "@/users/a" }, false },
        PathCase { "OtherCase", "@/users/A", { "@/users/a" }, false },
        PathCase { "MissingRootTrimmed", "@/gone/x", { "@/gone/" }, true },
        PathCase { "PathThroughLinkResolved", "@/link/x", { "@/real" }, true },
        PathCase { "RootThroughLinkResolved", "@/real/sub/y", { "@/link" }, true },
        PathCase { "UnresolvablePathThroughLink", "@/link/missing", { "@/link" }, false },
        PathCase { "EmptyRootAdmitsAbsolutePaths", "@/users/a", { "" }, true },
        PathCase { "LaterRootMatches", "@/users/ab/q", { "@/gone", "@/users/ab" }, true }),
    caseName);

class ExcludedTest : public ScanPathsTree, public ::testing::WithParamInterface<PathCase>
{
};

TEST_P(ExcludedTest, ResolvesBothSidesAtEveryCall)
{
    const auto path = expand(GetParam().path);
    EXPECT_EQ(isExcludedPath(path, expandSet(GetParam().bases)), GetParam().expected) << path;
}

INSTANTIATE_TEST_SUITE_P(Exclusions, ExcludedTest,
    ::testing::Values(PathCase { "EmptySetExcludesNothing", "/", {}, false },
        PathCase { "SlashExcludesOnlySlash", "/", { "/" }, true },
        PathCase { "SlashDoesNotExcludeBelow", "@/users/a", { "/" }, false },
        PathCase { "EmptyEntryExcludesAbsolutePaths", "@/users/a", { "" }, true },
        PathCase { "EntryItself", "@/users/a", { "@/users/a" }, true },
        PathCase { "BelowEntry", "@/users/a/b/c", { "@/users/a/" }, true },
        PathCase { "SiblingSharingPrefix", "@/users/ab", { "@/users/a" }, false },
        PathCase { "OtherCase", "@/users/A", { "@/users/a" }, false },
        PathCase { "PathThroughLinkResolved", "@/link/x", { "@/real" }, true },
        PathCase { "EntryThroughLinkResolved", "@/real/x", { "@/link" }, true }),
    caseName);

struct ResolveCase
{
    const char *name;
    std::string entry;
    std::string expected;
};

void PrintTo(const ResolveCase &value, std::ostream *out)
{
    *out << value.name;
}

class ResolveExcludedTest : public ScanPathsTree, public ::testing::WithParamInterface<ResolveCase>
{
};

TEST_P(ResolveExcludedTest, ResolvesThenTrims)
{
    const auto resolved = resolveExcludedPaths({ expand(GetParam().entry) });
    EXPECT_EQ(resolved, std::vector<std::string> { expand(GetParam().expected) });
}

INSTANTIATE_TEST_SUITE_P(Entries, ResolveExcludedTest,
    ::testing::Values(ResolveCase { "LinkResolved", "@/link/", "@/real" },
        ResolveCase { "OnlyOneSlashTrimmed", "@/gone//", "@/gone/" },
        ResolveCase { "SlashKept", "/", "/" }, ResolveCase { "EmptyKept", "", "" }),
    [](const ::testing::TestParamInfo<ResolveCase> &info) { return std::string(info.param.name); });

TEST_F(ScanPathsTree, ResolveExcludedKeepsOneElementPerEntry)
{
    EXPECT_TRUE(resolveExcludedPaths({}).empty());
    const auto resolved = resolveExcludedPaths(expandSet({ "@/link", "@/real" }));
    EXPECT_EQ(resolved, expandAll({ "@/real", "@/real" }));
}

class PathExcludedTest : public ScanPathsTree, public ::testing::WithParamInterface<PathCase>
{
};

TEST_P(PathExcludedTest, ComparesStringsOnly)
{
    const auto path = expand(GetParam().path);
    EXPECT_EQ(isPathExcluded(path, expandSet(GetParam().bases)), GetParam().expected) << path;
}

INSTANTIATE_TEST_SUITE_P(Resolved, PathExcludedTest,
    ::testing::Values(PathCase { "EmptySetExcludesNothing", "/Users/a", {}, false },
        PathCase { "EntryItself", "/Users/a/proj", { "/Users/a/proj" }, true },
        PathCase { "EntryWithTrailingSlash", "/Users/a/proj/", { "/Users/a/proj" }, true },
        PathCase { "DeepBelowEntry", "/Users/a/proj/src/x", { "/Users/a/proj" }, true },
        PathCase { "SiblingSharingPrefix", "/Users/a/project", { "/Users/a/proj" }, false },
        PathCase { "SlashExcludesOnlySlash", "/", { "/" }, true },
        PathCase { "SlashDoesNotExcludeBelow", "/x", { "/" }, false },
        PathCase { "EmptyEntryExcludesAbsolutePaths", "/x", { "" }, true },
        PathCase { "PathNotResolved", "@/link/x", { "@/real" }, false },
        PathCase { "LaterEntryMatches", "/b/c", { "/a", "/b" }, true }),
    caseName);

namespace {

constexpr uid_t OtherUser = 4242;

// A home granted as the only root, a cache folder kept on another disk outside it, and one link
// per case; the path asked about is "home/.cache/pip" unless the case says otherwise.
struct OwnLinkCase
{
    const char *name;
    void (*setup)(TempTree &);
    const char *path; // relative to the tree
    bool expected;
    bool changesOwners = false;
};

void PrintTo(const OwnLinkCase &value, std::ostream *out)
{
    *out << value.name;
}

void chownEntry(TempTree &tree, const std::string &relative)
{
    ASSERT_EQ(::lchown(tree.path(relative).c_str(), OtherUser, OtherUser), 0) << relative;
}

void cacheOnOtherDisk(TempTree &tree)
{
    tree.symlink(tree.path("disk/cache"), "home/.cache");
}

} // namespace

class OwnLinkTest : public ::testing::TestWithParam<OwnLinkCase>
{
};

TEST_P(OwnLinkTest, FollowsOnlyTheUsersLinksToFoldersOfTheirOwn)
{
    const OwnLinkCase &c = GetParam();
    if (c.changesOwners && ::geteuid() != 0)
        GTEST_SKIP() << "needs root to give an entry another owner";
    TempTree tree;
    tree.dir("home/work");
    tree.file("disk/cache/pip/http/a.bin", "a");
    tree.file("disk/other/pip/b.bin", "b");
    tree.dir("pip");
    c.setup(tree);
    const std::string path = tree.path(c.path);
    if (c.expected) { // what the root rule alone refuses
        ASSERT_FALSE(isUnderGrantedRoot(path, { tree.path("home") }));
    }
    EXPECT_EQ(isReachedThroughOwnLinks(path, { tree.path("home") }, ::geteuid()), c.expected)
        << path;
}

INSTANTIATE_TEST_SUITE_P(Links, OwnLinkTest,
    ::testing::Values(
        OwnLinkCase { "CacheOnAnotherDisk", cacheOnOtherDisk, "home/.cache/pip", true },
        OwnLinkCase { "RelativeLink",
            [](TempTree &t) { t.symlink("../disk/cache", "home/.cache"); }, "home/.cache/pip",
            true },
        OwnLinkCase { "LinkDeeperInTheHome",
            [](TempTree &t) { t.symlink(t.path("disk/cache"), "home/work/cache"); },
            "home/work/cache/pip/http", true },
        OwnLinkCase { "TheLocationItselfIsTheLink",
            [](TempTree &t) { t.symlink(t.path("disk/cache/pip"), "home/pip"); }, "home/pip",
            true },
        OwnLinkCase { "LinkOfAnotherUser",
            [](TempTree &t) {
                cacheOnOtherDisk(t);
                chownEntry(t, "home/.cache");
            },
            "home/.cache/pip", false, true },
        OwnLinkCase { "FolderOfAnotherUser",
            [](TempTree &t) {
                cacheOnOtherDisk(t);
                chownEntry(t, "disk/cache");
            },
            "home/.cache/pip", false, true },
        OwnLinkCase { "LinkAboveTheHome", [](TempTree &t) { t.symlink(t.root(), "home/.cache"); },
            "home/.cache/pip", false },
        OwnLinkCase { "LinkToTheRoot", [](TempTree &t) { t.symlink("/", "home/.cache"); },
            "home/.cache/etc", false },
        OwnLinkCase { "LinkToASystemFolder",
            [](TempTree &t) { t.symlink("/usr/share", "home/.cache"); }, "home/.cache/doc", false },
        OwnLinkCase { "LinkIntoVar", [](TempTree &t) { t.symlink("/var/lib", "home/.cache"); },
            "home/.cache/dpkg", false },
        OwnLinkCase { "LinkOutsideTheRoots",
            [](TempTree &t) { t.symlink(t.path("disk/cache"), "elsewhere/cache"); },
            "elsewhere/cache/pip", false },
        OwnLinkCase { "SecondLinkOutsideTheRoots",
            [](TempTree &t) {
                cacheOnOtherDisk(t);
                t.symlink(t.path("disk/other/pip"), "disk/cache/pip2");
            },
            "home/.cache/pip2", false },
        OwnLinkCase { "DanglingLink",
            [](TempTree &t) { t.symlink(t.path("disk/gone"), "home/.cache"); }, "home/.cache/pip",
            false },
        OwnLinkCase { "NoLinkAtAll", [](TempTree &) {}, "disk/cache/pip", false }),
    [](const auto &info) { return std::string(info.param.name); });
