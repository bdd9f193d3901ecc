/*
 * Exercises DuplicateHashCache, a JSON file that holds a partial and a full SHA-256 digest for
 * each key. A key is made of path, size, modification and status-change times, and inode. Each
 * test builds a cache on a file in a TempTree with Limits that steer pruning: keepingAll treats
 * every key as unchanged, and other tests inject a fake clock, an age limit, a file-size limit, or
 * a check that can hang. Entries are stored, saved and read back by a second cache on the same
 * file, so most checks make a full round trip. Log lines captured under the DuplicateHashCache
 * category are checked for counts and error text.
 */
#include "analysis/DuplicateHashCache.h"
#include "DuplicateTestSupport.h"
#include "support/MountNamespace.h"
#include "support/TempTree.h"
#include "support/TinyFileSystem.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <sys/stat.h>
#include <unistd.h>

#include <QDir>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <future>
#include <limits>
#include <ostream>
#include <sstream>
#include <thread>

using namespace std::chrono_literals;

namespace {

using Kind = DuplicateHashCache::HashKind;
using Key = DuplicateHashCache::LookupKey;

// Each fill value gives a distinct digest that is easy to compare.
Sha256Digest digestOf(unsigned char fill)
{
    Sha256Digest digest;
    digest.fill(fill);
    digest[0] = 0xab; // a letter digit, so case matters in the text
    return digest;
}

std::string readFile(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Uses lstat, so a link is described by itself and not by its target. A failed lstat is reported
// as a non-fatal test failure and still returns.
FileIdentity identityOf(const std::string &path)
{
    struct stat info
    {
    };
    EXPECT_EQ(::lstat(path.c_str(), &info), 0);
    return FileIdentity::fromStat(info);
}

bool exists(const std::string &path)
{
    return QFile::exists(QString::fromStdString(path));
}

QString qpath(const std::string &path)
{
    return QString::fromStdString(path);
}

// Most keys here name no real file: nothing is pruned as gone or changed.
DuplicateHashCache::Limits keepingAll()
{
    DuplicateHashCache::Limits limits;
    limits.isUnchanged = [](const Key &) { return true; };
    return limits;
}

TEST(DuplicateHashCache, RoundTripKeepsEveryBitOfSizesInodesTimesAndPaths)
{
    TempTree tree;
    const std::string file = tree.path("data/duplicate-hash-cache.json");
    // This path holds a quote, a backslash, a tab, non-ASCII bytes and a control byte, and all of
    // them must come back byte for byte.
    const std::string oddPath = "/a/\"q\" \\b\tc/\xc3\xa9\xe6\x97\xa5/\x01";
    // Key fields in order are path, size, modification seconds, nanoseconds and inode. The largest
    // int64 size and the largest uint64 inode check that no value passes through a double.
    const Key extreme { oddPath, std::numeric_limits<std::int64_t>::max(), 1'700'000'000,
        123'456'789, std::numeric_limits<std::uint64_t>::max() };
    // A modification time of -2 s plus 0.5 s is -1.5 s, which the text check below expects as
    // "mtime":-1.5. The inode 2^63+1 is beyond what a double holds exactly.
    const Key beforeEpoch { "/b", 0, -2, 500'000'000, (std::uint64_t { 1 } << 63) + 1 };
    const Key plain { "/c", 1'048'576, 0, 0, 1 };
    {
        DuplicateHashCache cache(qpath(file), keepingAll());
        cache.store(extreme, Kind::Partial, digestOf(1));
        cache.store(extreme, Kind::Full, digestOf(2));
        cache.store(beforeEpoch, Kind::Full, digestOf(3));
        cache.store(plain, Kind::Partial, digestOf(4));
        cache.save();
    }

    // The file is plain JSON of the documented shape (a double-based reader rounds the inodes,
    // which is why our own reader is used for the values).
    const QJsonDocument document
        = QJsonDocument::fromJson(QByteArray::fromStdString(readFile(file)));
    ASSERT_TRUE(document.isArray());
    // Three objects, not four: both digests of extreme share one entry.
    ASSERT_EQ(document.array().size(), 3);
    for (const QJsonValue &value : document.array()) {
        const QJsonObject object = value.toObject();
        EXPECT_TRUE(object["path"].isString() && object["size"].isDouble()
            && object["mtime"].isDouble() && object["inode"].isDouble());
    }
    EXPECT_NE(readFile(file).find("\"mtime\":-1.5,"), std::string::npos);
    EXPECT_NE(readFile(file).find("\"inode\":18446744073709551615"), std::string::npos);

    DuplicateHashCache reloaded(qpath(file), keepingAll());
    EXPECT_EQ(reloaded.entryCount(), 3u);
    EXPECT_EQ(reloaded.lookup(extreme, Kind::Partial), digestOf(1));
    EXPECT_EQ(reloaded.lookup(extreme, Kind::Full), digestOf(2));
    EXPECT_EQ(reloaded.lookup(beforeEpoch, Kind::Full), digestOf(3));
    // Only the kinds that were stored come back. The other kind for the same key is absent.
    EXPECT_EQ(reloaded.lookup(beforeEpoch, Kind::Partial), std::nullopt);
    EXPECT_EQ(reloaded.lookup(plain, Kind::Partial), digestOf(4));
    EXPECT_EQ(reloaded.lookup(plain, Kind::Full), std::nullopt);
}

struct KeyChange
{
    const char *name;
    void (*change)(Key &key);
    friend void PrintTo(const KeyChange &c, std::ostream *out) { *out << c.name; }
};

class HashCacheKey : public ::testing::TestWithParam<KeyChange>
{
};

TEST_P(HashCacheKey, MissesWhenTheFileChangedInAnyPart)
{
    TempTree tree;
    DuplicateHashCache cache(qpath(tree.path("cache.json")), keepingAll());
    const Key stored { "/x/a.bin", 5'000'000, 1'700'000'000, 250, 42 };
    cache.store(stored, Kind::Full, digestOf(9));
    Key changed = stored;
    GetParam().change(changed);

    EXPECT_EQ(cache.lookup(stored, Kind::Full), digestOf(9));
    // Changing any single field of the key, including the status-change time, must make the lookup
    // miss, while the unchanged key still hits.
    EXPECT_EQ(cache.lookup(changed, Kind::Full), std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(Changes, HashCacheKey,
    ::testing::Values(KeyChange { "Path", [](Key &k) { k.path = "/x/b.bin"; } },
        KeyChange { "Size", [](Key &k) { k.size += 1; } },
        KeyChange { "Seconds", [](Key &k) { k.mtimeSeconds += 1; } },
        KeyChange { "Nanoseconds", [](Key &k) { k.mtimeNanoseconds += 1; } },
        KeyChange { "Inode", [](Key &k) { k.inode += 1; } },
        KeyChange { "CtimeSeconds", [](Key &k) { k.ctimeSeconds += 1; } },
        KeyChange { "CtimeNanoseconds", [](Key &k) { k.ctimeNanoseconds += 1; } }),
    [](const auto &info) { return std::string(info.param.name); });

TEST(DuplicateHashCache, StoringOneHashKeepsTheOther)
{
    TempTree tree;
    DuplicateHashCache cache(qpath(tree.path("cache.json")), keepingAll());
    const Key key { "/x", 2'000'000, 10, 0, 3 };

    cache.store(key, Kind::Full, digestOf(1));
    EXPECT_EQ(cache.lookup(key, Kind::Partial), std::nullopt);
    cache.store(key, Kind::Partial, digestOf(2));

    EXPECT_EQ(cache.lookup(key, Kind::Full), digestOf(1));
    EXPECT_EQ(cache.lookup(key, Kind::Partial), digestOf(2));
    // Both kinds live in one entry, so storing the second one adds no new entry.
    EXPECT_EQ(cache.entryCount(), 1u);
}

TEST(DuplicateHashCache, SavesOnlyWhatChangedSinceTheLastSave)
{
    TempTree tree;
    const std::string file = tree.path("cache.json");
    LogCapture log("DuplicateHashCache");
    DuplicateHashCache cache(qpath(file), keepingAll());

    // Nothing has been stored yet, so save writes no file at all.
    cache.save();
    EXPECT_FALSE(exists(file));
    cache.store({ "/x", 1, 1, 0, 1 }, Kind::Full, digestOf(1));
    cache.save();
    ASSERT_TRUE(exists(file));
    // With the file deleted and nothing new stored, the next save must not recreate it.
    tree.remove("cache.json");
    cache.save();
    EXPECT_FALSE(exists(file));
    cache.store({ "/y", 1, 1, 0, 2 }, Kind::Full, digestOf(1));
    cache.save();

    EXPECT_EQ(DuplicateHashCache(qpath(file), keepingAll()).entryCount(), 2u);
    // The second write holds both entries, which the logged count of 2 confirms.
    EXPECT_EQ(log.startingWith("Hash cache saved: "),
        (std::vector<std::string> { "Hash cache saved: 1 entries to cache.json",
            "Hash cache saved: 2 entries to cache.json" }));
}

TEST(DuplicateHashCache, FailedSaveIsLoggedAndKeepsTheHashesInMemory)
{
    TempTree tree;
    tree.file("blocker");
    LogCapture log("DuplicateHashCache");
    // A regular file named blocker stands where the cache's folder must go, so the save cannot
    // create its folder.
    DuplicateHashCache cache(qpath(tree.path("blocker/cache.json")), keepingAll());
    const Key key { "/x", 1, 1, 0, 1 };
    cache.store(key, Kind::Full, digestOf(1));

    cache.save();

    ASSERT_EQ(log.errors().size(), 1u);
    EXPECT_TRUE(log.errors()[0].starts_with("Failed to save hash cache: "));
    // The failed save must not drop the digest from memory.
    EXPECT_EQ(cache.lookup(key, Kind::Full), digestOf(1));

    // Once the folder can be made, the next save writes what the failed one could not.
    tree.remove("blocker");
    // With a real folder in place, the same cache's next save writes the entry that is still
    // pending.
    tree.dir("blocker");
    cache.save();
    DuplicateHashCache reloaded(qpath(tree.path("blocker/cache.json")), keepingAll());
    EXPECT_EQ(reloaded.lookup(key, Kind::Full), digestOf(1));
}

TEST(DuplicateHashCache, PathThatIsNotUtf8StaysInMemoryButIsNotWritten)
{
    TempTree tree;
    const std::string file = tree.path("cache.json");
    DuplicateHashCache cache(qpath(file), keepingAll());
    // Per the test's name this path is not UTF-8. It stays found in memory, but the saved file
    // holds only ok.bin, as the reload count of 1 shows.
    const Key latin1 { "/data/caf\xe9.bin", 1, 1, 0, 1 };
    cache.store(latin1, Kind::Full, digestOf(1));
    cache.store({ "/data/ok.bin", 1, 1, 0, 2 }, Kind::Full, digestOf(2));

    cache.save();

    EXPECT_EQ(cache.lookup(latin1, Kind::Full), digestOf(1));
    EXPECT_TRUE(QJsonDocument::fromJson(QByteArray::fromStdString(readFile(file))).isArray());
    EXPECT_EQ(DuplicateHashCache(qpath(file), keepingAll()).entryCount(), 1u);
}

const std::string HexA(64, 'a');

// A valid cache text, the key to look up, the digests expected for that key, and the entry count
// the load log must report.
struct GoodFile
{
    const char *name;
    std::string text;
    Key key;
    std::optional<Sha256Digest> partial;
    std::optional<Sha256Digest> full;
    // Counts the entries as read, duplicates included, which is why LaterDuplicateWins expects 2
    // while only one key results.
    long entriesLogged;
    friend void PrintTo(const GoodFile &c, std::ostream *out) { *out << c.name; }
};

class HashCacheReads : public ::testing::TestWithParam<GoodFile>
{
};

TEST_P(HashCacheReads, AcceptsEveryFormAValidFileMayTake)
{
    const GoodFile &good = GetParam();
    TempTree tree;
    tree.file("cache.json", good.text);
    LogCapture log("DuplicateHashCache");

    DuplicateHashCache cache(qpath(tree.path("cache.json")), keepingAll());

    EXPECT_EQ(cache.lookup(good.key, Kind::Partial), good.partial);
    EXPECT_EQ(cache.lookup(good.key, Kind::Full), good.full);
    EXPECT_TRUE(log.errors().empty());
    EXPECT_EQ(log.texts(),
        std::vector<std::string> { "Hash cache loaded: " + std::to_string(good.entriesLogged)
            + " entries from cache.json" });
}

Sha256Digest allA()
{
    // Dereferences without a check, so this relies on digestFromHex accepting 64 lowercase hex
    // characters.
    return *digestFromHex(HexA);
}

// Keys list path, size, modification seconds and nanoseconds, inode, then status-change seconds
// and nanoseconds. A fractional JSON time splits into these parts: 7.25 gives 7 s and 250000000
// ns, and -0.000000001 gives -1 s and 999999999 ns. A null hash reads as absent.
INSTANTIATE_TEST_SUITE_P(Forms, HashCacheReads,
    ::testing::Values(
        GoodFile { "NullHashes",
            R"([{"path":"/a","size":5,"mtime":7,"inode":9,"ctime":3,"partialHash":null,"fullHash":")"
                + HexA + R"("}])",
            { "/a", 5, 7, 0, 9, 3, 0 }, std::nullopt, allA(), 1 },
        GoodFile { "UnknownMembersIgnored",
            R"([{"extra":{"deep":[1,2.5e3,true,false,null,{"x":"y"}]},"path":"/a","size":5,)"
            R"("mtime":7.25,"inode":9,"ctime":3,"partialHash":")"
                + HexA + R"(","more":"\u00e9"}])",
            { "/a", 5, 7, 250'000'000, 9, 3, 0 }, allA(), std::nullopt, 1 },
        GoodFile { "EscapedPathAndSpacing",
            " [ { \"inode\" : 9 , \"ctime\" : 3 , \"mtime\" : 1.0e1 , \"size\" : 5 , \"path\" : "
            "\"\\/caf\\u00e9\\ud83d\\ude00\" , \"fullHash\" : \""
                + HexA + "\" } ] \n",
            { "/caf\xc3\xa9\xf0\x9f\x98\x80", 5, 10, 0, 9, 3, 0 }, std::nullopt, allA(), 1 },
        GoodFile { "LaterDuplicateWins",
            R"([{"path":"/a","size":5,"mtime":7,"inode":9,"ctime":3,"fullHash":")"
                + std::string(64, 'b')
                + R"("},{"path":"/a","size":5,"mtime":7,"inode":9,"ctime":3,"fullHash":")" + HexA
                + R"("}])",
            { "/a", 5, 7, 0, 9, 3, 0 }, std::nullopt, allA(), 2 },
        GoodFile { "NegativeFractionalTime",
            R"([{"path":"/a","size":5,"mtime":-0.000000001,"inode":9,"ctime":3,"fullHash":")" + HexA
                + R"("}])",
            { "/a", 5, -1, 999'999'999, 9, 3, 0 }, std::nullopt, allA(), 1 },
        // Written before the status-change time was kept: read without complaint, but a miss
        // under any key, so the file is hashed again.
        GoodFile { "WithoutCtimeIsUnknown",
            R"([{"path":"/a","size":5,"mtime":7,"inode":9,"fullHash":")" + HexA + R"("}])",
            { "/a", 5, 7, 0, 9 }, std::nullopt, std::nullopt, 1 },
        GoodFile { "CtimeWithNanoseconds",
            R"([{"path":"/a","size":5,"mtime":7,"inode":9,"ctime":1.000000002,"seen":5,)"
            R"("fullHash":")"
                + HexA + R"("}])",
            { "/a", 5, 7, 0, 9, 1, 2 }, std::nullopt, allA(), 1 }),
    [](const auto &info) { return std::string(info.param.name); });

