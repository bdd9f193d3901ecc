/*
 * Tests DiskAccessManager's handling of a saved folder grant, using a scripted folder picker and a
 * bookmark fake that can be told to fail or to stay stale. Each Launch builds a settings store
 * over the same file in a temp tree, so a second Launch sees what the first saved, as a restart
 * would. The tests cover a first grant, restoring at launch with stale, unresolvable or failing
 * bookmarks, replacing, cancelling and revoking. Each path is checked through the lines LogCapture
 * records, the fakes' access counts and the counts of both change signals.
 */
#include "model/DiskAccessManager.h"
#include "model/AccessFakes.h"
#include "platform/SettingsStore.h"
#include "support/LogCapture.h"
#include "support/TempTree.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>

namespace {

// One simulated app start; settings, bookmarks and picker are declared before manager, so they are
// built before it and destroyed after it, as the manager is handed pointers to all three.
struct Launch
{
    explicit Launch(const TempTree &tree)
        : settings(QString::fromStdString(tree.path("config/settings.json")))
        , manager(&settings, &bookmarks, &picker)
    {
        // The counters record every emission of the two change signals so tests can assert exact
        // counts, including zero.
        QObject::connect(
            &manager, &DiskAccessManager::hasAccessChanged, [this] { ++hasAccessChanges; });
        QObject::connect(
            &manager, &DiskAccessManager::accessedURLChanged, [this] { ++urlChanges; });
    }
    // A grant counts as saved while the settings hold any value under the bookmark key, whether or
    // not it is valid bookmark data.
    bool hasSavedGrant() const { return settings.contains(DiskAccessManager::RootDiskBookmarkKey); }

    SettingsStore settings;
    FailingBookmark bookmarks;
    ScriptedPicker picker;
    DiskAccessManager manager;
    int hasAccessChanges = 0;
    int urlChanges = 0;
};

// Swaps a folder for a fresh empty one at the same path, which the cases use to make a saved
// bookmark stale; an ASSERT here returns only from this helper, not from the calling test.
void replaceFolder(TempTree &tree, const std::string &name)
{
    tree.dir(name + ".new");
    tree.remove(name);
    ASSERT_EQ(std::rename(tree.path(name + ".new").c_str(), tree.path(name).c_str()), 0);
}

// change runs between the two launches to alter the disk or arm the fake's failures; errors lists,
// in order, the error lines expected under the manager's category.
struct RestoreCase
{
    const char *name;
    std::function<void(TempTree &, FailingBookmark &)> change;
    bool restored;
    std::vector<std::string> errors; // "{disk}" stands for the granted folder's path
};

class DiskRestore : public ::testing::TestWithParam<RestoreCase>
{
};

} // namespace

TEST_P(DiskRestore, RestoresAtLaunchOrForgetsTheGrant)
{
    TempTree tree;
    tree.dir("disk");
    const std::string disk = tree.path("disk");
    {
        // The first launch grants the folder and is destroyed at the closing brace, so the second
        // starts from the saved settings alone.
        Launch first(tree);
        first.picker.answer({ disk });
        ASSERT_TRUE(first.manager.requestAccess());
    }

    Launch second(tree);
    GetParam().change(tree, second.bookmarks);
    const QByteArray before = *second.settings.data(DiskAccessManager::RootDiskBookmarkKey);
    LogCapture log;
    EXPECT_EQ(second.manager.ensureAccess(), GetParam().restored);
    EXPECT_EQ(second.manager.hasAccess(), GetParam().restored);
    EXPECT_EQ(second.manager.accessedURL().has_value(), GetParam().restored);
    EXPECT_EQ(second.hasSavedGrant(), GetParam().restored);
    // Replaces only the first occurrence of the placeholder in each line; 6 is the length of
    // "{disk}".
    std::vector<std::string> errors = GetParam().errors;
    for (std::string &line : errors)
        if (const auto at = line.find("{disk}"); at != std::string::npos)
            line.replace(at, 6, disk);
    EXPECT_EQ(log.errors("DiskAccessManager"), errors);
    // Only the manager's own access stays held, and only while the grant is active.
    EXPECT_EQ(second.bookmarks.accessCount(disk), GetParam().restored ? 1 : 0);
    // After a successful restore the saved data must resolve as fresh, so a stale grant is
    // expected to be rewritten with a new bookmark.
    if (GetParam().restored) {
        EXPECT_EQ(*second.manager.accessedURL(), disk);
        const QByteArray after = *second.settings.data(DiskAccessManager::RootDiskBookmarkKey);
        EXPECT_FALSE(second.bookmarks.Bookmark::resolve(after)->isStale);
    }
}

