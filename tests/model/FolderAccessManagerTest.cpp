/*
 * Tests FolderAccessManager by faking program restarts: each Launch builds a new settings store on
 * the same JSON file inside a temporary tree, so a record written by one launch is read by the
 * next. Tests usually let one Launch grant or exclude folders through the ScriptedPicker and then
 * go out of scope, and only then create the next one and call a restore method. FailingBookmark
 * controls failures: paths in failAccess refuse to start access, paths in failCreate refuse a
 * bookmark, and accessCount reports how often access was started. The saved grants are a JSON
 * array under GrantedFoldersKey, and exclusions are kept under ExcludedPathsKey.
 */
#include "model/FolderAccessManager.h"
#include "model/AccessFakes.h"
#include "model/ScanPaths.h"
#include "platform/SettingsStore.h"
#include "support/LogCapture.h"
#include "support/TempTree.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>

namespace {

// One launch of the program: a settings store on the shared file and a fresh manager.
struct Launch
{
    explicit Launch(const TempTree &tree)
        : settings(QString::fromStdString(tree.path("config/settings.json")))
        , manager(&settings, &bookmarks, &picker)
    {
    }
    SettingsStore settings;
    FailingBookmark bookmarks;
    ScriptedPicker picker;
    // Declared after settings, bookmarks and picker, so those three are built before the manager
    // receives their addresses and are destroyed after it.
    FolderAccessManager manager;
};

// A missing key gives an empty byte array, which does not parse, and array() on a document that is
// not an array returns an empty array, so callers get an empty list instead of a failure.
QJsonArray saved(const SettingsStore &settings, const QString &key)
{
    return QJsonDocument::fromJson(settings.data(key).value_or(QByteArray())).array();
}

// Leaves a folder at the same path that is not the folder recorded earlier; the restore cases use
// this. The ASSERT_EQ aborts only this helper, not the calling test.
void replaceFolder(TempTree &tree, const std::string &name)
{
    tree.dir(name + ".new");
    tree.remove(name);
    ASSERT_EQ(std::rename(tree.path(name + ".new").c_str(), tree.path(name).c_str()), 0);
}

// change runs between the second launch's construction and its restore; the three flags are the
// outcome the restored record and the rewritten JSON must both show.
struct RestoreCase
{
    const char *name;
    std::function<void(TempTree &, FailingBookmark &)> change;
    bool isStale;
    bool isReachable;
    bool bookmarkRenewed;
};

class GrantRestore : public ::testing::TestWithParam<RestoreCase>
{
};

} // namespace

TEST_P(GrantRestore, SurvivesRestartWithFlags)
{
    TempTree tree;
    tree.dir("projects");
    const std::string folder = tree.path("projects");
    GrantedFolder granted;
    {
        Launch first(tree);
        first.picker.answer({ folder });
        first.manager.grantFolders();
        ASSERT_EQ(first.manager.grantedFolders().size(), 1u);
        // Copied while the first launch still exists, for comparison after it is destroyed.
        granted = first.manager.grantedFolders().front();
    }

    Launch second(tree);
    GetParam().change(tree, second.bookmarks);
    second.manager.restoreGrantedFolders();
    ASSERT_EQ(second.manager.grantedFolders().size(), 1u);
    const GrantedFolder &restored = second.manager.grantedFolders().front();
    EXPECT_EQ(restored.id, granted.id);
    EXPECT_EQ(restored.displayName, "projects");
    EXPECT_EQ(restored.path, folder);
    EXPECT_EQ(restored.isStale, GetParam().isStale);
    EXPECT_EQ(restored.isReachable, GetParam().isReachable);
    // Renewal is detected by comparing the stored bookmark bytes.
    EXPECT_EQ(restored.bookmarkData != granted.bookmarkData, GetParam().bookmarkRenewed);
    // Restoring must not start access to the folder; only startAccessingGrantedFolders does that.
    EXPECT_EQ(second.bookmarks.accessCount(folder), 0);

    // What the restore found was written back: the next launch reads the same record.
    Launch third(tree);
    // A third launch reads what the second launch's restore wrote back, not the first launch's
    // grant.
    const auto reread = GrantedFolder::fromJson(
        saved(third.settings, FolderAccessManager::GrantedFoldersKey).at(0));
    ASSERT_TRUE(reread);
    EXPECT_EQ(reread->isStale, GetParam().isStale);
    EXPECT_EQ(reread->isReachable, GetParam().isReachable);
    EXPECT_EQ(reread->bookmarkData, restored.bookmarkData);
}

