#include "analysis/ContentHasher.h"
#include "DuplicateTestSupport.h"
#include "concurrency/CancellationToken.h"
#include "support/TempTree.h"

#include <QCryptographicHash>

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <ostream>

namespace {

FileRecord recordOf(const std::string &path)
{
    struct stat info
    {
    };
    EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
    const FileIdentity identity = FileIdentity::fromStat(info);
    return { path, "", identity.size, identity.inode, identity.device, identity.mtimeSeconds,
        identity.mtimeNanoseconds, identity.ctimeSeconds, identity.ctimeNanoseconds };
}

// SHA-256 by a second implementation, over the given byte ranges of `content` in order.
std::string expectedHash(
    const std::string &content, const std::vector<std::pair<std::size_t, std::size_t>> &ranges)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (const auto &[start, end] : ranges)
        hash.addData(QByteArrayView(content.data() + start, static_cast<qsizetype>(end - start)));
    return hash.result().toHex().toStdString();
}

struct SampleCase
{
    const char *name;
    std::size_t size;
    std::vector<std::pair<std::size_t, std::size_t>> ranges; // [start, end) of each sample
    friend void PrintTo(const SampleCase &c, std::ostream *out) { *out << c.name; }
};

class PartialHashSamples : public ::testing::TestWithParam<SampleCase>
{
};

TEST_P(PartialHashSamples, HashesHeadMiddleAndTailPlacedBySize)
{
    const SampleCase &sample = GetParam();
    TempTree tree;
    const std::string content = randomBytes(sample.size, 7);
    tree.file("f.bin", content);
    CancellationToken token;
    ContentHasher hasher(FileContentSource::system(), token);

    const auto digest = hasher.partialHash(recordOf(tree.path("f.bin")));

    ASSERT_TRUE(digest.has_value());
    EXPECT_EQ(hexString(*digest), expectedHash(content, sample.ranges));
}

INSTANTIATE_TEST_SUITE_P(Sizes, PartialHashSamples,
    ::testing::Values(SampleCase { "Tiny", 5, { { 0, 5 } } },
        SampleCase { "HeadOnlyAtTailThreshold", 131072, { { 0, 65536 } } },
        SampleCase { "TailFromJustAboveThreshold", 131073, { { 0, 65536 }, { 65537, 131073 } } },
        SampleCase { "NoMiddleAtMiddleThreshold", 196608, { { 0, 65536 }, { 131072, 196608 } } },
        SampleCase { "MiddleFromJustAboveThreshold", 196609,
            { { 0, 65536 }, { 65536, 131072 }, { 131073, 196609 } } },
        SampleCase {
            "OneMebibyte", 1048576, { { 0, 65536 }, { 491520, 557056 }, { 983040, 1048576 } } }),
    [](const auto &info) { return std::string(info.param.name); });

TEST(ContentHasher, FullHashIsTheSha256OfTheWholeContentInLowercaseHex)
{
    TempTree tree;
    tree.file("abc", "abc");
    const std::string big = randomBytes(3 * MiB + 17, 3);
    tree.file("big.bin", big);
    CancellationToken token;
    ContentHasher hasher(FileContentSource::system(), token);

    const auto abc = hasher.fullHash(recordOf(tree.path("abc")));
    const auto large = hasher.fullHash(recordOf(tree.path("big.bin")));

    ASSERT_TRUE(abc && large);
    EXPECT_EQ(hexString(*abc), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_EQ(hexString(*large), expectedHash(big, { { 0, big.size() } }));
    EXPECT_EQ(digestFromHex(hexString(*large)), large);
}

// What happens to the file between the walk and the hashing, and how its read goes.
struct NoHashCase
{
    const char *name;
    void (*change)(TempTree &tree, CountingContentSource &source, CancellationToken &token);
    // Sampling is three short reads; only the whole-content read stops mid-file.
    bool partialRefuses = true;
    friend void PrintTo(const NoHashCase &c, std::ostream *out) { *out << c.name; }
};

class ContentHasherRefuses : public ::testing::TestWithParam<NoHashCase>
{
};

TEST_P(ContentHasherRefuses, GivesNoHashRatherThanAWrongOne)
{
    TempTree tree;
    tree.file("f.bin", randomBytes(MiB, 1));
    tree.setMtime("f.bin", 1'600'000'000, 5);
    const FileRecord record = recordOf(tree.path("f.bin"));
    CountingContentSource source;
    CancellationToken token;
    GetParam().change(tree, source, token);
    ContentHasher hasher(source, token);

    EXPECT_NE(hasher.partialHash(record).has_value(), GetParam().partialRefuses);
    EXPECT_FALSE(hasher.fullHash(record).has_value());
}

INSTANTIATE_TEST_SUITE_P(Changes, ContentHasherRefuses,
    ::testing::Values(
        NoHashCase { "Vanished", [](TempTree &t, auto &, auto &) { t.remove("f.bin"); } },
        NoHashCase { "Grew", [](TempTree &t, auto &, auto &) { t.append("f.bin", "x"); } },
        NoHashCase { "RewrittenSameSizeLaterTime",
            [](TempTree &t, auto &, auto &) {
                t.file("f.bin", randomBytes(MiB, 2));
                t.setMtime("f.bin", 1'600'000'000, 6);
            } },
        NoHashCase { "ReplacedByOtherFileSameTime",
            [](TempTree &t, auto &, auto &) {
                t.file("g.bin", randomBytes(MiB, 1));
                t.setMtime("g.bin", 1'600'000'000, 5);
                ::rename(t.path("g.bin").c_str(), t.path("f.bin").c_str());
            } },
        NoHashCase { "ReplacedByLink",
            [](TempTree &t, auto &, auto &) {
                t.file("g.bin", randomBytes(MiB, 1));
                t.remove("f.bin");
                t.symlink("g.bin", "f.bin");
            } },
        NoHashCase { "ReplacedByFifo",
            [](TempTree &t, auto &, auto &) {
                t.remove("f.bin");
                ::mkfifo(t.path("f.bin").c_str(), 0644);
            } },
        NoHashCase { "CannotOpen",
            [](TempTree &t, CountingContentSource &s, auto &) {
                s.failOpen.insert(t.path("f.bin"));
            } },
        NoHashCase { "ReadError",
            [](TempTree &t, CountingContentSource &s, auto &) {
                s.failRead.insert(t.path("f.bin"));
            } },
        NoHashCase { "StopRequested",
            [](TempTree &, auto &, CancellationToken &token) { token.cancel(); }, false }),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
