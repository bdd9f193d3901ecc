#include "engines/CleanerService.h"
#include "engines/LargeFileScanner.h"
#include "engines/Remover.h"
#include "support/LoopFileSystem.h"
#include "support/TempTree.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

// Deleting a copy made with `cp --reflink` releases nothing while the original shares its
// extents: the remover counts only the extents the file system reports as the file's own.

namespace {

constexpr std::int64_t MiB = 1024 * 1024;

std::int64_t allocated(const std::string &path)
{
    struct stat info
    {
    };
    return ::lstat(path.c_str(), &info) == 0 ? static_cast<std::int64_t>(info.st_blocks) * 512 : -1;
}

// `length` bytes that no file system compresses or finds equal to other data.
void writeData(const std::string &path, std::int64_t length, off_t offset = 0, int flags = O_CREAT)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC | flags, 0644);
    ASSERT_GE(fd, 0) << path;
    std::vector<unsigned char> block(64 * 1024);
    std::uint32_t state = 2463534242u ^ static_cast<std::uint32_t>(offset);
    for (std::int64_t written = 0; written < length;) {
        for (unsigned char &byte : block) {
            state ^= state << 13;
            state ^= state >> 17;
            state ^= state << 5;
            byte = static_cast<unsigned char>(state);
        }
        ASSERT_EQ(::pwrite(fd, block.data(), block.size(), offset + written),
            static_cast<ssize_t>(block.size()));
        written += static_cast<std::int64_t>(block.size());
    }
    ASSERT_EQ(::fsync(fd), 0);
    ::close(fd);
}

// What `cp --reflink=always` does: a new file sharing every extent of `source`.
void reflinkCopy(const std::string &source, const std::string &copy)
{
    const int from = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
    const int to = ::open(copy.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    ASSERT_GE(from, 0);
    ASSERT_GE(to, 0);
    ASSERT_EQ(::ioctl(to, FICLONE, from), 0) << "the file system refused a reflink copy";
    ::close(from);
    ::close(to);
}

struct ReflinkCase
{
    const char *name;
    // Makes the files in the btrfs folder and returns the path to remove.
    std::function<std::string(const std::string &folder)> make;
    bool asFolder; // removed with removeTree (a folder item) rather than removeFile
    std::int64_t released; // what the removal gives back, besides the blocks of any folder
};

void PrintTo(const ReflinkCase &c, std::ostream *out)
{
    *out << c.name;
}

const ReflinkCase ReflinkCases[] = {
    { "PlainFileReleasesItsBlocks",
        [](const std::string &folder) {
            writeData(folder + "/plain.bin", 4 * MiB);
            return folder + "/plain.bin";
        },
        false, 4 * MiB },
    { "ReflinkCopyReleasesNothing",
        [](const std::string &folder) {
            writeData(folder + "/original.bin", 4 * MiB);
            reflinkCopy(folder + "/original.bin", folder + "/copy.bin");
            return folder + "/copy.bin";
        },
        false, 0 },
    { "ReflinkCopyInsideAFolderReleasesNothing",
        [](const std::string &folder) {
            writeData(folder + "/original.bin", 4 * MiB);
            ::mkdir((folder + "/item").c_str(), 0755);
            reflinkCopy(folder + "/original.bin", folder + "/item/copy.bin");
            return folder + "/item";
        },
        true, 0 },
    { "PartlyRewrittenCopyReleasesWhatItRewrote",
        [](const std::string &folder) {
            writeData(folder + "/original.bin", 4 * MiB);
            reflinkCopy(folder + "/original.bin", folder + "/copy.bin");
            writeData(folder + "/copy.bin", MiB, 0, 0);
            return folder + "/copy.bin";
        },
        false, MiB },
};

class ReflinkRemoval : public ::testing::TestWithParam<ReflinkCase>
{
};

} // namespace

TEST_P(ReflinkRemoval, CountsOnlyExtentsTheFileDoesNotShare)
{
    const ReflinkCase &c = GetParam();
    TempTree tree;
    LoopFileSystem btrfs(tree.path("btrfs"), "btrfs", 160 * MiB);
    if (!btrfs.isMounted())
        GTEST_SKIP() << "no btrfs image to test on: " << btrfs.error();
    const std::string path = c.make(btrfs.folder());
    ASSERT_FALSE(HasFatalFailure());
    const std::int64_t folderBlocks = c.asFolder ? allocated(path) : 0;

    const RemovalReport report = c.asFolder ? Remover::removeTree(path, std::nullopt, {})
                                            : Remover::removeFile(path, std::nullopt);

    EXPECT_TRUE(report.isGone()) << report.error;
    EXPECT_EQ(report.removedBytes, c.released + folderBlocks);
}

INSTANTIATE_TEST_SUITE_P(Copies, ReflinkRemoval, ::testing::ValuesIn(ReflinkCases),
    [](const auto &info) { return std::string(info.param.name); });

// What Large Files promises for a file is what deleting it frees: only the extents it shares with
// no other file, so a reflink copy promises nothing.
TEST_P(ReflinkRemoval, LargeFilePromisesWhatDeletingItFrees)
{
    const ReflinkCase &c = GetParam();
    if (c.asFolder)
        GTEST_SKIP() << "Large Files lists files only";
    TempTree tree;
    LoopFileSystem btrfs(tree.path("btrfs"), "btrfs", 160 * MiB);
    if (!btrfs.isMounted())
        GTEST_SKIP() << "no btrfs image to test on: " << btrfs.error();
    const std::string path = c.make(btrfs.folder());
    ASSERT_FALSE(HasFatalFailure());
    std::mutex lock;
    std::vector<LargeFileFind> finds;
    CancellationToken token;
    LargeFileScanner::scanLargeFiles(MiB, { btrfs.folder() }, {}, token,
        [&](const LargeFileFind &find) {
            std::lock_guard guard(lock);
            finds.push_back(find);
        },
        {});
    const auto found = std::find_if(
        finds.begin(), finds.end(), [&path](const auto &find) { return find.path == path; });
    ASSERT_NE(found, finds.end());
    EXPECT_EQ(found->footprint.allocated, c.released);

    const CleanOutcome outcome
        = CleanerService::deleteFile(path, found->size, found->identity, CleanerEnvironment {});
    ASSERT_TRUE(outcome.isGone()) << outcome.error;
    EXPECT_EQ(outcome.freedBytes, found->footprint.allocated);
}
