#include "analysis/DuplicateHashCache.h"
#include "DuplicateTestSupport.h"
#include "support/TempTree.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <thread>

#include <fstream>
#include <limits>
#include <ostream>
#include <sstream>

namespace {

using Kind = DuplicateHashCache::HashKind;
using Key = DuplicateHashCache::LookupKey;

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

TEST(DuplicateHashCache, RoundTripKeepsEveryBitOfSizesInodesTimesAndPaths)
{
    TempTree tree;
    const std::string file = tree.path("data/duplicate-hash-cache.json");
    const std::string oddPath = "/a/\"q\" \\b\tc/\xc3\xa9\xe6\x97\xa5/\x01";
    const Key extreme { oddPath, std::numeric_limits<std::int64_t>::max(), 1'700'000'000,
        123'456'789, std::numeric_limits<std::uint64_t>::max() };
    const Key beforeEpoch { "/b", 0, -2, 500'000'000, (std::uint64_t { 1 } << 63) + 1 };
    const Key plain { "/c", 1'048'576, 0, 0, 1 };
    {
        DuplicateHashCache cache(qpath(file));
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
    ASSERT_EQ(document.array().size(), 3);
    for (const QJsonValue &value : document.array()) {
        const QJsonObject object = value.toObject();
        EXPECT_TRUE(object["path"].isString() && object["size"].isDouble()
            && object["mtime"].isDouble() && object["inode"].isDouble());
    }
    EXPECT_NE(readFile(file).find("\"mtime\":-1.5,"), std::string::npos);
    EXPECT_NE(readFile(file).find("\"inode\":18446744073709551615"), std::string::npos);

    DuplicateHashCache reloaded(qpath(file));
    EXPECT_EQ(reloaded.entryCount(), 3u);
    EXPECT_EQ(reloaded.lookup(extreme, Kind::Partial), digestOf(1));
    EXPECT_EQ(reloaded.lookup(extreme, Kind::Full), digestOf(2));
    EXPECT_EQ(reloaded.lookup(beforeEpoch, Kind::Full), digestOf(3));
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
    DuplicateHashCache cache(qpath(tree.path("cache.json")));
    const Key stored { "/x/a.bin", 5'000'000, 1'700'000'000, 250, 42 };
    cache.store(stored, Kind::Full, digestOf(9));
    Key changed = stored;
    GetParam().change(changed);

    EXPECT_EQ(cache.lookup(stored, Kind::Full), digestOf(9));
    EXPECT_EQ(cache.lookup(changed, Kind::Full), std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(Changes, HashCacheKey,
    ::testing::Values(KeyChange { "Path", [](Key &k) { k.path = "/x/b.bin"; } },
        KeyChange { "Size", [](Key &k) { k.size += 1; } },
        KeyChange { "Seconds", [](Key &k) { k.mtimeSeconds += 1; } },
        KeyChange { "Nanoseconds", [](Key &k) { k.mtimeNanoseconds += 1; } },
        KeyChange { "Inode", [](Key &k) { k.inode += 1; } }),
    [](const auto &info) { return std::string(info.param.name); });

TEST(DuplicateHashCache, StoringOneHashKeepsTheOther)
{
    TempTree tree;
    DuplicateHashCache cache(qpath(tree.path("cache.json")));
    const Key key { "/x", 2'000'000, 10, 0, 3 };

    cache.store(key, Kind::Full, digestOf(1));
    EXPECT_EQ(cache.lookup(key, Kind::Partial), std::nullopt);
    cache.store(key, Kind::Partial, digestOf(2));

    EXPECT_EQ(cache.lookup(key, Kind::Full), digestOf(1));
    EXPECT_EQ(cache.lookup(key, Kind::Partial), digestOf(2));
    EXPECT_EQ(cache.entryCount(), 1u);
}

TEST(DuplicateHashCache, SavesOnlyWhatChangedSinceTheLastSave)
{
    TempTree tree;
    const std::string file = tree.path("cache.json");
    LogCapture log("DuplicateHashCache");
    DuplicateHashCache cache(qpath(file));

    cache.save();
    EXPECT_FALSE(exists(file));
    cache.store({ "/x", 1, 1, 0, 1 }, Kind::Full, digestOf(1));
    cache.save();
    ASSERT_TRUE(exists(file));
    tree.remove("cache.json");
    cache.save();
    EXPECT_FALSE(exists(file));
    cache.store({ "/y", 1, 1, 0, 2 }, Kind::Full, digestOf(1));
    cache.save();

    EXPECT_EQ(DuplicateHashCache(qpath(file)).entryCount(), 2u);
    EXPECT_EQ(log.startingWith("Hash cache saved: "),
        (std::vector<std::string> { "Hash cache saved: 1 entries to cache.json",
            "Hash cache saved: 2 entries to cache.json" }));
}

TEST(DuplicateHashCache, FailedSaveIsLoggedAndKeepsTheHashesInMemory)
{
    TempTree tree;
    tree.file("blocker");
    LogCapture log("DuplicateHashCache");
    DuplicateHashCache cache(qpath(tree.path("blocker/cache.json")));
    const Key key { "/x", 1, 1, 0, 1 };
    cache.store(key, Kind::Full, digestOf(1));

    cache.save();

    ASSERT_EQ(log.errors().size(), 1u);
    EXPECT_TRUE(log.errors()[0].starts_with("Failed to save hash cache: "));
    EXPECT_EQ(cache.lookup(key, Kind::Full), digestOf(1));

    // Once the folder can be made, the next save writes what the failed one could not.
    tree.remove("blocker");
    tree.dir("blocker");
    cache.save();
    DuplicateHashCache reloaded(qpath(tree.path("blocker/cache.json")));
    EXPECT_EQ(reloaded.lookup(key, Kind::Full), digestOf(1));
}

TEST(DuplicateHashCache, PathThatIsNotUtf8StaysInMemoryButIsNotWritten)
{
    TempTree tree;
    const std::string file = tree.path("cache.json");
    DuplicateHashCache cache(qpath(file));
    const Key latin1 { "/data/caf\xe9.bin", 1, 1, 0, 1 };
    cache.store(latin1, Kind::Full, digestOf(1));
    cache.store({ "/data/ok.bin", 1, 1, 0, 2 }, Kind::Full, digestOf(2));

    cache.save();

    EXPECT_EQ(cache.lookup(latin1, Kind::Full), digestOf(1));
    EXPECT_TRUE(QJsonDocument::fromJson(QByteArray::fromStdString(readFile(file))).isArray());
    EXPECT_EQ(DuplicateHashCache(qpath(file)).entryCount(), 1u);
}

const std::string HexA(64, 'a');

struct GoodFile
{
    const char *name;
    std::string text;
    Key key;
    std::optional<Sha256Digest> partial;
    std::optional<Sha256Digest> full;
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

    DuplicateHashCache cache(qpath(tree.path("cache.json")));

    EXPECT_EQ(cache.lookup(good.key, Kind::Partial), good.partial);
    EXPECT_EQ(cache.lookup(good.key, Kind::Full), good.full);
    EXPECT_TRUE(log.errors().empty());
    EXPECT_EQ(log.texts(),
        std::vector<std::string> { "Hash cache loaded: " + std::to_string(good.entriesLogged)
            + " entries from cache.json" });
}

Sha256Digest allA()
{
    return *digestFromHex(HexA);
}

INSTANTIATE_TEST_SUITE_P(Forms, HashCacheReads,
    ::testing::Values(
        GoodFile { "NullHashes",
            R"([{"path":"/a","size":5,"mtime":7,"inode":9,"partialHash":null,"fullHash":")" + HexA
                + R"("}])",
            { "/a", 5, 7, 0, 9 }, std::nullopt, allA(), 1 },
        GoodFile { "UnknownMembersIgnored",
            R"([{"extra":{"deep":[1,2.5e3,true,false,null,{"x":"y"}]},"path":"/a","size":5,)"
            R"("mtime":7.25,"inode":9,"partialHash":")"
                + HexA + R"(","more":"\u00e9"}])",
            { "/a", 5, 7, 250'000'000, 9 }, allA(), std::nullopt, 1 },
        GoodFile { "EscapedPathAndSpacing",
            " [ { \"inode\" : 9 , \"mtime\" : 1.0e1 , \"size\" : 5 , \"path\" : "
            "\"\\/caf\\u00e9\\ud83d\\ude00\" , \"fullHash\" : \""
                + HexA + "\" } ] \n",
            { "/caf\xc3\xa9\xf0\x9f\x98\x80", 5, 10, 0, 9 }, std::nullopt, allA(), 1 },
        GoodFile { "LaterDuplicateWins",
            R"([{"path":"/a","size":5,"mtime":7,"inode":9,"fullHash":")" + std::string(64, 'b')
                + R"("},{"path":"/a","size":5,"mtime":7,"inode":9,"fullHash":")" + HexA + R"("}])",
            { "/a", 5, 7, 0, 9 }, std::nullopt, allA(), 2 },
        GoodFile { "NegativeFractionalTime",
            R"([{"path":"/a","size":5,"mtime":-0.000000001,"inode":9,"fullHash":")" + HexA
                + R"("}])",
            { "/a", 5, -1, 999'999'999, 9 }, std::nullopt, allA(), 1 }),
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

