#include "model/FolderEntryList.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> readAll(const FolderEntryList &list)
{
    std::vector<std::string> paths;
    FolderEntryList::Reader reader(list);
    std::string path;
    while (reader.next(path))
        paths.push_back(path);
    EXPECT_FALSE(reader.next(path)); // stays at its end
    return paths;
}

} // namespace

// Entries of folders pushed in turns come back in push order, each joined to its own folder by
// one slash, whatever slashes the folder was given with.
TEST(FolderEntryList, ReadsWholePathsInPushOrderAcrossFolders)
{
    FolderEntryList list;
    const std::size_t root = list.addFolder("/");
    const std::size_t home = list.addFolder("/home/ann/");
    const std::size_t child = list.addFolder("/home/ann/src");
    list.push(home, "a.txt");
    list.push(child, "b");
    list.push(child, "c d");
    list.push(home, "src");
    list.push(root, "usr");
    list.push(home, "e");

    EXPECT_EQ(list.size(), 6u);
    EXPECT_EQ(readAll(list),
        (std::vector<std::string> { "/home/ann/a.txt", "/home/ann/src/b", "/home/ann/src/c d",
            "/home/ann/src", "/usr", "/home/ann/e" }));
}

// Many names fill several blocks, and a name as long as a file system allows fits wherever it
// falls: none is cut, lost or read twice.
TEST(FolderEntryList, KeepsEveryNameAcrossBlocks)
{
    FolderEntryList list;
    const std::size_t folder = list.addFolder("/flat");
    std::vector<std::string> expected;
    for (int i = 0; i < 20000; ++i) {
        const std::string name = i % 1000 == 999 ? std::string(255, static_cast<char>('a' + i % 26))
                                                 : "file-" + std::to_string(i) + ".txt";
        list.push(folder, name);
        expected.push_back("/flat/" + name);
    }
    EXPECT_EQ(list.size(), expected.size());
    EXPECT_EQ(readAll(list), expected);
}

TEST(FolderEntryList, EmptyListReadsNothing)
{
    FolderEntryList list;
    list.addFolder("/a");
    EXPECT_TRUE(list.empty());
    EXPECT_TRUE(readAll(list).empty());
}
