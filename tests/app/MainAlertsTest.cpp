#include "app/MainAlerts.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

struct AlertTextCase
{
    const char *name;
    MainAlert alert;
    std::int64_t count;
    std::int64_t bytes;
    bool isRestorable;
    const char *title;
    const char *message;
    const char *action; // the destructive button
};

class AlertTexts : public ::testing::TestWithParam<AlertTextCase>
{
};

TEST_P(AlertTexts, NameTheSelectionWithCancelFirstAndTheDestructiveButtonLast)
{
    const AlertTextCase &c = GetParam();
    const AlertContent content = MainAlerts::content(c.alert, { c.count, c.bytes, c.isRestorable });
    EXPECT_EQ(content.title.toStdString(), c.title);
    EXPECT_EQ(content.message.toStdString(), c.message);
    ASSERT_EQ(content.buttons.size(), 2u);
    EXPECT_EQ(content.buttons[0].title.toStdString(), "Cancel");
    EXPECT_EQ(content.buttons[0].role, AlertButtonRole::Cancel);
    EXPECT_EQ(content.buttons[0].action, AlertAction::None);
    EXPECT_EQ(content.buttons[1].title.toStdString(), c.action);
    EXPECT_EQ(content.buttons[1].role, AlertButtonRole::Destructive);
    EXPECT_EQ(content.buttons[1].action, AlertAction::RunClean);
}

// Projects, global installs and editors' installs are counted apart; each install is named with
// what stops working without it, and the line that restores the projects stays while one is
// selected.
TEST(NodeModulesConfirmation, CountsProjectsApartAndNamesEachInstall)
{
    const QString restore = QStringLiteral(
        "\n\nYou can restore them by running npm install / yarn install in each project.");
    const QString global = QStringLiteral(
        "~/.npm-global/lib/node_modules is a global install: the commands it provides stop working "
        "until it is installed again.");
    const QString editor = QStringLiteral(
        "~/.config/coc/extensions/node_modules is an editor's or tool's own install: the editor's "
        "language servers or extensions stop working until they are installed again.");
    struct Case
    {
        std::int64_t count;
        bool hasProject;
        QStringList globals;
        QStringList editors;
        QString message;
    };
    const QStringList oneGlobal { QStringLiteral("~/.npm-global/lib/node_modules") };
    const QStringList oneEditor { QStringLiteral("~/.config/coc/extensions/node_modules") };
    for (const Case &c : {
             Case { 2, true, oneGlobal, {},
                 QStringLiteral("You are about to delete node_modules from 1 project and 1 global "
                                "install, freeing 1.5 MB.")
                     + restore + QStringLiteral("\n\n") + global },
             Case { 1, false, oneGlobal, {},
                 QStringLiteral("You are about to delete 1 global install, freeing 1.5 MB.\n\n")
                     + global },
             Case { 1, false, {}, oneEditor,
                 QStringLiteral("You are about to delete 1 editor or tool install, freeing 1.5 "
                                "MB.\n\n")
                     + editor },
             Case { 4, true, oneGlobal, oneEditor,
                 QStringLiteral("You are about to delete node_modules from 2 projects, 1 global "
                                "install and 1 editor or tool install, freeing 1.5 MB.")
                     + restore + QStringLiteral("\n\n") + global + QStringLiteral("\n") + editor },
             Case { 3, false, oneGlobal + oneGlobal, oneEditor,
                 QStringLiteral("You are about to delete 2 global installs and 1 editor or tool "
                                "install, freeing 1.5 MB.\n\n")
                     + global + QStringLiteral("\n") + global + QStringLiteral("\n") + editor },
         }) {
        CleanSelection selection { c.count, 1'500'000, c.hasProject };
        selection.globalInstalls = c.globals;
        selection.toolInstalls = c.editors;
        EXPECT_EQ(MainAlerts::content(MainAlert::CleanNodeModules, selection).message.toStdString(),
            c.message.toStdString());
    }
}

constexpr std::int64_t Huge = std::numeric_limits<std::int64_t>::max();

