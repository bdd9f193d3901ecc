#include "engines/NodeModulesScanner.h"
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
    tree.symlink("proj", "alias");
    std::set<std::string> excluded;
    for (const char *entry : c.excluded)
        excluded.insert(expand(tree, entry));
    EXPECT_EQ(NodeModulesScanner::isExcludedFromWalk(expand(tree, c.path), excluded), c.isExcluded);
}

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
        ExclusionCase { "MissingCaseDiffers", "/Gone/away", { "/gone/away" }, false },
        ExclusionCase {
            "DataVolumePrefixStripped", "/gone/a/b", { "/System/Volumes/Data/gone/a" }, true },
        ExclusionCase { "BareDataVolumeKept", "/gone", { "/System/Volumes/Data" }, false }),
    [](const auto &info) { return std::string(info.param.name); });

TEST(WalkExclusionNormalisation, ResolvesStripsAndTrims)
{
    TempTree tree;
    tree.dir("proj");
    tree.symlink("proj", "alias");
    EXPECT_EQ(NodeModulesScanner::normalizeWalkPath(tree.path("alias") + "/"), tree.path("proj"));
    EXPECT_EQ(NodeModulesScanner::normalizeWalkPath("/System/Volumes/Data/none/x/"), "/none/x");
    EXPECT_EQ(NodeModulesScanner::normalizeWalkPath("/System/Volumes/Data/"), "/");
    EXPECT_EQ(NodeModulesScanner::normalizeWalkPath("/"), "/");
    EXPECT_EQ(NodeModulesScanner::normalizeWalkPath("/none//"), "/none/");
}

} // namespace
