/*
 * Checks isExcludedPath against a table of paths and exclusion sets in a temporary tree, where "@"
 * stands for the tree's root. It also checks normalisedPath directly. A further test checks that a
 * WalkExclusions prepared once and started on a root answers as isExcludedPath does for each
 * folder a walk of that root meets. The table shows that matching works on whole path components
 * after links are resolved and a trailing slash is trimmed, and that an entry which does not exist
 * is compared as written, case included.
 */
#include "engines/NodeModulesScanner.h"
#include "engines/WalkExclusions.h"
#include "model/ScanPaths.h"
#include "support/TempTree.h"

#include <gtest/gtest.h>

namespace {

// Paths and entries may use "@" for the temporary tree's root.
struct ExclusionCase
{
    const char *name;
    const char *path;
    std::vector<const char *> excluded;
    bool isExcluded;
};

void PrintTo(const ExclusionCase &c, std::ostream *os)
{
    *os << c.name;
}

std::string expand(const TempTree &tree, const std::string &text)
{
    // Only a leading "@" is replaced: "@/proj" becomes the root followed by "/proj", and "@" alone
    // becomes the root.
    if (text.starts_with("@"))
        return tree.root() + text.substr(1);
    return text;
}

class WalkExclusion : public ::testing::TestWithParam<ExclusionCase>
{
};

TEST_P(WalkExclusion, MatchesNormalisedPathsAtComponentBoundaries)
{
    const ExclusionCase &c = GetParam();
    TempTree tree;
    tree.dir("proj/src");
    tree.dir("project");
    // alias links to proj, so paths and entries can be spelled through the link.
    tree.symlink("proj", "alias");
    std::set<std::string> excluded;
    for (const char *entry : c.excluded)
        excluded.insert(expand(tree, entry));
    EXPECT_EQ(isExcludedPath(expand(tree, c.path), excluded), c.isExcluded);
}

// Matching is by whole components, so /proj does not exclude /project. The entry "/" excludes "/"
// itself but nothing below it.
INSTANTIATE_TEST_SUITE_P(Cases, WalkExclusion,
    ::testing::Values(ExclusionCase { "NoEntries", "@/proj", {}, false },
        ExclusionCase { "SamePath", "@/proj", { "@/proj" }, true },
        ExclusionCase { "Below", "@/proj/src", { "@/proj" }, true },
        ExclusionCase { "SiblingWithSharedPrefix", "@/project", { "@/proj" }, false },
        ExclusionCase { "Parent", "@", { "@/proj" }, false },
        ExclusionCase { "EntryWithTrailingSlash", "@/proj/src", { "@/proj/" }, true },
        ExclusionCase { "PathThroughLink", "@/alias/src", { "@/proj" }, true },
        ExclusionCase { "EntryThroughLink", "@/proj/src", { "@/alias" }, true },
        ExclusionCase { "OneOfSeveral", "@/project", { "@/proj", "@/project" }, true },
        ExclusionCase { "RootEntryExcludesOnlyRoot", "@/proj", { "/" }, false },
        ExclusionCase { "RootEntryExcludesRoot", "/", { "/" }, true },
        ExclusionCase { "MissingEntryComparedUnchanged", "/gone/away/x", { "/gone/away/" }, true },
        ExclusionCase { "MissingCaseDiffers", "/Gone/away", { "/gone/away" }, false }),
    [](const auto &info) { return std::string(info.param.name); });

TEST(WalkExclusionNormalisation, ResolvesAndTrims)
{
    TempTree tree;
    tree.dir("proj");
    tree.symlink("proj", "alias");
    EXPECT_EQ(normalisedPath(tree.path("alias") + "/"), tree.path("proj"));
    EXPECT_EQ(normalisedPath("/"), "/");
    // A missing path is left unresolved, and only one of its two trailing slashes is dropped.
    EXPECT_EQ(normalisedPath("/none//"), "/none/");
}

} // namespace

namespace {

// The walks prepare the exclusion test once per scan and normalise walked paths through their
// root; for every way of spelling a root, the answers must equal the per-call test's.
struct RootSpelling
{
    const char *name;
    const char *root; // "@" is the temporary tree's root
};

void PrintTo(const RootSpelling &c, std::ostream *os)
{
    *os << c.name;
}

class PreparedWalkExclusion : public ::testing::TestWithParam<RootSpelling>
{
};

TEST_P(PreparedWalkExclusion, AgreesWithThePerCallTest)
{
    TempTree tree;
    tree.dir("w/proj/src/deep");
    tree.dir("w/project");
    tree.dir("w/other");
    tree.symlink("w", "alias");
    tree.symlink("w/proj", "projLink");
    const std::string root = expand(tree, GetParam().root);
    // The entries are spelled through links, with a trailing slash, and naming folders that do not
    // exist, so each kind of normalising is exercised.
    const std::set<std::string> excluded
        = { tree.path("projLink/"), tree.path("w/other/none"), tree.path("alias/project/src") };
    WalkExclusions prepared(excluded);
    // The root is given before any of its folders is asked about, as a walk does.
    prepared.beginRoot(root);
    // Folders as a walk of this root meets and spells them.
    const std::string base
        = root == "/" ? "" : (root.ends_with('/') ? root.substr(0, root.size() - 1) : root);
    // Under "/" the folders asked about are spelled through the tree's w folder, since w is not a
    // child of "/".
    const std::string below = root == "/" ? tree.path("w") : base;
    for (const char *relative :
        { "", "/proj", "/proj/src", "/proj/src/deep", "/project", "/other" }) {
        // The empty relative path stands for the root itself, spelled exactly as given.
        const std::string path = std::string(relative).empty() ? root : below + relative;
        EXPECT_EQ(prepared.isExcluded(path), isExcludedPath(path, excluded)) << path;
    }
}

INSTANTIATE_TEST_SUITE_P(Roots, PreparedWalkExclusion,
    ::testing::Values(RootSpelling { "Plain", "@/w" }, RootSpelling { "TrailingSlash", "@/w/" },
        RootSpelling { "ThroughLink", "@/alias" },
        RootSpelling { "ThroughLinkWithSlash", "@/alias/" }, RootSpelling { "SystemRoot", "/" }),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