// Caches alone: the promise that nothing else is touched. A selected item that is more than a
// cache (a tool, an environment, the unused volumes' data) is named with what must be installed or
// made again, and no sentence speaks of caches alone or promises the projects are untouched.
TEST(CacheConfirmation, NamesEveryItemThatIsMoreThanACacheAndPromisesNothingElse)
{
    CleanSelection selection { 0, 2'000'000 };
    EXPECT_EQ(MainAlerts::content(MainAlert::CleanCaches, selection).message.toStdString(),
        "You are about to delete 2 MB of developer cache.\n\nThis will not affect your source code "
        "or projects.");

    for (const auto &[name, path] : { std::pair { "pipx venvs", "/h/.local/share/pipx/venvs" },
             std::pair { "Volumes", "docker:volumes" } }) {
        const auto content = PathConstants::nonCacheContent(name, path);
        ASSERT_TRUE(content.has_value()) << name;
        selection.nonCache.push_back(*content);
    }
    const std::string message
        = MainAlerts::content(MainAlert::CleanCaches, selection).message.toStdString();
    EXPECT_EQ(message,
        "You are about to delete 2 MB. Not all of it is cache:\n\n\u2022 pipx venvs: the tools "
        "installed with pipx, whose commands stop working until you install each again with pipx "
        "install.\n\u2022 Docker Volumes: every Docker volume that no container uses, with all the "
        "data in it (a database's files, for example). Nothing makes it again.");
    for (const char *promise : { "will not affect", "developer cache.", "source code" })
        EXPECT_EQ(message.find(promise), std::string::npos) << promise;
}

INSTANTIATE_TEST_SUITE_P(CountsAndSizes, AlertTexts,
    ::testing::Values(
        // The caches' confirmation names no count, only the size.
        AlertTextCase { "CachesNothing", MainAlert::CleanCaches, 0, 0, true, "Confirm Cleanup",
            "You are about to delete Zero KB of developer cache.\n\nThis will not affect your "
            "source code or projects.",
            "Clean" },
        AlertTextCase { "CachesOneByteIgnoresCount", MainAlert::CleanCaches, 7, 1, true,
            "Confirm Cleanup",
            "You are about to delete 1 byte of developer cache.\n\nThis will not affect your "
            "source code or projects.",
            "Clean" },
        AlertTextCase { "NodeModulesNone", MainAlert::CleanNodeModules, 0, 0, true,
            "Delete node_modules",
            "You are about to delete node_modules from 0 projects, freeing Zero KB.\n\nYou can "
            "restore them by running npm install / yarn install in each project.",
            "Delete" },
        AlertTextCase { "NodeModulesOne", MainAlert::CleanNodeModules, 1, 1'500'000, true,
            "Delete node_modules",
            "You are about to delete node_modules from 1 project, freeing 1.5 MB.\n\nYou can "
            "restore them by running npm install / yarn install in each project.",
            "Delete" },
        AlertTextCase { "NodeModulesTwo", MainAlert::CleanNodeModules, 2, 1'234'567'890, true,
            "Delete node_modules",
            "You are about to delete node_modules from 2 projects, freeing 1.23 GB.\n\nYou can "
            "restore them by running npm install / yarn install in each project.",
            "Delete" },
        // A tool's folder in the selection: no project install brings it back.
        AlertTextCase { "NodeModulesOfATool", MainAlert::CleanNodeModules, 1, 1'500'000, false,
            "Delete node_modules",
            "You are about to delete node_modules from 1 project, freeing 1.5 MB.", "Delete" },
        AlertTextCase { "ProjectsNone", MainAlert::CleanProjects, 0, 0, true,
            "Clean project caches",
            "You are about to delete 0 build artifacts, freeing Zero KB.\n\nThese can be rebuilt "
            "by your build tools.",
            "Clean" },
        AlertTextCase { "ProjectsOne", MainAlert::CleanProjects, 1, 999, true,
            "Clean project caches",
            "You are about to delete 1 build artifact, freeing 999 bytes.\n\nThese can be rebuilt "
            "by your build tools.",
            "Clean" },
        // Counts are plain integers, without digit grouping.
        AlertTextCase { "ProjectsManyUngrouped", MainAlert::CleanProjects, 1'234'567,
            2'345'678'901'234, true, "Clean project caches",
            "You are about to delete 1234567 build artifacts, freeing 2.35 TB.\n\nThese can be "
            "rebuilt by your build tools.",
            "Clean" },
        AlertTextCase { "LargeFilesNone", MainAlert::CleanLargeFiles, 0, 0, true,
            "Delete large files",
            "You are about to permanently delete 0 files, freeing Zero KB.\n\nThis action cannot "
            "be undone.",
            "Delete" },
        AlertTextCase { "LargeFilesOne", MainAlert::CleanLargeFiles, 1, 7'000'000, true,
            "Delete large files",
            "You are about to permanently delete 1 file, freeing 7 MB.\n\nThis action cannot be "
            "undone.",
            "Delete" },
        AlertTextCase { "LargeFilesTwo", MainAlert::CleanLargeFiles, 2, 12'500'000'000, true,
            "Delete large files",
            "You are about to permanently delete 2 files, freeing 12.5 GB.\n\nThis action cannot "
            "be undone.",
            "Delete" },
        AlertTextCase { "DuplicatesOne", MainAlert::CleanDuplicates, 1, 1000, true,
            "Delete duplicate files",
            "You are about to permanently delete 1 duplicate file, freeing 1 KB.\n\nThis action "
            "cannot be undone.",
            "Delete" },
        AlertTextCase { "DuplicatesTwo", MainAlert::CleanDuplicates, 2, 2000, true,
            "Delete duplicate files",
            "You are about to permanently delete 2 duplicate files, freeing 2 KB.\n\nThis action "
            "cannot be undone.",
            "Delete" },
        AlertTextCase { "DuplicatesLargest", MainAlert::CleanDuplicates, Huge, Huge, true,
            "Delete duplicate files",
            "You are about to permanently delete 9223372036854775807 duplicate files, freeing "
            "9,223,372.04 TB.\n\nThis action cannot be undone.",
            "Delete" }),
    [](const auto &info) { return std::string(info.param.name); });

