#include "platform/Bookmark.h"
#include "support/TempTree.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>

namespace {

// A new folder takes the old one's place; it is made before the old one goes, so it cannot
// reuse the old inode.
void replaceFolder(TempTree &tree, const char *name)
{
    const std::string fresh = std::string(name) + ".new";
    tree.dir(fresh);
    tree.remove(name);
    ASSERT_EQ(std::rename(tree.path(fresh).c_str(), tree.path(name).c_str()), 0);
}

struct ResolveCase
{
    const char *name;
    std::function<void(TempTree &)> change;
    bool resolves;
    bool isStale;
};

class BookmarkResolve : public ::testing::TestWithParam<ResolveCase>
{
};

} // namespace

TEST_P(BookmarkResolve, TellsFreshStaleAndMissing)
{
    TempTree tree;
    tree.dir("work/inner");
    tree.symlink("work", "link");
    Bookmark bookmarks;
    const auto data = bookmarks.create(tree.path("work"));
    ASSERT_TRUE(data);

    GetParam().change(tree);
    const auto resolved = bookmarks.resolve(*data);
    ASSERT_EQ(resolved.has_value(), GetParam().resolves);
    if (resolved) {
        EXPECT_EQ(resolved->path, tree.path("work"));
        EXPECT_EQ(resolved->isStale, GetParam().isStale);
    }
}

INSTANTIATE_TEST_SUITE_P(Changes, BookmarkResolve,
    ::testing::Values(ResolveCase { "Unchanged", [](TempTree &) {}, true, false },
        ResolveCase {
            "ContentChanged", [](TempTree &t) { t.file("work/new.txt", "x"); }, true, false },
        ResolveCase { "Replaced", [](TempTree &t) { replaceFolder(t, "work"); }, true, true },
        ResolveCase { "ReplacedByLinkToItself",
            [](TempTree &t) {
                ASSERT_EQ(std::rename(t.path("work").c_str(), t.path("real").c_str()), 0);
                t.symlink("real", "work");
            },
            true, false },
        ResolveCase { "MovedAway",
            [](TempTree &t) {
                ASSERT_EQ(std::rename(t.path("work").c_str(), t.path("moved").c_str()), 0);
            },
            false, false },
        ResolveCase { "Removed", [](TempTree &t) { t.remove("work"); }, false, false }),
    [](const auto &info) { return std::string(info.param.name); });

TEST(Bookmark, RenewingRecordsTheCurrentFolder)
{
    TempTree tree;
    tree.dir("work");
    Bookmark bookmarks;
    const auto old = bookmarks.create(tree.path("work"));
    replaceFolder(tree, "work");
    ASSERT_TRUE(bookmarks.resolve(*old)->isStale);
    const auto renewed = bookmarks.create(tree.path("work"));
    EXPECT_FALSE(bookmarks.resolve(*renewed)->isStale);
}

TEST(Bookmark, WorksForTheRootFolder)
{
    Bookmark bookmarks;
    const auto data = bookmarks.create("/");
    ASSERT_TRUE(data);
    const auto resolved = bookmarks.resolve(*data);
    ASSERT_TRUE(resolved);
    EXPECT_EQ(resolved->path, "/");
    EXPECT_FALSE(resolved->isStale);
    EXPECT_TRUE(bookmarks.startAccessing("/"));
    EXPECT_EQ(bookmarks.accessCount("/"), 1);
}

TEST(Bookmark, RefusesWhatItCannotRecordOrRead)
{
    TempTree tree;
    Bookmark bookmarks;
    QString error;
    EXPECT_FALSE(bookmarks.create(tree.path("missing"), &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(bookmarks.create("relative/path"));

    const QByteArray good = Bookmark::encode({ "/tmp", 1, 2 });
    for (const QByteArray &bad : { QByteArray(), QByteArray("garbage bytes of some length ..."),
             good.left(good.size() - 1), good + "x", Bookmark::encode({ "relative", 1, 2 }),
             Bookmark::encode({ std::string("/a\0b", 4), 1, 2 }) })
        EXPECT_FALSE(bookmarks.resolve(bad)) << bad.toHex().toStdString();
    EXPECT_EQ(Bookmark::decode(good)->path, "/tmp");
}

TEST(Bookmark, CountsAccessPerFolder)
{
    TempTree tree;
    tree.dir("a");
    tree.file("file.txt", "x");
    Bookmark bookmarks;
    const std::string a = tree.path("a");

    EXPECT_TRUE(bookmarks.startAccessing(a));
    EXPECT_TRUE(bookmarks.startAccessing(a));
    bookmarks.stopAccessing(a);
    EXPECT_EQ(bookmarks.accessCount(a), 1);
    bookmarks.stopAccessing(a);
    bookmarks.stopAccessing(a); // unbalanced: ignored
    EXPECT_EQ(bookmarks.accessCount(a), 0);

    EXPECT_FALSE(bookmarks.startAccessing(tree.path("missing")));
    EXPECT_FALSE(bookmarks.startAccessing(tree.path("file.txt")));
    EXPECT_EQ(bookmarks.accessCount(tree.path("missing")), 0);
    EXPECT_EQ(bookmarks.accessCount(tree.path("file.txt")), 0);
}
