/*
 * Exercises KeptFolders and the catalogue's kept-folder lookup. partOf places a path, given
 * relative to a location, into Kept, HoldsKept or Removable by matching it against patterns in
 * which "*" stands for any one folder name. PathConstants::keptFolders gives a location's patterns
 * from its path, the home and the XDG folders. forEachRemovablePart walks a real tree, calls back
 * once per removable part and reports Listed, Changed or Missing; in the last two cases it makes
 * no call back.
 */
#include "model/KeptFolders.h"
#include "model/PathConstants.h"
#include "support/TempTree.h"

#include <gtest/gtest.h>

#include <ostream>
#include <set>
#include <string>
#include <vector>

using KeptFolders::Part;

namespace {

// The pnpm store's patterns: "*" takes any version folder, so "v11" and "v3" both hold kept
// folders, and only their "links" and "projects" children are kept.
const std::vector<std::string> StoreKeeps = { "*/links", "*/projects" };

// One classification row: a path relative to the location, the patterns to match, and the part
// partOf must return.
struct PartCase
{
    const char *name;
    const char *relative;
    std::vector<std::string> kept;
    Part expected;
};

void PrintTo(const PartCase &value, std::ostream *out)
{
    *out << value.name;
}

class KeptFolderParts : public ::testing::TestWithParam<PartCase>
{
};

} // namespace