// A stale bookmark is refreshed once and, if that succeeds, restored; a failure at any step of the
// refresh ends with the same final error line, and in every failing case the saved grant is
// removed.
INSTANTIATE_TEST_SUITE_P(Launches, DiskRestore,
    ::testing::Values(RestoreCase { "Fresh", [](TempTree &, FailingBookmark &) {}, true, {} },
        RestoreCase { "StaleRenewedOnce",
            [](TempTree &t, FailingBookmark &) { replaceFolder(t, "disk"); }, true,
            { "Bookmark is stale, attempting refresh" } },
        // A bookmark still stale right after its renewal is a failure, not another renewal.
        RestoreCase { "StaleAgainAfterRenewal",
            [](TempTree &, FailingBookmark &b) { b.alwaysStale = true; }, false,
            { "Bookmark is stale, attempting refresh", "Could not refresh stale bookmark" } },
        RestoreCase { "StaleAndAccessFails",
            [](TempTree &t, FailingBookmark &b) {
                replaceFolder(t, "disk");
                b.failAccess.insert(t.path("disk"));
            },
            false,
            { "Bookmark is stale, attempting refresh", "Could not refresh stale bookmark" } },
        RestoreCase { "StaleAndNotSaved",
            [](TempTree &t, FailingBookmark &b) {
                replaceFolder(t, "disk");
                b.failCreate.insert(t.path("disk"));
            },
            false,
            { "Bookmark is stale, attempting refresh",
                "Failed to create bookmark: Injected failure",
                "Could not refresh stale bookmark" } },
        RestoreCase { "Unresolvable", [](TempTree &t, FailingBookmark &) { t.remove("disk"); },
            false, { "Failed to resolve bookmark data" } },
        RestoreCase { "AccessFails",
            [](TempTree &t, FailingBookmark &b) { b.failAccess.insert(t.path("disk")); }, false,
            { "startAccessingSecurityScopedResource failed for: {disk}" } }),
    [](const auto &info) { return std::string(info.param.name); });

TEST(DiskAccessManager, FirstLaunchHasNoGrant)
{
    TempTree tree;
    Launch launch(tree);
    LogCapture log;
    // With no saved grant ensureAccess returns false, logs only that no bookmark was found, and
    // sends no signal.
    EXPECT_FALSE(launch.manager.ensureAccess());
    EXPECT_EQ(log.texts("DiskAccessManager"),
        std::vector<std::string> { "No saved root disk bookmark found" });
    EXPECT_EQ(launch.hasAccessChanges + launch.urlChanges, 0);

    // Not a data value: no saved grant either, and it is left where it is.
    launch.settings.setString(DiskAccessManager::RootDiskBookmarkKey, QStringLiteral("/"));
    EXPECT_FALSE(launch.manager.restoreAccess());
    EXPECT_TRUE(launch.hasSavedGrant());
}

TEST(DiskAccessManager, GrantsTheRootFolder)
{
    TempTree tree;
    Launch launch(tree);
    // The answer is queued before requestAccess, which opens the picker and takes the queued
    // reply.
    launch.picker.answer({ "/" });
    ASSERT_TRUE(launch.manager.requestAccess());
    EXPECT_EQ(launch.manager.accessedURL(), std::optional<std::string>("/"));
    EXPECT_EQ(launch.bookmarks.accessCount("/"), 1);
    EXPECT_EQ(launch.hasAccessChanges, 1);
    EXPECT_EQ(launch.urlChanges, 1);

    // The first recorded request shows the picker's setup: a fixed prompt, starting at the root,
    // one folder only, hidden files not shown, no title.
    const FolderPickerRequest &request = launch.picker.requests.front();
    EXPECT_EQ(request.prompt, "Grant Access");
    EXPECT_EQ(request.startFolder, std::optional<std::string>("/"));
    EXPECT_FALSE(request.allowsMultipleSelection);
    EXPECT_FALSE(request.showsHiddenFiles);
    EXPECT_TRUE(request.title.isEmpty());

    // Already active: true at once, nothing logged, nothing read.
    LogCapture log;
    launch.settings.remove(DiskAccessManager::RootDiskBookmarkKey);
    EXPECT_TRUE(launch.manager.ensureAccess());
    EXPECT_TRUE(log.lines().empty());
}

