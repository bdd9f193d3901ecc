/*
 * Tests SettingsStore, a file-backed key/value store. Most tests write through one SettingsStore
 * object and then open a second one on the same path, so what they check is what reached the disk.
 * TempTree gives each test a scratch folder, and LogCapture collects log lines so tests can count
 * errors in the "Platform" category. Parameterised suites cover value types, damaged file
 * contents, special file kinds sitting at the settings path, and full disks. The full-disk suite
 * skips when TinyFileSystem cannot mount.
 */
#include "platform/SettingsStore.h"
#include "support/LogCapture.h"
#include "support/MountNamespace.h"
#include "support/TempTree.h"
#include "support/TinyFileSystem.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <fstream>
#include <limits>
#include <sstream>

namespace {

// Turns a path inside the scratch tree into the QString that SettingsStore's constructor takes;
// TempTree::path resolves the relative part.
QString qpath(const TempTree &tree, const char *relative)
{
    return QString::fromStdString(tree.path(relative));
}

// Reads the whole file as raw bytes, so comparisons are byte-exact. If the file cannot be opened,
// the stream inserts nothing and the result is an empty string.
std::string readFile(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// One value-type case: name becomes the test-name suffix through the lambda at the instantiation,
// and value is written and then read back.
struct RoundTripCase
{
    const char *name;
    SettingsValue value;
};

class SettingsStoreRoundTrip : public ::testing::TestWithParam<RoundTripCase>
{
};

} // namespace

// The inner scope destroys the writing store before reopening, so the read must come from the file
// and not from memory. Comparing index() separately shows a change of type on its own, even where
// == alone would be harder to diagnose.
TEST_P(SettingsStoreRoundTrip, ReadsBackExactlyAfterRestart)
{
    TempTree tree;
    // The path runs through folders the test never creates, so the first save has to create them.
    const QString file = qpath(tree, "config/Pebblemark/settings.json");
    {
        SettingsStore store(file);
        store.set(QStringLiteral("key"), GetParam().value);
    }
    SettingsStore reopened(file);
    const auto value = reopened.value(QStringLiteral("key"));
    ASSERT_TRUE(value.has_value());
    EXPECT_EQ(value->index(), GetParam().value.index());
    EXPECT_TRUE(*value == GetParam().value);
}

// The int64 extremes and 2^53 + 1 need exact integers; the damaged-entries test shows integers
// stored as strings. EmptyString and EmptyData check that an empty value survives as its own type
// and does not read back as missing.
INSTANTIATE_TEST_SUITE_P(Types, SettingsStoreRoundTrip,
    ::testing::Values(
        RoundTripCase { "IntegerMax", SettingsValue(std::numeric_limits<std::int64_t>::max()) },
        RoundTripCase { "IntegerMin", SettingsValue(std::numeric_limits<std::int64_t>::min()) },
        // 2^53 + 1 is the first integer a JSON double cannot hold.
        RoundTripCase { "IntegerBeyondDouble", SettingsValue(std::int64_t(9007199254740993)) },
        RoundTripCase { "IntegerZero", SettingsValue(std::int64_t(0)) },
        RoundTripCase { "Real", SettingsValue(2.5) },
        RoundTripCase { "String", SettingsValue(QStringLiteral("caf\u00e9 / \"quoted\"")) },
        RoundTripCase { "EmptyString", SettingsValue(QString()) },
        RoundTripCase { "True", SettingsValue(true) },
        RoundTripCase { "False", SettingsValue(false) },
        RoundTripCase { "BinaryData", SettingsValue(QByteArray("\x00\xff/+=\n", 6)) },
        RoundTripCase { "EmptyData", SettingsValue(QByteArray()) }),
    [](const auto &info) { return std::string(info.param.name); });

// Every key except number holds another type. get<std::int64_t> must therefore fall back to the
// default 100 for each of them, including the whole-number real 250.0 and the digit string "250".
// No conversion happens between types.
TEST(SettingsStore, KeepsTypesApart)
{
    TempTree tree;
    const QString file = qpath(tree, "settings.json");
    {
        SettingsStore store(file);
        store.setString(QStringLiteral("digits"), QStringLiteral("250"));
        store.setReal(QStringLiteral("fraction"), 250.5);
        store.setReal(QStringLiteral("wholeReal"), 250.0);
        store.setBoolean(QStringLiteral("flag"), true);
        store.setData(QStringLiteral("bytes"), QByteArray("250"));
        store.setInteger(QStringLiteral("number"), 1);
    }
    SettingsStore store(file);
    // Read as an integer with a default, as a stored setting of the view model does.
    for (const char *key : { "digits", "fraction", "wholeReal", "flag", "bytes", "missing" })
        EXPECT_EQ(store.get<std::int64_t>(QString::fromLatin1(key), 100), 100) << key;
    EXPECT_EQ(store.get<std::int64_t>(QStringLiteral("number"), 100), 1);

    // The typed getters give an empty result on a type mismatch rather than a converted value.
    EXPECT_FALSE(store.string(QStringLiteral("bytes")));
    EXPECT_FALSE(store.data(QStringLiteral("digits")));
    EXPECT_FALSE(store.boolean(QStringLiteral("number")));
    EXPECT_FALSE(store.integer(QStringLiteral("flag")));

    // Writing another type replaces the value.
    store.setInteger(QStringLiteral("digits"), 250);
    // The string written earlier is gone, so a key holds one type at a time.
    EXPECT_EQ(store.integer(QStringLiteral("digits")), 250);
    EXPECT_FALSE(store.string(QStringLiteral("digits")));
}

// A store on a missing file starts empty, creates nothing and logs nothing. The file appears only
// at the first real change.
TEST(SettingsStore, MissingFileReadsEmptyAndIsWrittenAtFirstChange)
{
    TempTree tree;
    const QString file = qpath(tree, "a/b/settings.json");
    LogCapture log;
    SettingsStore store(file);
    EXPECT_FALSE(store.contains(QStringLiteral("x")));
    EXPECT_FALSE(QFile::exists(file));
    EXPECT_TRUE(log.lines().empty());

    int changed = 0;
    QObject::connect(&store, &SettingsStore::valueChanged, [&changed] { ++changed; });
    store.setInteger(QStringLiteral("x"), 7);
    // Setting the same value again emits no valueChanged, so changed stays 1. Removing an absent
    // key also emits nothing, so the two removes bring it only to 2.
    store.setInteger(QStringLiteral("x"), 7);
    EXPECT_EQ(changed, 1);
    EXPECT_TRUE(QFile::exists(file));

    store.remove(QStringLiteral("x"));
    store.remove(QStringLiteral("x"));
    EXPECT_EQ(changed, 2);
    // A fresh store on the same file shows the removal was saved to disk, not just dropped in
    // memory.
    EXPECT_FALSE(SettingsStore(file).contains(QStringLiteral("x")));
}

// JSON has no infinity, so the store rejects the value: the key stays absent and exactly one
// Platform error is logged.
TEST(SettingsStore, RefusesNonFiniteReal)
{
    TempTree tree;
    LogCapture log;
    SettingsStore store(qpath(tree, "settings.json"));
    store.setReal(QStringLiteral("r"), std::numeric_limits<double>::infinity());
    EXPECT_FALSE(store.contains(QStringLiteral("r")));
    EXPECT_EQ(log.errors("Platform").size(), 1u);
}

namespace {

struct DamagedCase
{
    const char *name;
    const char *content;
};

class SettingsStoreDamagedFile : public ::testing::TestWithParam<DamagedCase>
{
};

} // namespace

// A file that does not hold a JSON object is renamed to settings.json.damaged, and the store
// starts empty with one logged error. After a save, the new file reads back and the .damaged copy
// is still unchanged, so saving does not touch the moved-aside file.
TEST_P(SettingsStoreDamagedFile, StartsEmptyAndMovesTheFileAside)
{
    TempTree tree;
    const std::string path = tree.path("settings.json");
    tree.file("settings.json", GetParam().content);

    LogCapture log;
    SettingsStore store(QString::fromStdString(path));
    EXPECT_FALSE(store.contains(QStringLiteral("good")));
    EXPECT_EQ(log.errors("Platform").size(), 1u);

    // The damaged original is kept, byte for byte, beside the new file.
    EXPECT_EQ(readFile(path + ".damaged"), GetParam().content);

    store.setBoolean(QStringLiteral("after"), true);
    EXPECT_EQ(SettingsStore(QString::fromStdString(path)).boolean(QStringLiteral("after")), true);
    EXPECT_EQ(readFile(path + ".damaged"), GetParam().content);
}

// Array is valid JSON but not an object at the top level. Empty makes a zero-byte file count as
// damaged, unlike a missing file, which reads as empty without an error.
INSTANTIATE_TEST_SUITE_P(Contents, SettingsStoreDamagedFile,
    ::testing::Values(DamagedCase { "Truncated", R"({"good": {"type": "boolean", "val)" },
        DamagedCase { "NotJson", "\x01\x02 binary garbage" },
        DamagedCase { "Array", R"([{"type": "boolean", "value": true}])" },
        DamagedCase { "Empty", "" }),
    [](const auto &info) { return std::string(info.param.name); });

// The good entry must survive while badInteger is dropped, and the whole file produces a single
// error line. Because settings.json.damaged already exists, the original goes to .damaged-2 and
// the older file keeps its content.
TEST(SettingsStore, DamagedEntriesCostOnlyThemselves)
{
    TempTree tree;
    const std::string path = tree.path("settings.json");
    const std::string original = R"({
        "good": {"type": "integer", "value": "42"},
        "badInteger": {"type": "integer", "value": "4x2"},
        "badData": {"type": "data", "value": "***"},
        "unknown": {"type": "colour", "value": "red"},
        "flat": 42
    })";
    tree.file("settings.json", original);
    tree.file("settings.json.damaged", "an older casualty");

    LogCapture log;
    {
        SettingsStore store(QString::fromStdString(path));
        EXPECT_EQ(store.integer(QStringLiteral("good")), 42);
        EXPECT_FALSE(store.contains(QStringLiteral("badInteger")));
        EXPECT_EQ(log.errors("Platform").size(), 1u);
    }
    EXPECT_EQ(readFile(path + ".damaged"), "an older casualty");
    EXPECT_EQ(readFile(path + ".damaged-2"), original);
    // The salvaged entries were saved at once: a restart without any change still has them.
    SettingsStore reopened(QString::fromStdString(path));
    EXPECT_EQ(reopened.integer(QStringLiteral("good")), 42);
    // Still one error in total: the salvaged file saved at startup no longer holds the bad
    // entries.
    EXPECT_EQ(log.errors("Platform").size(), 1u);
}

