#include "platform/SettingsStore.h"
#include "support/LogCapture.h"
#include "support/TempTree.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <fstream>
#include <limits>
#include <sstream>

namespace {

QString qpath(const TempTree &tree, const char *relative)
{
    return QString::fromStdString(tree.path(relative));
}

std::string readFile(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

struct RoundTripCase
{
    const char *name;
    SettingsValue value;
};

class SettingsStoreRoundTrip : public ::testing::TestWithParam<RoundTripCase>
{
};

} // namespace

TEST_P(SettingsStoreRoundTrip, ReadsBackExactlyAfterRestart)
{
    TempTree tree;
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

    EXPECT_FALSE(store.string(QStringLiteral("bytes")));
    EXPECT_FALSE(store.data(QStringLiteral("digits")));
    EXPECT_FALSE(store.boolean(QStringLiteral("number")));
    EXPECT_FALSE(store.integer(QStringLiteral("flag")));

    // Writing another type replaces the value.
    store.setInteger(QStringLiteral("digits"), 250);
    EXPECT_EQ(store.integer(QStringLiteral("digits")), 250);
    EXPECT_FALSE(store.string(QStringLiteral("digits")));
}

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
    store.setInteger(QStringLiteral("x"), 7);
    EXPECT_EQ(changed, 1);
    EXPECT_TRUE(QFile::exists(file));

    store.remove(QStringLiteral("x"));
    store.remove(QStringLiteral("x"));
    EXPECT_EQ(changed, 2);
    EXPECT_FALSE(SettingsStore(file).contains(QStringLiteral("x")));
}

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
    const char *content; // nullptr: a folder stands where the file should be (it cannot be read)
};

class SettingsStoreDamagedFile : public ::testing::TestWithParam<DamagedCase>
{
};

} // namespace

TEST_P(SettingsStoreDamagedFile, StartsEmptyAndMovesTheFileAside)
{
    TempTree tree;
    const std::string path = tree.path("settings.json");
    if (GetParam().content)
        tree.file("settings.json", GetParam().content);
    else
        tree.file("settings.json/inside", "kept");

    LogCapture log;
    SettingsStore store(QString::fromStdString(path));
    EXPECT_FALSE(store.contains(QStringLiteral("good")));
    EXPECT_EQ(log.errors("Platform").size(), 1u);

    // The damaged original is kept, byte for byte, beside the new file.
    if (GetParam().content)
        EXPECT_EQ(readFile(path + ".damaged"), GetParam().content);
    else
        EXPECT_EQ(readFile(path + ".damaged/inside"), "kept");

    store.setBoolean(QStringLiteral("after"), true);
    EXPECT_EQ(SettingsStore(QString::fromStdString(path)).boolean(QStringLiteral("after")), true);
    if (GetParam().content) {
        EXPECT_EQ(readFile(path + ".damaged"), GetParam().content);
    }
}

INSTANTIATE_TEST_SUITE_P(Contents, SettingsStoreDamagedFile,
    ::testing::Values(DamagedCase { "Truncated", R"({"good": {"type": "boolean", "val)" },
        DamagedCase { "NotJson", "\x01\x02 binary garbage" },
        DamagedCase { "Array", R"([{"type": "boolean", "value": true}])" },
        DamagedCase { "Empty", "" }, DamagedCase { "FolderInTheWay", nullptr }),
    [](const auto &info) { return std::string(info.param.name); });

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
    EXPECT_EQ(log.errors("Platform").size(), 1u);
}
