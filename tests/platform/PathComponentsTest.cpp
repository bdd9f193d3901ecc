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
        PathCase { "/a/.hidden", ".hidden", "/a" },
        // A trailing "." is a component as written: the remover refuses to name it an entry.
        PathCase { "/a/b/.", ".", "/a/b" }, PathCase { "/a/b/./", ".", "/a/b" }));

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

// The one test of "this folder holds that path", on the spellings that once slipped through one
// copy of it or another.
TEST(PathComponents, IsAtOrAboveComparesWholeComponents)
{
    struct Case
    {
        const char *folder;
        const char *path;
        bool holds;
    };
    const Case cases[] = {
        { "/a/b", "/a/b", true }, // equal
        { "/a/b/", "/a/b", true }, // trailing slashes on either side
        { "/a/b", "/a/b//", true },
        { "/a//b", "/a/b/c", true },
        { "/a/./b", "/a/b", true },
        { "/a", "/a/b/c", true },
        { "/a/b", "/a", false }, // below is not above
        { "/a/b", "/a/bc", false }, // a prefix that is not a parent
        { "/a/b", "/a/b.c/d", false },
        { "/", "/", true }, // the root
        { "/", "/a/b", true },
        { "//", "/a", true },
        { "/a", "/", false },
        { "/a/b/..", "/a/c", true }, // ".." as the text says
        { "/a/b", "/a/b/../c", false },
        { "/a/b", "/a/c/../b/d", true },
        { "/..", "/x", true },
        { "/a", "a/b", false }, // absolute against relative
        { "a", "/a/b", false },
        { "a", "a/b", true },
    };
    for (const Case &c : cases) {
        EXPECT_EQ(PathComponents::isAtOrAbove(c.folder, c.path), c.holds)
            << c.folder << " above " << c.path;
        // The set form answers the same for folders as it takes them: absolute, normal, not "/".
        const std::string folder = PathComponents::lexicallyNormal(c.folder);
        if (folder.starts_with('/') && folder != "/") {
            EXPECT_EQ(PathComponents::liesInAny({ "/elsewhere", folder, "/z" }, c.path), c.holds)
                << folder << " in a set, above " << c.path;
        }
    }
}

TEST(PathComponents, RealPathResolvesLinksOrGivesNothing)
{
    EXPECT_EQ(PathComponents::realPath("/"), "/");
    EXPECT_EQ(PathComponents::realPath("/.."), "/");
    EXPECT_EQ(PathComponents::realPath("/no/such/folder/here"), std::nullopt);
}