namespace {

// Returns the file-type bits of path, or 0 if nothing is there. lstat reports a symbolic link as a
// link instead of following it.
mode_t typeOf(const std::string &path)
{
    struct stat info
    {
    };
    return ::lstat(path.c_str(), &info) == 0 ? info.st_mode & S_IFMT : 0;
}

struct SpecialCase
{
    const char *name;
    // Creates the special node at the settings path; the link and folder cases use TempTree
    // helpers with the relative name instead of path.
    void (*make)(TempTree &tree, const std::string &path);
    const char *logged; // what the one error line calls it
    bool isReplacedBySave; // a folder cannot be replaced: the save fails
};

class SettingsStoreSpecialFile : public ::testing::TestWithParam<SpecialCase>
{
};

} // namespace

// None of these may be read: a FIFO blocks the reader, /dev/zero never ends, and reading through
// a link would make the link's target our settings file.
TEST_P(SettingsStoreSpecialFile, IsNeverReadAndOnlyTheLinkOrNodeItselfIsReplaced)
{
    TempTree tree;
    tree.file("elsewhere.txt", "not ours");
    const std::string path = tree.path("settings.json");
    GetParam().make(tree, path);
    // Recorded before the store starts, so the test can show that startup neither renamed nor
    // replaced the node.
    const mode_t before = typeOf(path);

    LogCapture log;
    SettingsStore store(QString::fromStdString(path));

    EXPECT_FALSE(store.contains(QStringLiteral("x")));
    ASSERT_EQ(log.errors("Platform").size(), 1u);
    EXPECT_NE(log.errors("Platform")[0].find(GetParam().logged), std::string::npos)
        << log.errors("Platform")[0];
    EXPECT_EQ(typeOf(path), before); // nothing moved or destroyed by starting up
    // Unlike a damaged regular file, a special node is not moved aside.
    EXPECT_FALSE(QFile::exists(QString::fromStdString(path + ".damaged")));

    // setInteger returns whether the save succeeded. It is true for the FIFO and the links, which
    // the save replaces with a regular file, and false for the folder.
    EXPECT_EQ(store.setInteger(QStringLiteral("x"), 5), GetParam().isReplacedBySave);
    if (GetParam().isReplacedBySave) {
        EXPECT_EQ(typeOf(path), mode_t(S_IFREG));
        EXPECT_EQ(SettingsStore(QString::fromStdString(path)).integer(QStringLiteral("x")), 5);
    } else {
        EXPECT_EQ(typeOf(path), before);
    }
    // The link's target keeps its content, so the save replaced the link instead of writing
    // through it.
    EXPECT_EQ(readFile(tree.path("elsewhere.txt")), "not ours");
}

