/*
 * Checks that makeDuplicateGroupRecords turns scanner groups into record objects in the same
 * order. Each item must keep the path, name, size, modification time and identity the scan saw,
 * start unselected, and live on the calling thread.
 */
#include "analysis/DuplicateGroupRecords.h"

#include <QThread>

#include <gtest/gtest.h>

namespace {

// Every file gets size 3000 and the same fixed remaining fields, so files differ only in path,
// name and inode. The expected lastModified of 1650000000 below comes from these fixed values.
FileRecord file(const std::string &path, const std::string &name, std::uint64_t inode)
{
    return { path, name, 3'000, inode, 77, 1'650'000'000, 42 };
}

TEST(DuplicateGroupRecords, CarryEveryFileAsTheScanSawItInTheScansOrder)
{
    const std::string hashA(64, 'a');
    const std::string hashB(64, 'b');
    // The second file's name is its full path. This shows the name is carried over as given and
    // not recomputed from the path.
    const std::vector<DuplicateScanner::Group> groups { { hashA, 3'000,
                                                            { file("/h/a.bin", "a.bin", 1),
                                                                file("/h/b.bin", "/h/b.bin", 2),
                                                                file("/h/c.bin", "c.bin", 3) } },
        { hashB, 3'000, { file("/h/d.bin", "d.bin", 4), file("/h/e.bin", "e.bin", 5) } } };

    const auto records = makeDuplicateGroupRecords(groups);

    ASSERT_EQ(records.size(), 2);
    EXPECT_EQ(records[0]->hash(), hashA);
    EXPECT_EQ(records[0]->fileSize(), 3'000);
    // Wasted size counts the bytes beyond one copy: three files of 3000 bytes give 2 × 3000 =
    // 6000.
    EXPECT_EQ(records[0]->wastedSize(), 6'000);
    EXPECT_EQ(records[1]->hash(), hashB);
    EXPECT_EQ(records[0]->thread(), QThread::currentThread());
    ASSERT_EQ(records[0]->items().size(), 3);
    for (qsizetype i = 0; i < records[0]->items().size(); ++i) {
        const auto &item = records[0]->items()[i];
        const FileRecord &seen = groups[0].files[static_cast<std::size_t>(i)];
        EXPECT_EQ(item->path(), seen.path);
        EXPECT_EQ(item->name(), seen.name);
        EXPECT_EQ(item->size(), seen.size);
        EXPECT_EQ(item->lastModified(), std::optional<std::int64_t>(1'650'000'000));
        EXPECT_EQ(item->identity(), seen.identity());
        EXPECT_FALSE(item->isSelected());
    }
    // The group's display name is expected to be its first file's name.
    EXPECT_EQ(records[0]->displayName(), "a.bin");
}

} // namespace