// ReplacedAndRenewed finds a different folder at the path and renews its bookmark without marking
// it stale. ReplacedAndNotRenewed makes access fail on the new folder, so renewal fails: the
// record stays stale yet reachable, with the old bytes. MovedAway leaves nothing at the path, so
// the record is stale and unreachable.
INSTANTIATE_TEST_SUITE_P(Folders, GrantRestore,
    ::testing::Values(
        RestoreCase { "Fresh", [](TempTree &, FailingBookmark &) {}, false, true, false },
        RestoreCase { "ReplacedAndRenewed",
            [](TempTree &t, FailingBookmark &) { replaceFolder(t, "projects"); }, false, true,
            true },
        RestoreCase { "ReplacedAndNotRenewed",
            [](TempTree &t, FailingBookmark &b) {
                replaceFolder(t, "projects");
                b.failAccess.insert(t.path("projects"));
            },
            true, true, false },
        RestoreCase { "MovedAway",
            [](TempTree &t, FailingBookmark &) {
                ASSERT_EQ(std::rename(t.path("projects").c_str(), t.path("gone").c_str()), 0);
            },
            true, false, false }),
    [](const auto &info) { return std::string(info.param.name); });

TEST(FolderAccessManager, UnreachableGrantIsSkippedAndComesBack)
{
    TempTree tree;
    tree.dir("a");
    tree.dir("b");
    {
        Launch first(tree);
        first.picker.answer({ tree.path("a"), tree.path("b") });
        first.manager.grantFolders();
    }
    // Moved between launches so the second restore cannot resolve 'a'.
    ASSERT_EQ(std::rename(tree.path("a").c_str(), tree.path("a.away").c_str()), 0);
    {
        LogCapture log;
        Launch second(tree);
        second.manager.restoreGrantedFolders();
        // Exactly two lines, in this order: the count of saved records, then the one failure.
        EXPECT_EQ(log.texts("FolderAccess"),
            (std::vector<std::string> {
                "Restoring 2 bookmarks", "Cannot resolve bookmark for: " + tree.path("a") }));
        // Only reachable folders are started; 'a' is skipped but remains in the list.
        const auto started = second.manager.startAccessingGrantedFolders();
        EXPECT_EQ(started, std::vector<std::string> { tree.path("b") });
        EXPECT_EQ(second.bookmarks.accessCount(tree.path("b")), 1);
    }
    // Moving 'a' back shows the unreachable record was kept in the saved list: the third launch
    // restores both, and 'a' is fresh again.
    ASSERT_EQ(std::rename(tree.path("a.away").c_str(), tree.path("a").c_str()), 0);
    Launch third(tree);
    third.manager.restoreGrantedFolders();
    const auto &folders = third.manager.grantedFolders();
    ASSERT_EQ(folders.size(), 2u);
    EXPECT_FALSE(folders[0].isStale);
    EXPECT_TRUE(folders[0].isReachable);
    EXPECT_EQ(third.manager.startAccessingGrantedFolders().size(), 2u);
}

