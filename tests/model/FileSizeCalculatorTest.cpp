#include "model/FileSizeCalculator.h"
#include "support/LogCapture.h"
#include "support/TempTree.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <utility>

using namespace std::chrono_literals;

namespace {

constexpr const char *SizingLog = "com.wrenfold.Pebblemark.FileSizeCalculator";

std::int64_t allocated(const std::string &path)
{
    struct stat info = {};
    if (lstat(path.c_str(), &info) != 0)
        return -1;
    return static_cast<std::int64_t>(info.st_blocks) * 512;
}

// The same rule computed by another program: the 512-byte blocks of every entry, folders (the root
// too) and links (not followed: their own blocks) included, the five system folder names pruned at
// any depth below the root. A file with several names counts once per device and inode, as `du`
// counts, at its first name, or under HardLinkSet::Names::All only when every one of its names was
// listed.
std::int64_t findAllocatedBytes(
    const std::string &root, HardLinkSet::Names names = HardLinkSet::Names::First)
{
    const std::string command = "find '" + root
        + "' -mindepth 1 -type d \\( -name .DocumentRevisions-V100 -o -name .Spotlight-V100"
          " -o -name .fseventsd -o -name .Trashes -o -name .TemporaryItems \\) -prune"
          " -o -printf '%y %D %i %n %b\\n'";
    std::unique_ptr<FILE, int (*)(FILE *)> pipe(popen(command.c_str(), "r"), &pclose);
    if (!pipe)
        return -1;
    std::map<std::pair<unsigned long long, unsigned long long>, unsigned long long> namesMet;
    struct stat self = {};
    std::int64_t bytes = lstat(root.c_str(), &self) == 0 && S_ISDIR(self.st_mode)
        ? static_cast<std::int64_t>(self.st_blocks) * 512
        : 0;
    char type = 0;
    unsigned long long device = 0;
    unsigned long long inode = 0;
    unsigned long long links = 0;
    long long blocks = 0;
    while (
        std::fscanf(pipe.get(), " %c %llu %llu %llu %lld", &type, &device, &inode, &links, &blocks)
        == 5) {
        const unsigned long long met = ++namesMet[{ device, inode }];
        const bool counts = type == 'd'
            || (names == HardLinkSet::Names::First ? met == 1 : met == std::max(links, 1ull));
        if (counts)
            bytes += blocks * 512;
    }
    return bytes;
}

// A tree with everything a naive sizer gets wrong.
class SizingTree : public ::testing::Test
{
protected:
    void SetUp() override
    {
        tree.file("top.txt", "hello");
        tree.fileOfSize("src/a.bin", 4097);
        tree.fileOfSize("src/deep/b/c/d.bin", 1);
        tree.fileOfSize("big/eleven.bin", 11 * 1024 * 1024, 'b');
        // One file under three names, in two children of the root: counted once.
        tree.hardLink("src/a.bin", "src/a-again.bin");
        tree.hardLink("src/a.bin", "other/a-third.bin");
        tree.fileOfSize("other/deep/linked.bin", 64 * 1024);
        tree.hardLink("other/deep/linked.bin", "other/linked-again.bin");
        tree.sparseFile("sparse/hole.img", 256 * 1024 * 1024);
        tree.fileOfSize("sparse/mixed.img", 8192);
        ::truncate(tree.path("sparse/mixed.img").c_str(), 64 * 1024 * 1024);
        outside.fileOfSize("payload.bin", 1024 * 1024);
        tree.symlink(outside.root(), "links/to-outside-folder");
        tree.symlink(outside.path("payload.bin"), "links/to-outside-file");
        tree.symlink("../src", "links/to-inside");
        tree.symlink("missing", "links/dangling");
        // Targets too long to be kept inside the inode: each link takes a block of its own, which
        // removing it releases. One of them has a second name.
        tree.symlink(outside.root() + "/" + std::string(200, 'l'), "src/deep/long-link");
        tree.symlink(std::string(300, 'm'), "other/deep/long-link");
        tree.hardLink("other/deep/long-link", "other/long-link-again");
        for (const char *name : { ".DocumentRevisions-V100", ".Spotlight-V100", ".fseventsd",
                 ".Trashes", ".TemporaryItems" })
            tree.fileOfSize(std::string("system/nested/") + name + "/inside.bin", 300000);
        tree.fileOfSize("system/.Trashes-not/kept.bin", 5000);
        tree.fileOfSize("system/nested/file-named/.fseventsd", 7000); // only folders are skipped
        tree.fileOfSize("bytes/caf\xe9.bin", 20000);
        tree.fileOfSize("bytes/\xff\xfe/inner.bin", 30000);
        tree.dir("empty");
    }