TEST(DiskAccessManager, NewChoiceEndsTheOldAccessFirst)
{
    TempTree tree;
    tree.dir("old");
    tree.dir("new");
    Launch launch(tree);
    launch.picker.answer({ tree.path("old") });
    ASSERT_TRUE(launch.manager.requestAccess());

    LogCapture log;
    launch.picker.answer({ tree.path("new") });
    // The log order shows the new choice is saved first, and only then is the old folder's access
    // stopped and the new one made active.
    ASSERT_TRUE(launch.manager.requestAccess());
    EXPECT_EQ(log.texts("DiskAccessManager"),
        (std::vector<std::string> { "User selected: " + tree.path("new"),
            "Saved security-scoped bookmark for: " + tree.path("new"),
            "Stopped security-scoped access for: " + tree.path("old"),
            "Disk access active for: " + tree.path("new") }));
    // The fake's access counts show the old folder fully released and the new one held exactly
    // once.
    EXPECT_EQ(launch.bookmarks.accessCount(tree.path("old")), 0);
    EXPECT_EQ(launch.bookmarks.accessCount(tree.path("new")), 1);
}

TEST(DiskAccessManager, CancelOrFailedSaveKeepsTheActiveGrant)
{
    TempTree tree;
    tree.dir("disk");
    tree.dir("other");
    Launch launch(tree);
    launch.picker.answer({ tree.path("disk") });
    ASSERT_TRUE(launch.manager.requestAccess());
    // The saved bytes are kept to show that the failed attempts below leave the stored grant
    // untouched.
    const QByteArray saved = *launch.settings.data(DiskAccessManager::RootDiskBookmarkKey);

    LogCapture log;
    // Three failures: a cancelled panel, an empty selection (logged the same as a cancel), and a
    // folder whose security scope can't be started before saving.
    launch.picker.cancel();
    EXPECT_FALSE(launch.manager.requestAccess());
    launch.picker.answer({});
    EXPECT_FALSE(launch.manager.requestAccess());
    launch.bookmarks.failAccess.insert(tree.path("other"));
    launch.picker.answer({ tree.path("other") });
    EXPECT_FALSE(launch.manager.requestAccess());

    EXPECT_EQ(log.texts("DiskAccessManager"),
        (std::vector<std::string> { "User cancelled disk access panel",
            "User cancelled disk access panel", "User selected: " + tree.path("other"),
            "Failed to start security scope before saving bookmark for: " + tree.path("other"),
            "Failed to save bookmark after user selection" }));
    // None of the failures changed the active grant, its path or the saved data.
    EXPECT_TRUE(launch.manager.hasAccess());
    EXPECT_EQ(launch.manager.accessedURL(), std::optional<std::string>(tree.path("disk")));
    EXPECT_EQ(launch.settings.data(DiskAccessManager::RootDiskBookmarkKey), saved);
}

TEST(DiskAccessManager, RevokeForgetsTheGrantAndStopIsSilentWhenIdle)
{
    TempTree tree;
    tree.dir("disk");
    Launch launch(tree);
    LogCapture log;
    // Stopping with nothing active logs nothing; revoking still deletes the saved key and logs it,
    // but sends no signal because access didn't change.
    launch.manager.stopAccess();
    EXPECT_TRUE(log.lines().empty());
    launch.manager.revokeAccess();
    EXPECT_EQ(log.texts("DiskAccessManager"),
        std::vector<std::string> { "Deleted saved root disk bookmark" });
    EXPECT_EQ(launch.hasAccessChanges + launch.urlChanges, 0);

    launch.picker.answer({ tree.path("disk") });
    ASSERT_TRUE(launch.manager.requestAccess());
    // Revoking an active grant stops access, clears the path and deletes the saved key; each
    // signal has now fired twice, once for the grant and once for the revoke.
    launch.manager.revokeAccess();
    EXPECT_FALSE(launch.manager.hasAccess());
    EXPECT_FALSE(launch.manager.accessedURL());
    EXPECT_FALSE(launch.hasSavedGrant());
    EXPECT_EQ(launch.bookmarks.accessCount(tree.path("disk")), 0);
    EXPECT_EQ(launch.hasAccessChanges, 2);
    EXPECT_EQ(launch.urlChanges, 2);
}

TEST(DiskAccessManager, AccessFlagNeverOutlivesTheUrl)
{
    TempTree tree;
    tree.dir("disk");
    Launch launch(tree);
    bool consistent = true;
    // Both handlers check that hasAccess is never true without a URL, so no listener can see the
    // flag ahead of the path, during the grant or the stop.
    QObject::connect(&launch.manager, &DiskAccessManager::hasAccessChanged, [&] {
        consistent = consistent && (!launch.manager.hasAccess() || launch.manager.accessedURL());
    });
    QObject::connect(&launch.manager, &DiskAccessManager::accessedURLChanged, [&] {
        consistent = consistent && (!launch.manager.hasAccess() || launch.manager.accessedURL());
    });
    launch.picker.answer({ tree.path("disk") });
    ASSERT_TRUE(launch.manager.requestAccess());
    launch.manager.stopAccess();
    EXPECT_TRUE(consistent);
}