// Each damaged element is a copy of a's good record with one field broken, or a bare number, so
// any error comes from that single fault.
TEST(FolderAccessManager, DamagedSavedElementCostsOnlyItself)
{
    TempTree tree;
    tree.dir("a");
    tree.dir("b");
    tree.dir("c");
    QJsonArray stored;
    {
        Launch first(tree);
        first.picker.answer({ tree.path("a"), tree.path("b") });
        first.manager.grantFolders();
        stored = saved(first.settings, FolderAccessManager::GrantedFoldersKey);
        QJsonObject noFlag = stored.at(0).toObject();
        noFlag.remove(QStringLiteral("isStale"));
        QJsonObject nullId = stored.at(0).toObject();
        nullId[QStringLiteral("id")] = QJsonValue::Null;
        QJsonObject braces = stored.at(0).toObject();
        // Reads the saved id and wraps it in braces; the test expects this form to be rejected.
        braces[QStringLiteral("id")] = QStringLiteral("{%1}").arg(braces[u"id"].toString());
        QJsonObject badData = stored.at(0).toObject();
        badData[QStringLiteral("bookmarkData")] = QStringLiteral("not base64!");
        QJsonObject stringFlag = stored.at(0).toObject();
        stringFlag[QStringLiteral("isReachable")] = QStringLiteral("true");
        // Order: a's good record, six damaged elements, b's good record.
        stored = QJsonArray { stored.at(0), noFlag, nullId, braces, 42, badData, stringFlag,
            stored.at(1) };
        first.settings.setData(
            FolderAccessManager::GrantedFoldersKey, QJsonDocument(stored).toJson());
    }

    LogCapture log;
    Launch second(tree);
    second.manager.restoreGrantedFolders();
    // One error per damaged element: noFlag, nullId, braces, 42, badData and stringFlag.
    EXPECT_EQ(log.errors("FolderAccess").size(), 6u);
    ASSERT_EQ(second.manager.grantedFolders().size(), 2u);
    EXPECT_EQ(second.manager.grantedFolders()[0].path, tree.path("a"));
    EXPECT_EQ(second.manager.grantedFolders()[1].path, tree.path("b"));

    // The next grant adds to the good ones instead of replacing them.
    second.picker.answer({ tree.path("c") });
    // The new grant is appended after a and b, at index 2.
    second.manager.grantFolders();
    Launch third(tree);
    third.manager.restoreGrantedFolders();
    ASSERT_EQ(third.manager.grantedFolders().size(), 3u);
    EXPECT_EQ(third.manager.grantedFolders()[2].path, tree.path("c"));
}

// A stored value that is not usable JSON data must neither clear the list nor overwrite what was
// stored.
TEST(FolderAccessManager, UnusableSavedValueLeavesTheListAlone)
{
    struct Case
    {
        const char *name;
        std::optional<SettingsValue> value;
        const char *logged;
    };
    // A missing value and a value that is not data log the same line; data that is not JSON, or
    // JSON that is not an array, log a decode failure.
    const Case cases[] = {
        { "Missing", std::nullopt, "No saved bookmarks to restore" },
        { "NotData", SettingsValue(QStringLiteral("[]")), "No saved bookmarks to restore" },
        { "NotJson", SettingsValue(QByteArray("[{")), "Failed to decode saved bookmarks" },
        { "NotArray", SettingsValue(QByteArray("{}")), "Failed to decode saved bookmarks" },
    };
    for (const Case &c : cases) {
        TempTree tree;
        Launch launch(tree);
        if (c.value)
            launch.settings.set(FolderAccessManager::GrantedFoldersKey, *c.value);
        LogCapture log;
        launch.manager.restoreGrantedFolders();
        EXPECT_TRUE(launch.manager.grantedFolders().empty()) << c.name;
        EXPECT_EQ(log.texts("FolderAccess"), std::vector<std::string> { c.logged }) << c.name;
        // The stored value is unchanged; for Missing the key stays absent.
        EXPECT_EQ(launch.settings.value(FolderAccessManager::GrantedFoldersKey), c.value) << c.name;
    }
}