// Matching goes by whole folder names and by prefix. "v11/links/@/pkg" lies inside a kept folder
// and is Kept, while "v11/linksx" fits no pattern and is Removable. "links" on its own fills the
// "*" level, so it is HoldsKept.
TEST_P(KeptFolderParts, PlacesAPathBelowTheLocation)
{
    EXPECT_EQ(KeptFolders::partOf(GetParam().relative, GetParam().kept), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Paths, KeptFolderParts,
    ::testing::Values(PartCase { "StoreVersion", "v11", StoreKeeps, Part::HoldsKept },
        PartCase { "AnyStoreVersion", "v3", StoreKeeps, Part::HoldsKept },
        PartCase { "KeptFolder", "v11/links", StoreKeeps, Part::Kept },
        PartCase { "SecondKeptFolder", "v10/projects", StoreKeeps, Part::Kept },
        PartCase { "InsideAKeptFolder", "v11/links/@/pkg", StoreKeeps, Part::Kept },
        PartCase { "Content", "v11/files", StoreKeeps, Part::Removable },
        PartCase { "Index", "v11/index.db", StoreKeeps, Part::Removable },
        PartCase { "KeptNameOneLevelUp", "links", StoreKeeps, Part::HoldsKept },
        PartCase { "NameThatOnlyBeginsLikeIt", "v11/linksx", StoreKeeps, Part::Removable },
        PartCase { "NamedFolder", "a/b", { "a/b" }, Part::Kept },
        PartCase { "OtherNamedFolder", "b", { "a/b" }, Part::Removable },
        PartCase { "NothingKept", "v11", {}, Part::Removable }),
    [](const auto &info) { return std::string(info.param.name); });

// The catalogue names what a location keeps by the location's path, as the cleaner looks it up.
TEST(KeptFolders, TheCatalogueKeepsThePnpmStoresLinksAndProjects)
{
    const XdgEnvironment xdg;
    // With default XDG folders the store lies under the home's .local/share, and a trailing slash
    // on the location still finds its patterns.
    EXPECT_EQ(PathConstants::keptFolders("/home/ann/.local/share/pnpm/store", "/home/ann", xdg),
        StoreKeeps);
    EXPECT_EQ(PathConstants::keptFolders("/home/ann/.local/share/pnpm/store/", "/home/ann", xdg),
        StoreKeeps);
    // The third field is the data folder, so moving it moves where the store is recognised.
    const XdgEnvironment moved { {}, {}, "/data/ann", {} };
    EXPECT_EQ(PathConstants::keptFolders("/data/ann/pnpm/store", "/home/ann", moved), StoreKeeps);
    EXPECT_TRUE(PathConstants::keptFolders("/home/ann/.npm", "/home/ann", xdg).empty());
    // The same tail outside the data folder matches nothing.
    EXPECT_TRUE(PathConstants::keptFolders("/elsewhere/pnpm/store", "/home/ann", xdg).empty());
    // Every catalogue target must carry exactly what the lookup returns for its path, so the two
    // can never disagree.
    for (const CategoryDefinition &category : PathConstants::allCategories("/home/ann", xdg)) {
        for (const ScanTarget &target : category.targets) {
            EXPECT_EQ(target.keptFolders, PathConstants::keptFolders(target.path, "/home/ann", xdg))
                << target.name;
        }
    }
}

// Only what lies beside the kept folders is a part: a link where a kept folder's parent is named
// stays, and so does what it leads to; a file there holds nothing kept and goes.
TEST(KeptFolders, ListsTheRemovablePartsWithoutFollowingALink)
{
    // A store with version folders v11 and v3, a v10 that is a link into another folder, a loose
    // file at the top, and a file v9 where a version folder would be.
    TempTree tree;
    tree.file("store/v11/files/aa/1", "1");
    tree.file("store/v11/index.db", "i");
    tree.file("store/v11/links/@/pkg/index.js", "p");
    tree.dir("store/v11/projects");
    tree.file("store/v3/files/bb/2", "2");
    tree.file("store/tmp-1234", "t");
    tree.file("disk/v10/files/cc/3", "3");
    tree.symlink(tree.path("disk/v10"), "store/v10");
    tree.file("store/v9", "a file where a version folder would be");

    std::set<std::string> parts;
    // std::nullopt: no identity is required of the location itself.
    const KeptFolders::Listing listing
        = KeptFolders::forEachRemovablePart(tree.path("store"), StoreKeeps, std::nullopt,
            [&](const std::string &path, const struct stat &) { parts.insert(path); });

    EXPECT_EQ(listing, KeptFolders::Listing::Listed);
    // v10 is a link where a kept folder's parent is named, so neither it nor disk/v10/files is
    // reported. v9 and tmp-1234 hold nothing kept and are reported whole. v11 and v3 are split
    // into the parts beside their kept folders.
    EXPECT_EQ(parts,
        (std::set<std::string> { tree.path("store/v11/files"), tree.path("store/v11/index.db"),
            tree.path("store/v3/files"), tree.path("store/tmp-1234"), tree.path("store/v9") }));
}

TEST(KeptFolders, ALocationThatIsNotTheFolderExpectedIsNotListed)
{
    TempTree tree;
    tree.file("real/v11/files/aa/1", "1");
    // The location handed in is a link to a real store, not the store itself.
    tree.symlink(tree.path("real"), "store");
    tree.dir("other");
    // The identity of an unrelated folder, handed in below as what "real" is expected to be.
    struct stat other
    {
    };
    ASSERT_EQ(::lstat(tree.path("other").c_str(), &other), 0);
    int calls = 0;
    const auto count = [&](const std::string &, const struct stat &) { ++calls; };

    EXPECT_EQ(
        KeptFolders::forEachRemovablePart(tree.path("store"), StoreKeeps, std::nullopt, count),
        KeptFolders::Listing::Changed);
    // However many slashes follow the link's name, they do not make it be followed.
    for (const char *slashes : { "/", "//", "///" }) {
        EXPECT_EQ(KeptFolders::forEachRemovablePart(
                      tree.path("store") + slashes, StoreKeeps, std::nullopt, count),
            KeptFolders::Listing::Changed)
            << slashes;
    }
    // The folder exists but is not the one whose identity was given, so the answer is Changed.
    EXPECT_EQ(KeptFolders::forEachRemovablePart(
                  tree.path("real"), StoreKeeps, EntryIdentity::fromStat(other), count),
        KeptFolders::Listing::Changed);
    // A location that does not exist is Missing rather than Changed.
    EXPECT_EQ(KeptFolders::forEachRemovablePart(tree.path("gone"), StoreKeeps, std::nullopt, count),
        KeptFolders::Listing::Missing);
    // None of the refused calls reported a single part.
    EXPECT_EQ(calls, 0);
}