TEST_P(HashCacheRejects, StartsEmptyLogsOneErrorAndKeepsTheFileUntilAGoodSave)
{
    TempTree tree;
    GetParam().write(tree, "cache.json");
    const std::string file = tree.path("cache.json");
    const FileIdentity before = identityOf(file);
    LogCapture log("DuplicateHashCache");

    DuplicateHashCache cache(qpath(file));

    EXPECT_EQ(cache.entryCount(), 0u);
    ASSERT_EQ(log.errors().size(), 1u);
    EXPECT_TRUE(log.errors()[0].starts_with("Failed to load hash cache: ")) << log.errors()[0];
    cache.save();
    EXPECT_EQ(identityOf(file), before);

    const Key key { "/x", 1, 1, 0, 1 };
    cache.store(key, Kind::Full, digestOf(5));
    cache.save();
    EXPECT_EQ(DuplicateHashCache(qpath(file)).lookup(key, Kind::Full), digestOf(5));
}

// One valid entry with `member` replaced by the given member text.
std::string entryWith(const std::string &replaced, const std::string &replacement)
{
    std::string entry
        = R"([{"path":"/a","size":5,"mtime":7,"inode":9,"fullHash":")" + HexA + "\"}]";
    entry.replace(entry.find(replaced), replaced.size(), replacement);
    return entry;
}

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
            [](TempTree &t, const std::string &r) { t.sparseFile(r, 300 * MiB); } }),
    [](const auto &info) { return std::string(info.param.name); });

TEST(DuplicateHashCache, MissingFileStartsEmptyWithoutAnError)
{
    TempTree tree;
    LogCapture log("DuplicateHashCache");

    DuplicateHashCache cache(qpath(tree.path("new/folder/cache.json")));

    EXPECT_EQ(cache.entryCount(), 0u);
    EXPECT_TRUE(log.texts().empty());
    EXPECT_TRUE(exists(tree.path("new/folder")));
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
        DuplicateHashCache writer(qpath(file));
        writer.store(key, Kind::Full, digestOf(7));
        writer.save();
    }
    LogCapture log("DuplicateHashCache");

    DuplicateHashCache cache(qpath(file));
    EXPECT_TRUE(log.texts().empty());

    std::optional<Sha256Digest> found;
    std::thread([&] { found = cache.lookup(key, Kind::Full); }).join();
    EXPECT_EQ(found, digestOf(7));
    ASSERT_EQ(log.texts().size(), 1u);
    EXPECT_TRUE(log.texts()[0].starts_with("Hash cache loaded: 1 entries")) << log.texts()[0];
    EXPECT_EQ(cache.entryCount(), 1u);
    EXPECT_EQ(log.texts().size(), 1u);
}