// Checks the exact text written: compact JSON, raw UTF-8 in displayName, escaped slashes, sorted
// keys, an uppercase id without braces, and base64 bookmark data.
TEST(FolderAccessManager, SavesTheDocumentedJsonForm)
{
    TempTree tree;
    tree.dir("caf\xc3\xa9");
    Launch launch(tree);
    launch.picker.answer({ tree.path("caf\xc3\xa9") });
    launch.manager.grantFolders();

    const QByteArray text = *launch.settings.data(FolderAccessManager::GrantedFoldersKey);
    EXPECT_FALSE(text.contains(' ')) << text.toStdString();
    EXPECT_FALSE(text.contains('\n'));
    EXPECT_TRUE(text.contains("\"displayName\":\"caf\xc3\xa9\""));
    // The pattern finds any slash not preceded by a backslash, so a match means at least one slash
    // was left unescaped.
    EXPECT_FALSE(QString::fromUtf8(text).contains(QRegularExpression(QStringLiteral("[^\\\\]/"))))
        << "every slash escaped: " << text.toStdString();

    const QJsonObject object = QJsonDocument::fromJson(text).array().at(0).toObject();
    EXPECT_EQ(object.keys(),
        (QStringList { "bookmarkData", "displayName", "id", "isReachable", "isStale", "path" }));
    // Five uppercase hex groups of 8, 4, 4, 4 and 12 digits joined by hyphens, with no braces.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9A-F]{8}(-[0-9A-F]{4}){3}-[0-9A-F]{12}$"))
                    .match(object[u"id"].toString())
                    .hasMatch());
    EXPECT_EQ(QByteArray::fromBase64(object[u"bookmarkData"].toString().toLatin1()),
        launch.manager.grantedFolders().front().bookmarkData);
    EXPECT_EQ(object[u"path"].toString().toStdString(), tree.path("caf\xc3\xa9"));
    EXPECT_EQ(object[u"isStale"], false);
    EXPECT_EQ(object[u"isReachable"], true);
}

TEST(FolderAccessManager, GrantingAgainRefreshesTheSameRecord)
{
    TempTree tree;
    tree.dir("a");
    Launch launch(tree);
    // The trailing slash must be stripped from the stored path.
    launch.picker.answer({ tree.path("a") + "/" });
    launch.manager.grantFolders();
    GrantedFolder first = launch.manager.grantedFolders().front();
    EXPECT_EQ(first.path, tree.path("a"));

    replaceFolder(tree, "a");
    // Failing access on the replaced folder forces the restore to mark the record stale.
    launch.bookmarks.failAccess.insert(tree.path("a"));
    launch.manager.restoreGrantedFolders();
    ASSERT_TRUE(launch.manager.grantedFolders().front().isStale);
    launch.bookmarks.failAccess.clear();

    LogCapture log;
    launch.picker.answer({ tree.path("a") });
    // Granting the same path again must update the existing record, keep its id, clear the stale
    // flag, and log a refresh instead of adding a second record.
    launch.manager.grantFolders();
    ASSERT_EQ(launch.manager.grantedFolders().size(), 1u);
    const GrantedFolder &again = launch.manager.grantedFolders().front();
    EXPECT_EQ(again.id, first.id);
    EXPECT_EQ(again.displayName, "a");
    EXPECT_FALSE(again.isStale);
    EXPECT_TRUE(again.isReachable);
    EXPECT_FALSE(launch.bookmarks.resolve(again.bookmarkData)->isStale);
    EXPECT_EQ(log.texts("FolderAccess"),
        std::vector<std::string> { "Refreshed bookmark for: " + tree.path("a") });
}