    TempTree tree;
    TempTree outside;
};

struct Form
{
    const char *name;
    std::function<std::int64_t(const std::string &, const CancellationToken &)> measure;
};

void PrintTo(const Form &form, std::ostream *out)
{
    *out << form.name;
}

const Form Forms[] = {
    { "WalkSize",
        [](const std::string &path, const CancellationToken &token) {
            SizeAccumulator accumulator;
            const auto total = FileSizeCalculator::walkSize(path, &accumulator, token);
            // Everything counted reaches the accumulator by the end of the walk.
            return accumulator.value() == total ? total : -1;
        } },
    { "WalkSizeOnEveryThread",
        [](const std::string &path, const CancellationToken &token) {
            return FileSizeCalculator::walkSize(path, nullptr, token, nullptr, 0);
        } },
    { "DirectorySize",
        [](const std::string &path, const CancellationToken &token) {
            return FileSizeCalculator::directorySize(path, token);
        } },
    { "SizeWithTimeout",
        [](const std::string &path, const CancellationToken &token) {
            return FileSizeCalculator::sizeWithTimeout(path, 10min, token);
        } },
    { "ParallelDirectorySize",
        [](const std::string &path, const CancellationToken &token) {
            return FileSizeCalculator::parallelDirectorySize(path, 10min, token);
        } },
};

} // namespace

class SizingAgreement : public SizingTree, public ::testing::WithParamInterface<Form>
{
};

TEST_P(SizingAgreement, MatchesFindOnAWholeTree)
{
    const std::int64_t expected = findAllocatedBytes(tree.root());
    ASSERT_GT(expected, 11 * 1024 * 1024);
    CancellationToken token;
    EXPECT_EQ(GetParam().measure(tree.root(), token), expected);
    EXPECT_EQ(
        GetParam().measure(tree.path("bytes"), token), findAllocatedBytes(tree.path("bytes")));
}