INSTANTIATE_TEST_SUITE_P(Kinds, SettingsStoreSpecialFile,
    ::testing::Values(
        SpecialCase { "Fifo",
            [](TempTree &, const std::string &p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); },
            "a FIFO", true },
        SpecialCase { "LinkToDevZero",
            [](TempTree &t, const std::string &) { t.symlink("/dev/zero", "settings.json"); },
            "a symbolic link", true },
        SpecialCase { "LinkToAnotherFile",
            [](TempTree &t, const std::string &) { t.symlink("elsewhere.txt", "settings.json"); },
            "a symbolic link", true },
        SpecialCase { "Folder",
            [](TempTree &t, const std::string &) { t.file("settings.json/inside", "kept"); },
            "a folder", false }),
    [](const auto &info) { return std::string(info.param.name); });

TEST(SettingsStore, OversizedFileIsMovedAsideUnread)
{
    TempTree tree;
    const std::string path = tree.path("settings.json");
    // A 300 MiB sparse file uses little real disk space. It must be rejected on size alone, moved
    // aside at its full size, and a fresh file saved afterwards.
    tree.sparseFile("settings.json", 300 * 1024 * 1024);

    LogCapture log;
    SettingsStore store(QString::fromStdString(path));

    EXPECT_FALSE(store.contains(QStringLiteral("x")));
    EXPECT_EQ(log.errors("Platform").size(), 1u);
    EXPECT_EQ(QFileInfo(QString::fromStdString(path + ".damaged")).size(), 300 * 1024 * 1024);
    EXPECT_TRUE(store.setBoolean(QStringLiteral("x"), true));
}