// Neither failed folder is kept, yet the list is still saved, as "[]".
TEST(FolderAccessManager, FailedGrantsAreLeftOutButTheListIsStillWritten)
{
    TempTree tree;
    tree.dir("noAccess");
    tree.dir("noBookmark");
    tree.dir("good");
    Launch launch(tree);
    launch.bookmarks.failAccess.insert(tree.path("noAccess"));
    launch.bookmarks.failCreate.insert(tree.path("noBookmark"));
    LogCapture log;
    launch.picker.answer({ tree.path("noAccess"), tree.path("noBookmark") });
    launch.manager.grantFolders();
    EXPECT_TRUE(launch.manager.grantedFolders().empty());
    EXPECT_EQ(launch.settings.data(FolderAccessManager::GrantedFoldersKey), QByteArray("[]"));
    EXPECT_EQ(log.errors("FolderAccess"),
        (std::vector<std::string> { "Failed to start security scope for: " + tree.path("noAccess"),
            "Failed to create bookmark for " + tree.path("noBookmark") + ": Injected failure" }));
    // No access is counted for the folder whose bookmark could not be created.
    EXPECT_EQ(launch.bookmarks.accessCount(tree.path("noBookmark")), 0);

    // A cancelled dialog changes and writes nothing.
    launch.settings.remove(FolderAccessManager::GrantedFoldersKey);
    launch.picker.cancel();
    launch.manager.grantFolders();
    launch.picker.cancel();
    launch.manager.excludeDirectories();
    EXPECT_FALSE(launch.settings.contains(FolderAccessManager::GrantedFoldersKey));
    EXPECT_FALSE(launch.settings.contains(FolderAccessManager::ExcludedPathsKey));
    // The first grant, the cancelled grant and the cancelled exclusion each opened one dialog, so
    // index 2 is the exclusion dialog.
    ASSERT_EQ(launch.picker.requests.size(), 3u);
    EXPECT_EQ(launch.picker.requests[0].title, "Grant Folder Access");
    EXPECT_TRUE(launch.picker.requests[0].allowsMultipleSelection);
    EXPECT_TRUE(launch.picker.requests[0].showsHiddenFiles);
    EXPECT_EQ(launch.picker.requests[2].title, "Exclude Directories");
    EXPECT_EQ(launch.picker.requests[2].message, "Select directories to exclude from scanning.");
}

TEST(FolderAccessManager, RemovalSavesAndLogsEvenForUnknownIds)
{
    TempTree tree;
    tree.dir("a");
    tree.dir("b");
    Launch launch(tree);
    launch.picker.answer({ tree.path("a"), tree.path("b") });
    launch.manager.grantFolders();
    const QUuid first = launch.manager.grantedFolders().front().id;

    LogCapture log;
    launch.manager.removeGrantedFolder(first);
    // Removing an id no longer in the list still logs the same line and saves.
    launch.manager.removeGrantedFolder(first);
    ASSERT_EQ(launch.manager.grantedFolders().size(), 1u);
    EXPECT_EQ(launch.manager.grantedFolders().front().path, tree.path("b"));
    const std::string line = "Removed folder bookmark (id: "
        + first.toString(QUuid::WithoutBraces).toUpper().toStdString() + ")";
    EXPECT_EQ(log.texts("FolderAccess"), (std::vector<std::string> { line, line }));
    EXPECT_EQ(saved(launch.settings, FolderAccessManager::GrantedFoldersKey).size(), 1);
}

namespace {

struct ExcludeCase
{
    const char *name;
    // "/" is passed unchanged, since tree.path would place it inside the tree.
    std::string chosen; // relative to the tree root; "/" stands for the root folder itself
    std::string path; // expected, relative to the tree root; "" for the root folder
    std::string displayName;
};

class Exclusion : public ::testing::TestWithParam<ExcludeCase>
{
};

} // namespace

TEST_P(Exclusion, StoresTheNormalisedPathAndSurvivesRestart)
{
    TempTree tree;
    tree.dir("real/deep");
    tree.symlink("real", "link");
    const auto absolute = [&tree](const std::string &relative) {
        return relative == "/" ? std::string("/") : tree.path(relative);
    };
    // The root folder is expected to be stored as the empty string.
    const std::string expected = GetParam().path.empty() ? "" : tree.path(GetParam().path);
    {
        Launch first(tree);
        // The same path is chosen twice, and only one exclusion with one log line is expected.
        first.picker.answer({ absolute(GetParam().chosen), absolute(GetParam().chosen) });
        LogCapture log;
        first.manager.excludeDirectories();
        EXPECT_EQ(
            log.texts("FolderAccess"), std::vector<std::string> { "Added exclusion: " + expected });
    }
    Launch second(tree);
    LogCapture log;
    second.manager.restoreExcludedPaths();
    EXPECT_EQ(log.texts("FolderAccess"), std::vector<std::string> { "Restored 1 excluded paths" });
    ASSERT_EQ(second.manager.excludedPaths().size(), 1u);
    EXPECT_EQ(second.manager.excludedPaths()[0].path, expected);
    EXPECT_EQ(second.manager.excludedPaths()[0].displayName, GetParam().displayName);
}