struct BadFile
{
    const char *name;
    void (*write)(TempTree &tree, const std::string &relative);
    friend void PrintTo(const BadFile &c, std::ostream *out) { *out << c.name; }
};

class HashCacheRejects : public ::testing::TestWithParam<BadFile>
{
};

// A rejected file leaves the cache empty and logs one load error. A save with nothing new leaves
// the file untouched, which its unchanged identity proves, and only a save after a store replaces
// it.
TEST_P(HashCacheRejects, StartsEmptyLogsOneErrorAndKeepsTheFileUntilAGoodSave)
{
    TempTree tree;
    GetParam().write(tree, "cache.json");
    const std::string file = tree.path("cache.json");
    const FileIdentity before = identityOf(file);
    LogCapture log("DuplicateHashCache");

    DuplicateHashCache cache(qpath(file), keepingAll());

    EXPECT_EQ(cache.entryCount(), 0u);
    ASSERT_EQ(log.errors().size(), 1u);
    EXPECT_TRUE(log.errors()[0].starts_with("Failed to load hash cache: ")) << log.errors()[0];
    cache.save();
    EXPECT_EQ(identityOf(file), before);

    const Key key { "/x", 1, 1, 0, 1 };
    cache.store(key, Kind::Full, digestOf(5));
    cache.save();
    EXPECT_EQ(DuplicateHashCache(qpath(file), keepingAll()).lookup(key, Kind::Full), digestOf(5));
}

