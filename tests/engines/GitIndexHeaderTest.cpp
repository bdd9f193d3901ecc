#include "engines/GitTrackedFiles.h"
#include "support/GitCommand.h"
#include "support/TempTree.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <ostream>
#include <string>

// An index is read only when its header (signature, version, entry count) fits its size: one
// that promises more entries than its bytes can hold once cost libgit2 many seconds and hundreds
// of megabytes before it failed. Indexes that git itself writes, in every version it writes, are
// read as ever, and one larger than any repository's is never read at all. Every repository here
// is made by the real `git`.

namespace {

std::string bigEndian32(std::uint32_t value)
{
    return { static_cast<char>(value >> 24), static_cast<char>(value >> 16),
        static_cast<char>(value >> 8), static_cast<char>(value) };
}

// A header followed by zeros up to `size` bytes.
std::string craftedIndex(
    const std::string &signature, std::uint32_t version, std::uint32_t count, std::size_t size)
{
    std::string bytes = signature + bigEndian32(version) + bigEndian32(count);
    bytes.resize(size, '\0');
    return bytes;
}

struct IndexCase
{
    const char *name;
    int gitVersion; // the version git writes the index in; 0: replaced by `crafted`
    std::string crafted;
    std::string problem; // empty: the index is read
};

void PrintTo(const IndexCase &c, std::ostream *out)
{
    *out << c.name;
}

class GitIndexHeader : public ::testing::TestWithParam<IndexCase>
{
};

} // namespace

TEST_P(GitIndexHeader, ReadsOnlyAnIndexItsSizeCanHold)
{
    const IndexCase &c = GetParam();
    TempTree tree;
    tree.file("repo/package.json", "{}");
    tree.fileOfSize("repo/build/f.bin", 5000);
    GitCommand::commitRepository(tree.path("repo"), { "." });
    if (c.gitVersion != 0) {
        GitCommand::run(
            tree.path("repo"), { "update-index", "--index-version", std::to_string(c.gitVersion) });
    } else {
        tree.remove("repo/.git/index");
        tree.file("repo/.git/index", c.crafted);
    }
    ASSERT_FALSE(::testing::Test::HasFailure());
    GitTrackedFiles tracked;

    const GitTrackedFiles::Answer build = tracked.check(tree.path("repo/build"));
    const GitTrackedFiles::Answer dist = tracked.check(tree.path("repo/dist"));

    EXPECT_EQ(build.repository, tree.path("repo"));
    if (c.problem.empty()) {
        EXPECT_EQ(build.verdict, GitTrackedFiles::Verdict::Tracked) << build.problem;
        EXPECT_EQ(dist.verdict, GitTrackedFiles::Verdict::Untracked) << dist.problem;
    } else {
        EXPECT_EQ(build.verdict, GitTrackedFiles::Verdict::Unreadable);
        EXPECT_EQ(build.problem, c.problem);
        EXPECT_EQ(dist.verdict, GitTrackedFiles::Verdict::Unreadable);
    }
}

INSTANTIATE_TEST_SUITE_P(Indexes, GitIndexHeader,
    ::testing::Values(IndexCase { "GitsVersion2", 2, {}, {} },
        IndexCase { "GitsVersion3", 3, {}, {} }, IndexCase { "GitsVersion4", 4, {}, {} },
        IndexCase { "HugeCountVersion2", 0, craftedIndex("DIRC", 2, 0x7fffffff, 104),
            "the index claims 2147483647 entries, more than its 104 bytes can hold" },
        IndexCase { "HugeCountVersion4", 0, craftedIndex("DIRC", 4, 0x7fffffff, 104),
            "the index claims 2147483647 entries, more than its 104 bytes can hold" },
        // 12 header bytes, two entries of 64 and a checksum of 20 need 160.
        IndexCase { "OneEntryTooMany", 0, craftedIndex("DIRC", 2, 2, 159),
            "the index claims 2 entries, more than its 159 bytes can hold" },
        IndexCase { "UnknownVersion", 0, craftedIndex("DIRC", 5, 1, 104),
            "the index has version 5, not 2, 3 or 4" },
        IndexCase { "NoSignature", 0, craftedIndex("CRID", 2, 1, 104),
            "the index does not start with the signature of one" }),
    [](const auto &info) { return std::string(info.param.name); });

namespace {

// The process's resident set and its peak since the last reset, in kB, from /proc/self/status.
std::int64_t statusKilobytes(const char *field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.starts_with(field))
            return std::stoll(line.substr(std::strlen(field)));
    }
    return -1;
}

// Sets the peak resident set back to the present one, so that the peak read afterwards belongs
// to what follows alone.
bool resetPeakResidentSet()
{
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
    clear.flush();
    return clear.good();
}

} // namespace

// An index of 4 GiB with a header that fits its size (a sparse file: no block of it is written)
// is larger than any repository's: it is refused before anything reads it, so no reading, not
// even one abandoned at the limit, holds its gigabytes.
TEST(GitIndexHeader, RefusesAnIndexLargerThanAnyRepositorysBeforeReadingIt)
{
    constexpr off_t Size = off_t(4) << 30;
    TempTree tree;
    tree.file("repo/package.json", "{}");
    tree.fileOfSize("repo/build/f.bin", 5000);
    GitCommand::commitRepository(tree.path("repo"), { "." });
    tree.remove("repo/.git/index");
    tree.file("repo/.git/index", craftedIndex("DIRC", 2, 60'000'000, 4096));
    ASSERT_EQ(::truncate(tree.path("repo/.git/index").c_str(), Size), 0);
    struct stat info
    {
    };
    ASSERT_EQ(::stat(tree.path("repo/.git/index").c_str(), &info), 0);
    ASSERT_LT(info.st_blocks * 512, 1 << 20) << "the index is not sparse";
    ASSERT_FALSE(::testing::Test::HasFailure());
    GitTrackedFiles tracked;
    ASSERT_TRUE(resetPeakResidentSet()) << "cannot reset the peak resident set";
    const std::int64_t before = statusKilobytes("VmRSS:");

    const GitTrackedFiles::Answer build = tracked.check(tree.path("repo/build"));

    const std::int64_t peak = statusKilobytes("VmHWM:");
    EXPECT_EQ(build.verdict, GitTrackedFiles::Verdict::Unreadable);
    EXPECT_EQ(build.problem,
        "the index is larger (4294967296 bytes) than any repository's index (536870912 bytes at "
        "most)");
    ASSERT_GT(before, 0);
    EXPECT_LT(peak - before, 100 * 1024) << "kB more at the peak than before the check";
}