// A path is made absolute, has dot segments and links in its parents resolved, and loses a
// trailing slash; a chosen link itself resolves to its target but keeps the link's name for
// display. A missing path is kept as given, and the root is stored as "" displayed as "/".
INSTANTIATE_TEST_SUITE_P(Choices, Exclusion,
    ::testing::Values(ExcludeCase { "Plain", "real/deep", "real/deep", "deep" },
        ExcludeCase { "TrailingSlash", "real/deep/", "real/deep", "deep" },
        ExcludeCase { "ThroughLink", "link", "real", "link" },
        ExcludeCase { "InsideLink", "link/deep", "real/deep", "deep" },
        ExcludeCase { "DotSegments", "real/./deep/../deep", "real/deep", "deep" },
        ExcludeCase { "Missing", "real/absent", "real/absent", "absent" },
        ExcludeCase { "Root", "/", "", "/" }),
    [](const auto &info) { return std::string(info.param.name); });

TEST(FolderAccessManager, ExcludedRootExcludesEverything)
{
    TempTree tree;
    tree.dir("a/b");
    Launch launch(tree);
    launch.picker.answer({ "/" });
    launch.manager.excludeDirectories();
    PathSet excluded;
    for (const ExcludedPath &e : launch.manager.excludedPaths())
        excluded.insert(e.path);
    // The root is stored as the empty path, which both matching functions must treat as covering
    // every path.
    EXPECT_EQ(excluded, PathSet { "" });
    EXPECT_TRUE(isExcludedPath(tree.path("a/b"), excluded));
    const auto resolved = resolveExcludedPaths(excluded);
    EXPECT_TRUE(isPathExcluded(tree.path("a/b"), PathSet(resolved.begin(), resolved.end())));
}

TEST(FolderAccessManager, RemovingAnExclusionKeepsTheOthers)
{
    TempTree tree;
    tree.dir("a");
    tree.dir("b");
    Launch launch(tree);
    launch.picker.answer({ tree.path("a"), tree.path("b") });
    launch.manager.excludeDirectories();
    const QUuid first = launch.manager.excludedPaths().front().id;
    int changes = 0;
    QObject::connect(
        &launch.manager, &FolderAccessManager::excludedPathsChanged, [&changes] { ++changes; });
    launch.manager.removeExcludedPath(first);
    // Removing one exclusion emits excludedPathsChanged exactly once.
    EXPECT_EQ(changes, 1);

    Launch restarted(tree);
    restarted.manager.restoreExcludedPaths();
    ASSERT_EQ(restarted.manager.excludedPaths().size(), 1u);
    EXPECT_EQ(restarted.manager.excludedPaths().front().path, tree.path("b"));
}

// A saved array with only whitespace around it restores as empty, still emits one change, and is
// rewritten in compact form.
TEST(FolderAccessManager, EmptySavedListRestoresEmptyAndIsWrittenBack)
{
    TempTree tree;
    Launch launch(tree);
    launch.settings.setData(FolderAccessManager::GrantedFoldersKey, QByteArray(" [ ] "));
    int changes = 0;
    QObject::connect(
        &launch.manager, &FolderAccessManager::grantedFoldersChanged, [&changes] { ++changes; });
    launch.manager.restoreGrantedFolders();
    EXPECT_TRUE(launch.manager.grantedFolders().empty());
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(launch.settings.data(FolderAccessManager::GrantedFoldersKey), QByteArray("[]"));
}