// One valid entry with `member` replaced by the given member text.
std::string entryWith(const std::string &replaced, const std::string &replacement)
{
    // The base entry has no ctime, which the WithoutCtimeIsUnknown case shows is still accepted,
    // so each case here fails only because of its own replacement.
    std::string entry
        = R"([{"path":"/a","size":5,"mtime":7,"inode":9,"fullHash":")" + HexA + "\"}]";
    // Replaces the first occurrence only. If the text is absent, find returns npos and replace
    // throws, so each caller's text must appear in the entry.
    entry.replace(entry.find(replaced), replaced.size(), replacement);
    return entry;
}

// Expands the content inline into a captureless lambda, because BadFile's writer is a plain
// function pointer and cannot hold a capture.
#define BAD_TEXT(label, content)                                                                   \
    BadFile                                                                                        \
    {                                                                                              \
        label, [](TempTree &t, const std::string &r) { t.file(r, content); }                       \
    }

INSTANTIATE_TEST_SUITE_P(Files, HashCacheRejects,
    ::testing::Values(BAD_TEXT("Empty", ""), BAD_TEXT("NotJson", "hello"),
        BAD_TEXT("Truncated", R"([{"path":"/a","size":5,"mti)"),
        BAD_TEXT("ObjectNotArray", R"({"path":"/a","size":5,"mtime":7,"inode":9})"),
        BAD_TEXT("ElementNotObject", "[1]"),
        BAD_TEXT("MissingInode", R"([{"path":"/a","size":5,"mtime":7}])"),
        BAD_TEXT("SizeAsString", entryWith("\"size\":5", "\"size\":\"5\"")),
        BAD_TEXT("SizeFraction", entryWith("\"size\":5", "\"size\":5.5")),
        BAD_TEXT("SizeBeyond64Bits", entryWith("\"size\":5", "\"size\":9223372036854775808")),
        BAD_TEXT("InodeNegative", entryWith("\"inode\":9", "\"inode\":-9")),
        BAD_TEXT("InodeBeyond64Bits", entryWith("\"inode\":9", "\"inode\":18446744073709551616")),
        BAD_TEXT("HugeTime", entryWith("\"mtime\":7", "\"mtime\":1e400")),
        BAD_TEXT("PathNull", entryWith("\"path\":\"/a\"", "\"path\":null")),
        BAD_TEXT("HashTooShort", entryWith(HexA, "abc")),
        BAD_TEXT("HashUppercase", entryWith(HexA, std::string(64, 'A'))),
        BAD_TEXT("HashNumber", entryWith("\"" + HexA + "\"", "12")),
        BAD_TEXT("UnpairedSurrogate", entryWith("\"/a\"", "\"/\\ud800\"")),
        BAD_TEXT("RawControlCharacter", entryWith("\"/a\"", "\"/\x01\"")),
        BAD_TEXT("TextAfterArray", entryWith("}]", "}] []")),
        BAD_TEXT("DeepNesting",
            entryWith("\"size\":5", "\"x\":" + std::string(100'000, '[') + ",\"size\":5")),
        BAD_TEXT("OverlongPath", entryWith("\"/a\"", "\"/" + std::string(MiB, 'a') + "\"")),
        BadFile { "HundredMegabytesOfZeros",
            [](TempTree &t, const std::string &r) { t.sparseFile(r, 100 * MiB); } },
        BadFile { "LargerThanAnyCache",
            [](TempTree &t, const std::string &r) { t.sparseFile(r, 300 * MiB); } },
        // Never opened: a FIFO would block the reader, /dev/zero would never end.
        BadFile { "Fifo",
            [](TempTree &t, const std::string &r) {
                ASSERT_EQ(::mkfifo(t.path(r).c_str(), 0600), 0);
            } },
        BadFile {
            "LinkToDevZero", [](TempTree &t, const std::string &r) { t.symlink("/dev/zero", r); } },
        BadFile { "LinkToAValidCache",
            [](TempTree &t, const std::string &r) {
                // Even a valid cache reached through a link is expected to be rejected on load.
                t.file("real.json", entryWith("\"inode\":9", "\"inode\":9,\"ctime\":3"));
                t.symlink("real.json", r);
            } }),
    [](const auto &info) { return std::string(info.param.name); });

TEST(DuplicateHashCache, MissingFileStartsEmptyWithoutAnError)
{
    TempTree tree;
    LogCapture log("DuplicateHashCache");

    // Neither the file nor its parent folders exist yet.
    DuplicateHashCache cache(qpath(tree.path("new/folder/cache.json")), keepingAll());

    EXPECT_EQ(cache.entryCount(), 0u);
    EXPECT_TRUE(log.texts().empty());
    // Constructing the cache is expected to create the missing parent folders, even though it logs
    // nothing.
    EXPECT_TRUE(exists(tree.path("new/folder")));
}

TEST(DuplicateHashCache, LinkedCacheFileIsReplacedAndWhatItPointsToLeftAlone)
{
    TempTree tree;
    tree.file("notes.txt", "someone else's file");
    // The cache path is a link to an unrelated file.
    tree.symlink("notes.txt", "cache.json");
    const Key key { "/x", 1, 1, 0, 1, 1, 0 };
    {
        DuplicateHashCache cache(qpath(tree.path("cache.json")), keepingAll());
        cache.store(key, Kind::Full, digestOf(1));
        EXPECT_TRUE(cache.save());
    }
    EXPECT_EQ(readFile(tree.path("notes.txt")), "someone else's file");
    struct stat info
    {
    };
    ASSERT_EQ(::lstat(tree.path("cache.json").c_str(), &info), 0);
    // After the save the cache path is a regular file, so the link was replaced rather than
    // written through.
    EXPECT_TRUE(S_ISREG(info.st_mode));
    EXPECT_EQ(
        DuplicateHashCache(qpath(tree.path("cache.json")), keepingAll()).lookup(key, Kind::Full),
        digestOf(1));
}

struct FullDiskCase
{
    const char *name;
    // Size of the tmpfs mounted for the test.
    std::uint64_t diskBytes;
    // Bytes left free after filling, so the larger save cannot fit.
    std::uint64_t leaveFree;
    int newEntries;
    friend void PrintTo(const FullDiskCase &c, std::ostream *out) { *out << c.name; }
};

class HashCacheFullDisk : public ::testing::TestWithParam<FullDiskCase>
{
};

TEST_P(HashCacheFullDisk, FailedSaveKeepsTheOldFileWholeAndSaysSo)
{
    RUN_WHERE_MOUNTING_IS_ALLOWED();
    TempTree tree;
    TinyFileSystem disk(tree.path("disk"), GetParam().diskBytes);
    if (!disk.isMounted())
        GTEST_SKIP() << "needs a tiny tmpfs to fill up (run as root): " << disk.error();
    const std::string file = disk.folder() + "/cache.json";
    DuplicateHashCache cache(qpath(file), keepingAll());
    const Key first { "/first", 1, 1, 0, 1, 1, 0 };
    cache.store(first, Kind::Full, digestOf(1));
    ASSERT_TRUE(cache.save());
    const std::string before = readFile(file);
    // Fills the disk after the first good save, so only the second save runs out of room.
    disk.fill(GetParam().leaveFree);

    std::vector<std::string> paths;
    for (int i = 0; i < GetParam().newEntries; ++i)
        paths.push_back("/new/file-" + std::to_string(i));
    for (int i = 0; i < GetParam().newEntries; ++i)
        cache.store(
            { paths[static_cast<std::size_t>(i)], 1, 1, 0, 2, 1, 0 }, Kind::Full, digestOf(2));
    LogCapture log("DuplicateHashCache");
    EXPECT_FALSE(cache.save());

    ASSERT_EQ(log.errors().size(), 1u);
    EXPECT_TRUE(log.errors()[0].starts_with("Failed to save hash cache: No space left on device"))
        << log.errors()[0];
    EXPECT_TRUE(log.startingWith("Hash cache saved").empty());
    // A failed save must leave the earlier file byte for byte intact.
    EXPECT_EQ(readFile(file), before);
    // cache.json and the filler are expected; a third file would be a leftover temporary.
    EXPECT_EQ(QDir(qpath(disk.folder())).entryList(QDir::Files).size(), 2)
        << "a temporary file was left behind";
    EXPECT_EQ(DuplicateHashCache(qpath(file), keepingAll()).lookup(first, Kind::Full), digestOf(1));

    // With room again, the next save writes what the failed one could not.
    ::unlink((disk.folder() + "/filler").c_str());
    EXPECT_TRUE(cache.save());
    EXPECT_EQ(DuplicateHashCache(qpath(file), keepingAll()).entryCount(),
        1u + static_cast<std::size_t>(GetParam().newEntries));
}

// NoRoomAtAll stores one entry with no free bytes on a 64 KiB disk. The second case stores 500
// entries with 8 KiB free on a 512 KiB disk.
INSTANTIATE_TEST_SUITE_P(Disks, HashCacheFullDisk,
    ::testing::Values(FullDiskCase { "NoRoomAtAll", 64 * 1024, 0, 1 },
        // About 100 KB of entries into 8 KiB of room.
        FullDiskCase { "EightKilobytesForAHundred", 512 * 1024, 8192, 500 }),
    [](const auto &info) { return std::string(info.param.name); });

// A key for a real file as it is now.
struct RealKey
{
    std::string path;
    Key key() const
    {
        // Read fresh on each call, so a key taken after a file changes describes the new content.
        const FileIdentity id = identityOf(path);
        return { path, id.size, id.mtimeSeconds, id.mtimeNanoseconds, id.inode, id.ctimeSeconds,
            id.ctimeNanoseconds };
    }
};

TEST(DuplicateHashCache, SaveDropsFilesGoneChangedOrLongUnseen)
{
    TempTree tree;
    for (const char *name : { "kept.bin", "gone.bin", "changed.bin", "unseen.bin" })
        tree.file(name, name);
    const RealKey kept { tree.path("kept.bin") }, gone { tree.path("gone.bin") },
        changed { tree.path("changed.bin") }, unseen { tree.path("unseen.bin") };
    constexpr std::int64_t Day = 24 * 60 * 60;
    std::int64_t clock = 1'000'000'000;
    // isUnchanged is left at its default here, so the real files on disk decide what is gone or
    // changed.
    DuplicateHashCache::Limits limits;
    limits.now = [&clock] { return clock; };
    limits.maxAgeSeconds = 10 * Day;
    const std::string file = tree.path("cache.json");
    DuplicateHashCache cache(qpath(file), limits);
    for (const RealKey *real : { &kept, &gone, &changed, &unseen })
        cache.store(real->key(), Kind::Full, digestOf(1));
    const Key changedBefore = changed.key();

    clock += 5 * Day;
    EXPECT_TRUE(cache.lookup(kept.key(), Kind::Full)); // a sighting
    tree.remove("gone.bin");
    tree.file("changed.bin", "new content");
    clock += 6 * Day; // unseen.bin is now 11 days unseen, kept.bin 6 days
    LogCapture log("DuplicateHashCache");
    EXPECT_TRUE(cache.save());

    // Three entries are dropped for three reasons: gone.bin no longer exists, changed.bin no
    // longer matches its stored key, and unseen.bin is 11 days past the 10-day limit. kept.bin,
    // last seen 6 days ago, stays.
    EXPECT_EQ(cache.entryCount(), 1u);
    DuplicateHashCache reloaded(qpath(file), limits);
    EXPECT_EQ(reloaded.entryCount(), 1u);
    EXPECT_EQ(reloaded.lookup(kept.key(), Kind::Full), digestOf(1));
    EXPECT_EQ(reloaded.lookup(changedBefore, Kind::Full), std::nullopt);
    EXPECT_EQ(reloaded.lookup(unseen.key(), Kind::Full), std::nullopt);
    EXPECT_EQ(log.startingWith("Hash cache pruned: 3 entries").size(), 1u);
}

TEST(DuplicateHashCache, TableFilledPastTheLoadLimitStillLoadsBack)
{
    TempTree tree;
    std::int64_t clock = 1'000'000;
    DuplicateHashCache::Limits limits = keepingAll();
    limits.now = [&clock] { return clock; };
    limits.maxFileSize = 16 * 1024; // about 60 entries; the test stores ten times as many
    const std::string file = tree.path("cache.json");
    std::vector<std::string> paths;
    for (int i = 0; i < 600; ++i)
        paths.push_back("/data/file-" + std::to_string(i));
    const auto keyOf = [&paths](int i) {
        return Key { paths[static_cast<std::size_t>(i)], 1'048'576, 1, 0,
            static_cast<std::uint64_t>(i), 1, 0 };
    };

    for (int round = 0; round < 2; ++round) {
        DuplicateHashCache cache(qpath(file), limits);
        // The clock ticks once per store, so later files look more recently seen and are the ones
        // kept.
        for (int i = round * 300; i < round * 300 + 300; ++i, ++clock)
            cache.store(keyOf(i), Kind::Full, digestOf(static_cast<unsigned char>(i)));
        LogCapture log("DuplicateHashCache");
        EXPECT_TRUE(cache.save());
        // The saved file must fit within half of maxFileSize: 8 KiB of 16 KiB.
        EXPECT_LE(QFileInfo(qpath(file)).size(), 8 * 1024);
        EXPECT_EQ(log.startingWith("Hash cache pruned: ").size(), 1u);
    }

    LogCapture log("DuplicateHashCache");
    DuplicateHashCache reloaded(qpath(file), limits);
    EXPECT_TRUE(log.errors().empty());
    EXPECT_GT(reloaded.entryCount(), 10u);
    // Only part of the 600 entries survives: more than 10 but fewer than the roughly 60 that 16
    // KiB would hold.
    EXPECT_LT(reloaded.entryCount(), 60u);
    // The files seen last are the ones kept.
    EXPECT_EQ(reloaded.lookup(keyOf(599), Kind::Full), digestOf(static_cast<unsigned char>(599)));
    EXPECT_EQ(reloaded.lookup(keyOf(0), Kind::Full), std::nullopt);
    EXPECT_EQ(reloaded.lookup(keyOf(300), Kind::Full), std::nullopt);
}

} // namespace

// The window builds the cache on the GUI thread: building it must not read the file, which a
// scan's worker loads on first use.
TEST(DuplicateHashCache, ReadsItsFileOnlyAtFirstUse)
{
    TempTree tree;
    const std::string file = tree.path("cache.json");
    const Key key { "/x", 1, 1, 0, 1 };
    {
        DuplicateHashCache::Limits keepAll;
        keepAll.isUnchanged = [](const DuplicateHashCache::LookupKey &) { return true; };
        DuplicateHashCache writer(qpath(file), keepAll);
        writer.store(key, Kind::Full, digestOf(7));
        writer.save();
    }
    LogCapture log("DuplicateHashCache");

    // Built with default limits. An empty log means construction did not read the file.
    DuplicateHashCache cache(qpath(file));
    EXPECT_TRUE(log.texts().empty());

    std::optional<Sha256Digest> found;
    // The first lookup, made on another thread, is what loads the file.
    std::thread([&] { found = cache.lookup(key, Kind::Full); }).join();
    EXPECT_EQ(found, digestOf(7));
    ASSERT_EQ(log.texts().size(), 1u);
    EXPECT_TRUE(log.texts()[0].starts_with("Hash cache loaded: 1 entries")) << log.texts()[0];
    EXPECT_EQ(cache.entryCount(), 1u);
    // Still one log line, so entryCount does not load the file a second time.
    EXPECT_EQ(log.texts().size(), 1u);
}

TEST(DuplicateHashCache, ASaveThatMeetsAHungMountKeepsThatEntryAndNeverHoldsUpScans)
{
    TempTree tree;
    std::promise<void> mountAnswers;
    std::shared_future<void> answered = mountAnswers.get_future().share();
    // Set by the check once the save reaches the hung path, so the scan starts only while the save
    // is stuck.
    std::atomic<bool> isCheckingHungFile { false };
    DuplicateHashCache::Limits limits;
    // Blocks only for the hung path, until the promise is set, and reports gone.bin as changed so
    // that it gets pruned.
    limits.isUnchanged = [&isCheckingHungFile, answered](const Key &key) {
        if (key.path == "/hung/a.bin") {
            isCheckingHungFile = true;
            answered.wait(); // an lstat on a mount whose daemon stopped
        }
        return key.path != "/gone.bin";
    };
    // How long the save waits for one check before giving up on it.
    limits.checkLimit = std::chrono::milliseconds(500);
    const std::string file = tree.path("cache.json");
    DuplicateHashCache cache(qpath(file), limits);
    const Key hung { "/hung/a.bin", 1, 1, 0, 1 }, gone { "/gone.bin", 1, 1, 0, 2 },
        local { "/local.bin", 1, 1, 0, 3 };
    for (const Key &key : { hung, gone, local })
        cache.store(key, Kind::Full, digestOf(1));

    LogCapture log("DuplicateHashCache");
    auto save = std::async(std::launch::async, [&] { return cache.save(); });
    while (!isCheckingHungFile)
        std::this_thread::yield();
    // The next scan looks up and stores while the save waits on the mount.
    auto scan = std::async(std::launch::async, [&] {
        cache.store({ "/new.bin", 1, 1, 0, 4 }, Kind::Full, digestOf(2));
        return cache.lookup(local, Kind::Full);
    });
    // Both must finish while the mount still hangs: the scan must not wait for the save, and the
    // save must give up after checkLimit.
    EXPECT_EQ(scan.wait_for(60s), std::future_status::ready) << "the scan waited for the save";
    EXPECT_EQ(save.wait_for(60s), std::future_status::ready) << "the save waited for the mount";
    // Released only after both finished, so the blocked check thread can end.
    mountAnswers.set_value();
    EXPECT_EQ(scan.get(), digestOf(1));
    EXPECT_TRUE(save.get());

    DuplicateHashCache reloaded(qpath(file), keepingAll());
    // An entry whose check got no answer is kept, gone.bin is pruned, and the local entry
    // survives.
    EXPECT_EQ(reloaded.lookup(hung, Kind::Full), digestOf(1));
    EXPECT_EQ(reloaded.lookup(gone, Kind::Full), std::nullopt);
    EXPECT_EQ(reloaded.lookup(local, Kind::Full), digestOf(1));
    EXPECT_EQ(log.startingWith("Hash cache: no answer checking /hung/a.bin").size(), 1u);
}

// A save writes a new file in place of the old one: its inode tells whether it was written.
std::uint64_t inodeOf(const std::string &path)
{
    return identityOf(path).inode;
}

TEST(DuplicateHashCache, ARescanThatOnlyHitsWritesOnlyOnceADateIsADayOld)
{
    constexpr std::int64_t Day = 24 * 60 * 60;
    TempTree tree;
    const std::string file = tree.path("cache.json");
    std::int64_t clock = 1'000'000'000;
    DuplicateHashCache::Limits limits = keepingAll();
    limits.now = [&clock] { return clock; };
    limits.maxAgeSeconds = 10 * Day;
    const Key seen { "/seen.bin", 1, 1, 0, 1 };
    {
        DuplicateHashCache cache(qpath(file), limits);
        cache.store(seen, Kind::Full, digestOf(1));
        ASSERT_TRUE(cache.save());
    }

    struct Step
    {
        const char *what;
        std::int64_t advance; // seconds the clock moves before the rescan
        bool storesANewEntry;
        bool writes;
    };
    // Offsets add up. After the second step the clock is one Day minus 1 s past the first save,
    // and after the third it is exactly one Day, the first point at which a plain hit causes a
    // write. The last step's renewed date is only an hour old, so it writes nothing.
    const Step steps[] = {
        { "an hour later, everything as it was", 60 * 60, false, false },
        { "just under a day after the sighting", Day - 60 * 60 - 1, false, false },
        { "a day after the sighting", 1, false, true },
        { "a new file an hour later", 60 * 60, true, true },
        { "an hour later again", 60 * 60, false, false },
    };
    int newEntries = 0;
    for (const Step &step : steps) {
        SCOPED_TRACE(step.what);
        clock += step.advance;
        const std::uint64_t before = inodeOf(file);
        DuplicateHashCache cache(qpath(file), limits);
        EXPECT_EQ(cache.lookup(seen, Kind::Full), digestOf(1));
        if (step.storesANewEntry) {
            ++newEntries;
            cache.store({ "/new.bin", 1, 1, 0, static_cast<std::uint64_t>(100 + newEntries) },
                Kind::Full, digestOf(2));
        }
        ASSERT_TRUE(cache.save());
        // The inode changes only when save wrote a new file in place of the old one.
        EXPECT_EQ(inodeOf(file) != before, step.writes);
    }

    // The renewed date reached the file: ten days after the first save, the entry is still young.
    clock += 9 * Day;
    DuplicateHashCache cache(qpath(file), limits);
    // A new entry forces this save to write, so pruning runs.
    cache.store({ "/other.bin", 1, 1, 0, 3 }, Kind::Full, digestOf(2));
    ASSERT_TRUE(cache.save());
    DuplicateHashCache reloaded(qpath(file), limits);
    EXPECT_EQ(reloaded.lookup(seen, Kind::Full), digestOf(1));
}

TEST(DuplicateHashCache, EntriesAgeOnlyWhileTheClockMovesForward)
{
    constexpr std::int64_t Day = 24 * 60 * 60;
    TempTree tree;
    const std::string file = tree.path("cache.json");
    const std::int64_t today = 1'800'000'000;
    std::int64_t clock = today;
    DuplicateHashCache::Limits limits = keepingAll();
    limits.now = [&clock] { return clock; };
    limits.maxAgeSeconds = 90 * Day;
    const Key entry { "/kept.bin", 1, 1, 0, 1 };
    // A scan that finds a new file; `hits` when it also finds the entry (a sighting).
    const auto saveWithANewEntry = [&](std::uint64_t inode, bool hits) {
        DuplicateHashCache cache(qpath(file), limits);
        if (hits)
            EXPECT_EQ(cache.lookup(entry, Kind::Full), digestOf(1));
        // A new file each time forces the save to write, so aging is applied on every call.
        cache.store({ "/new.bin", 1, 1, 0, inode }, Kind::Full, digestOf(2));
        EXPECT_TRUE(cache.save());
    };
    {
        DuplicateHashCache cache(qpath(file), limits);
        cache.store(entry, Kind::Full, digestOf(1));
        ASSERT_TRUE(cache.save());
    }

    clock = today - 365 * Day; // the clock is set back a year (a dead clock battery)
    saveWithANewEntry(2, true);
    clock = today - 300 * Day; // and runs on there for two months
    saveWithANewEntry(3, true);
    clock = today + 80 * Day; // then is put right: 80 days have really passed
    saveWithANewEntry(4, false);
    DuplicateHashCache reloaded(qpath(file), limits);
    // The last real sighting was at today, 80 days ago, within the 90-day limit. Sightings stamped
    // a year back must not make the entry look 380 days old.
    EXPECT_EQ(reloaded.lookup(entry, Kind::Full), digestOf(1));

    // Not seen since today and now 91 days on, past the 90-day limit.
    clock = today + 91 * Day; // and past the age limit it goes
    saveWithANewEntry(5, false);
    DuplicateHashCache aged(qpath(file), limits);
    EXPECT_EQ(aged.lookup(entry, Kind::Full), std::nullopt);
}