namespace {

// diskBytes sizes the tmpfs, leaveFree is what filling it leaves free, and bigValueBytes is the
// data value that must not fit.
struct FullDiskCase
{
    const char *name;
    std::uint64_t diskBytes;
    std::uint64_t leaveFree;
    int bigValueBytes;
};

class SettingsStoreFullDisk : public ::testing::TestWithParam<FullDiskCase>
{
};

} // namespace

// The first save succeeds while there is room. After the disk is filled, the next save fails with
// one logged error quoting the system's no-space message. The old file stays byte-identical, and
// only settings.json and filler remain, with no temporary file left behind.
TEST_P(SettingsStoreFullDisk, FailedSaveKeepsTheOldFileWholeAndSaysSo)
{
    RUN_WHERE_MOUNTING_IS_ALLOWED();
    TempTree tree;
    TinyFileSystem disk(tree.path("disk"), GetParam().diskBytes);
    if (!disk.isMounted())
        GTEST_SKIP() << "needs a tiny tmpfs to fill up (run as root): " << disk.error();
    const std::string path = disk.folder() + "/settings.json";
    SettingsStore store(QString::fromStdString(path));
    ASSERT_TRUE(store.setString(QStringLiteral("kept"), QStringLiteral("old value")));
    const std::string before = readFile(path);
    disk.fill(GetParam().leaveFree);

    LogCapture log;
    EXPECT_FALSE(store.setData(QStringLiteral("big"), QByteArray(GetParam().bigValueBytes, 'b')));

    ASSERT_EQ(log.errors("Platform").size(), 1u);
    EXPECT_NE(log.errors("Platform")[0].find("No space left on device"), std::string::npos)
        << log.errors("Platform")[0];
    EXPECT_EQ(readFile(path), before);
    EXPECT_EQ(QDir(QString::fromStdString(disk.folder())).entryList(QDir::Files).size(), 2)
        << "a temporary file was left behind";
    {
        // A separate capture must see no error at all, which shows that the old file still parses.
        LogCapture quiet;
        SettingsStore restarted(QString::fromStdString(path));
        EXPECT_EQ(restarted.string(QStringLiteral("kept")), QStringLiteral("old value"));
        EXPECT_TRUE(quiet.errors().empty());
    }

    // Once there is room, the next change saves what the failed one could not.
    ::unlink((disk.folder() + "/filler").c_str());
    // The big value rejected earlier stayed in memory, so an unrelated change now writes it along
    // with later.
    EXPECT_TRUE(store.setBoolean(QStringLiteral("later"), true));
    SettingsStore restarted(QString::fromStdString(path));
    EXPECT_EQ(restarted.data(QStringLiteral("big"))->size(), GetParam().bigValueBytes);
}

// NoRoomAtAll leaves nothing free. The second case leaves 8192 bytes for a 100000-byte value, so a
// write can begin and must still fail without harming the old file.
INSTANTIATE_TEST_SUITE_P(Disks, SettingsStoreFullDisk,
    ::testing::Values(FullDiskCase { "NoRoomAtAll", 64 * 1024, 0, 100 },
        FullDiskCase { "EightKilobytesForAHundred", 512 * 1024, 8192, 100 * 1000 }),
    [](const auto &info) { return std::string(info.param.name); });
