#include "platform/PathComponents.h"

#include <gtest/gtest.h>

namespace {

struct PathCase
{
    const char *path;
    const char *last;
    const char *parent;
};

void PrintTo(const PathCase &value, std::ostream *out)
{
    *out << '"' << value.path << '"';
}

class PathComponentsOf : public ::testing::TestWithParam<PathCase>
{
};

} // namespace

// Trailing slashes never make a component of their own: every spelling of a folder names it the
// same way.
TEST_P(PathComponentsOf, LastAndParentIgnoreTrailingSlashes)
{
    EXPECT_EQ(PathComponents::last(GetParam().path), GetParam().last);
    EXPECT_EQ(PathComponents::parent(GetParam().path), GetParam().parent);
}

INSTANTIATE_TEST_SUITE_P(Paths, PathComponentsOf,
    ::testing::Values(PathCase { "/a/b", "b", "/a" }, PathCase { "/a/b/", "b", "/a" },
        PathCase { "/a/b//", "b", "/a" }, PathCase { "/a//b", "b", "/a" },
        PathCase { "/a", "a", "/" }, PathCase { "/a/", "a", "/" }, PathCase { "/", "/", "/" },
        PathCase { "//", "/", "/" }, PathCase { "name", "name", "." },
        PathCase { "name/", "name", "." }, PathCase { "", "", "." },
        PathCase { "/a/.hidden", ".hidden", "/a" }));

TEST(PathComponents, JoinPutsExactlyOneSlashBetween)
{
    EXPECT_EQ(PathComponents::join("/a", "b"), "/a/b");
    EXPECT_EQ(PathComponents::join("/a/", "b"), "/a/b");
    EXPECT_EQ(PathComponents::join("/a//", "b"), "/a/b");
    EXPECT_EQ(PathComponents::join("/", "b"), "/b");
    EXPECT_EQ(PathComponents::join("", "b"), "/b");
}

TEST(PathComponents, LexicallyNormalDropsEmptyDotAndDotDotComponents)
{
    const std::pair<const char *, const char *> cases[] = {
        { "/a//b/./c/../d/", "/a/b/d" },
        { "/a/b", "/a/b" },
        { "/..", "/" },
        { "/../a", "/a" },
        { "//", "/" },
        { "/a/..b/.c", "/a/..b/.c" },
        { "a/../b", "a/../b" },
    };
    for (const auto &[path, normal] : cases)
        EXPECT_EQ(PathComponents::lexicallyNormal(path), normal) << path;
}