INSTANTIATE_TEST_SUITE_P(Forms, SizingAgreement, ::testing::ValuesIn(Forms),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(SizingTree, WalkLogsItsSummaryLine)
{
    LogCapture log(SizingLog);
    CancellationToken token;
    const auto total = FileSizeCalculator::walkSize(tree.path("src"), nullptr, token);
    EXPECT_EQ(log.startingWith("Scanned " + tree.path("src") + ": 3 files, ").size(), 1u) << total;
}

TEST_F(SizingTree, ParallelFormLogsItsChildCount)
{
    LogCapture log(SizingLog);
    CancellationToken token;
    FileSizeCalculator::parallelDirectorySize(tree.path("sparse"), 1min, token);
    EXPECT_TRUE(log.contains("Parallel scan " + tree.path("sparse") + ": 2 children"));
}

namespace {

struct RootCase
{
    const char *name;
    std::string target; // "@" stands for the tree's root
    // -2 in any of the three: the root's own allocated size (a link's, an empty folder's).
    std::int64_t walk;
    std::int64_t timed;
    std::int64_t parallel;
};

void PrintTo(const RootCase &value, std::ostream *out)
{
    *out << value.name;
}

} // namespace

class SizingRoots : public SizingTree, public ::testing::WithParamInterface<RootCase>
{
};

TEST_P(SizingRoots, LinksAndOddRootsNeverCountForeignData)
{
    const RootCase &c = GetParam();
    const std::string path
        = c.target.starts_with('@') ? tree.root() + c.target.substr(1) : c.target;
    const auto expected
        = [&path](std::int64_t value) { return value == -2 ? allocated(path) : value; };
    CancellationToken token;
    EXPECT_EQ(FileSizeCalculator::walkSize(path, nullptr, token), expected(c.walk));
    EXPECT_EQ(FileSizeCalculator::directorySize(path, token), expected(c.walk));
    EXPECT_EQ(FileSizeCalculator::sizeWithTimeout(path, 10min, token), expected(c.timed));
    EXPECT_EQ(FileSizeCalculator::parallelDirectorySize(path, 10min, token), expected(c.parallel));
}

INSTANTIATE_TEST_SUITE_P(Roots, SizingRoots,
    ::testing::Values(RootCase { "LinkToFolder", "@/links/to-outside-folder", 0, -2, 0 },
        RootCase { "LinkToFile", "@/links/to-outside-file", 0, -2, 0 },
        RootCase { "DanglingLink", "@/links/dangling", 0, -2, 0 },
        RootCase { "Missing", "@/no/such/folder", 0, 0, 0 },
        RootCase { "EmptyFolder", "@/empty", -2, -2, -2 },
        RootCase { "PlainFile", "@/src/a.bin", 0, -2, 0 }, RootCase { "Proc", "/proc", 0, 0, 0 },
        RootCase { "Sys", "/sys", 0, 0, 0 }, RootCase { "Dev", "/dev", 0, 0, 0 }),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(SizingTree, EmptyFolderIsMeasuredSilentlyByTheParallelForm)
{
    LogCapture log(SizingLog);
    CancellationToken token;
    EXPECT_EQ(FileSizeCalculator::parallelDirectorySize(tree.path("empty"), 1min, token),
        allocated(tree.path("empty")));
    EXPECT_TRUE(log.texts().empty());
}

namespace {

class RefusingLister : public FileSizeCalculator::WalkObserver
{
public:
    explicit RefusingLister(std::string folder)
        : m_folder(std::move(folder))
    {
    }
    bool failsToList(const std::string &folder) override { return folder == m_folder; }

private:
    std::string m_folder;
};

} // namespace

TEST_F(SizingTree, UnreadableFolderGivesZeroInTheParallelForm)
{
    FileSizeCalculator::setWalkObserver(std::make_shared<RefusingLister>(tree.path("src")));
    CancellationToken token;
    EXPECT_EQ(FileSizeCalculator::parallelDirectorySize(tree.path("src"), 1min, token), 0);
    FileSizeCalculator::setWalkObserver(nullptr);
    EXPECT_GT(FileSizeCalculator::parallelDirectorySize(tree.path("src"), 1min, token), 0);
}

TEST_F(SizingTree, BothFormsCountATopLevelLinkByTheSameRule)
{
    // A target too long to be kept inside the inode gives the link a block of its own.
    const std::string target = outside.root() + "/" + std::string(200, 'x');
    tree.symlink(target, "links/long");
    if (allocated(tree.path("links/long")) == 0)
        GTEST_SKIP() << "this file system keeps a long link's target without a block";
    CancellationToken token;
    for (const std::string &folder : { tree.path("links"), tree.root() }) {
        const std::int64_t expected = findAllocatedBytes(folder);
        EXPECT_EQ(FileSizeCalculator::walkSize(folder, nullptr, token), expected) << folder;
        EXPECT_EQ(FileSizeCalculator::parallelDirectorySize(folder, 10min, token), expected)
            << folder;
    }
}

namespace {

struct ReleaseCase
{
    const char *name;
    const char *folder; // below the tree's root; "" for the root itself
};

void PrintTo(const ReleaseCase &value, std::ostream *out)
{
    *out << value.name;
}

} // namespace

class ReleasedSizing : public SizingTree, public ::testing::WithParamInterface<ReleaseCase>
{
};

// What removing a folder releases: a file with a name left outside it stays allocated, so the
// figure that promises the space counts it only with every name inside, in both forms.
TEST_P(ReleasedSizing, CountsALinkedFileOnlyWithEveryNameInside)
{
    const std::string folder = tree.path(GetParam().folder);
    const std::int64_t expected = findAllocatedBytes(folder, HardLinkSet::Names::All);
    CancellationToken token;
    EXPECT_EQ(FileSizeCalculator::directorySize(folder, token, HardLinkSet::Names::All), expected);
    EXPECT_EQ(FileSizeCalculator::parallelDirectorySize(
                  folder, 10min, token, nullptr, HardLinkSet::Names::All),
        expected);
    EXPECT_EQ(FileSizeCalculator::sizeOnOwnMount(folder, token), expected);
}

INSTANTIATE_TEST_SUITE_P(Folders, ReleasedSizing,
    ::testing::Values(
        // a.bin has two names here and a third in "other": it stays.
        ReleaseCase { "TwoOfThreeNames", "src" },
        // a.bin's third name stays out; linked.bin has both its names inside.
        ReleaseCase { "OneOfThreeAndTwoOfTwo", "other" },
        // Every name inside: each file once.
        ReleaseCase { "WholeTree", "" }),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(SizingTree, ReleasedFigureLeavesOutExactlyTheFilesNamedOutside)
{
    // The oracle itself: the two rules differ by the one file with a name outside "src".
    const std::string src = tree.path("src");
    EXPECT_EQ(findAllocatedBytes(src) - findAllocatedBytes(src, HardLinkSet::Names::All),
        allocated(tree.path("src/a.bin")));
}