TEST(NoDiskAccessAlert, OffersTheDiskTheFoldersOrNothingInThatOrder)
{
    // The selection plays no part in this alert.
    const AlertContent content = MainAlerts::content(MainAlert::NoDiskAccess, { 3, 3000 });
    EXPECT_EQ(content.title.toStdString(), "No Disk Access");
    EXPECT_EQ(content.message.toStdString(),
        "Quillbay needs access to scan your files.\n\nGrant full disk access to scan everything, "
        "or add specific folders you want to scan.");
    ASSERT_EQ(content.buttons.size(), 3u);
    EXPECT_EQ(content.buttons[0].title.toStdString(), "Grant Disk Access");
    EXPECT_EQ(content.buttons[0].action, AlertAction::GrantDiskAccess);
    EXPECT_EQ(content.buttons[1].title.toStdString(), "Add Folder");
    EXPECT_EQ(content.buttons[1].action, AlertAction::ShowFolderAccess);
    EXPECT_EQ(content.buttons[2].title.toStdString(), "Cancel");
    EXPECT_EQ(content.buttons[2].role, AlertButtonRole::Cancel);
    for (const AlertButton &button : content.buttons)
        EXPECT_NE(button.role, AlertButtonRole::Destructive);
}

struct RaisedCase
{
    const char *name;
    std::array<bool, 6> raised;
    std::optional<MainAlert> shown;
};

class FirstRaisedAlert : public ::testing::TestWithParam<RaisedCase>
{
};

TEST_P(FirstRaisedAlert, FollowsTheOrderTheAlertsHangOnTheLayout)
{
    EXPECT_EQ(MainAlerts::firstRaised(GetParam().raised), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(Flags, FirstRaisedAlert,
    ::testing::Values(RaisedCase { "None", { false, false, false, false, false, false }, {} },
        RaisedCase {
            "NoAccessAlone", { false, false, false, false, false, true }, MainAlert::NoDiskAccess },
        RaisedCase { "ConfirmationBeforeNoAccess", { false, false, false, true, false, true },
            MainAlert::CleanLargeFiles },
        RaisedCase { "CachesBeforeDuplicates", { true, false, false, false, true, false },
            MainAlert::CleanCaches },
        RaisedCase { "ProjectsBeforeLargeFiles", { false, false, true, true, false, false },
            MainAlert::CleanProjects }),
    [](const auto &info) { return std::string(info.param.name); });

TEST(MainAlertOrder, IsTheFiveConfirmationsThenNoDiskAccess)
{
    const std::array<MainAlert, 6> expected { MainAlert::CleanCaches, MainAlert::CleanNodeModules,
        MainAlert::CleanProjects, MainAlert::CleanLargeFiles, MainAlert::CleanDuplicates,
        MainAlert::NoDiskAccess };
    EXPECT_EQ(MainAlerts::order(), expected);
}

} // namespace
