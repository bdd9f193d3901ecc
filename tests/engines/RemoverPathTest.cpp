#include "engines/CleanerService.h"
#include "engines/RemovalFixtures.h"
#include "engines/Remover.h"
#include "engines/TreeSnapshot.h"
#include "support/LogCapture.h"
#include "support/TempTree.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <functional>
#include <string>

// Removals where the way to the item changes after the scan: a folder on the path swapped for a
// link, before the cleaning or while it runs, or another folder put where the scanned one was.
// Nothing but the folder the scan saw may ever go.

using Outcome = RemovalReport::Outcome;
using Refusal = RemovalReport::Refusal;
using Status = CleanOutcome::Status;

namespace {

bool exists(const TempTree &tree, const std::string &relative)
{
    struct stat info
    {
    };
    return ::lstat(tree.path(relative).c_str(), &info) == 0;
}

EntryIdentity identityOf(const std::string &path)
{
    struct stat info
    {
    };
    EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
    return EntryIdentity::fromStat(info);
}

void move(TempTree &tree, const std::string &from, const std::string &to)
{
    ASSERT_EQ(std::rename(tree.path(from).c_str(), tree.path(to).c_str()), 0) << from;
}

// Real calls, with a hook before every open.
struct HookedCalls final : FileSystemCalls
{
    std::function<void(const std::string &)> beforeOpen;

    int openAt(int dirFd, const char *name, int flags) const override
    {
        if (beforeOpen)
            beforeOpen(name);
        return FileSystemCalls::openAt(dirFd, name, flags);
    }
};

// Two projects, each with its dependencies; `code/app/node_modules` is the one the scan saw and
// the user selected.
struct TwoProjects
{
    TempTree tree;
    std::string item = tree.path("code/app/node_modules");
    EntryIdentity scanned;

    TwoProjects()
    {
        tree.file("code/app/package.json", "{}");
        tree.fileOfSize("code/app/node_modules/left-pad/index.js", 8192);
        tree.file("code/app-v2/package.json", "{}");
        tree.fileOfSize("code/app-v2/node_modules/left-pad/index.js", 16384);
        scanned = identityOf(item);
    }

    // `mv app app.old && ln -s app-v2 app`
    void swapProjectForALink()
    {
        move(tree, "code/app", "code/app.old");
        tree.symlink("app-v2", "code/app");
    }
};

} // namespace

struct LinkInPathCase
{
    const char *name;
    bool passIdentity;
};

class RemoverLinkInPath : public ::testing::TestWithParam<LinkInPathCase>
{
};

// The project folder became a link to the other project before the cleaning: the path now leads
// to the other project's dependencies, which must stay, and so must the moved original.
TEST_P(RemoverLinkInPath, LinkSwappedInBeforeTheRemovalIsRefused)
{
    TwoProjects fixture;
    fixture.swapProjectForALink();
    const TreeSnapshot before = snapshotTree(fixture.tree.root());

    const std::optional<EntryIdentity> expected
        = GetParam().passIdentity ? std::optional(fixture.scanned) : std::nullopt;
    const RemovalReport tree = Remover::removeTree(fixture.item, expected, {});
    const RemovalReport file
        = Remover::removeFile(fixture.item + "/left-pad/index.js", std::nullopt);

    for (const RemovalReport &report : { tree, file }) {
        EXPECT_EQ(report.outcome, Outcome::Refused);
        EXPECT_EQ(report.refusal, Refusal::LinkInPath);
        EXPECT_EQ(report.error, "a link on the way to it: " + fixture.tree.path("code/app"));
        EXPECT_EQ(report.removedBytes, 0);
    }
    EXPECT_EQ(snapshotTree(fixture.tree.root()), before);
}

INSTANTIATE_TEST_SUITE_P(Identity, RemoverLinkInPath,
    ::testing::Values(LinkInPathCase { "WithTheScansIdentity", true },
        LinkInPathCase { "WithoutIdentity", false }),
    [](const auto &info) { return std::string(info.param.name); });

// A link higher up than the item's own folder is refused as well.
TEST(RemoverLinkInPath, LinkAsAFartherAncestorIsRefused)
{
    TempTree tree;
    tree.fileOfSize("real/code/app/node_modules/x.js", 4096);
    tree.symlink("real", "via");
    const TreeSnapshot before = snapshotTree(tree.root());

    const RemovalReport report
        = Remover::removeTree(tree.path("via/code/app/node_modules"), std::nullopt, {});

    EXPECT_EQ(report.refusal, Refusal::LinkInPath);
    EXPECT_EQ(report.error, "a link on the way to it: " + tree.path("via"));
    EXPECT_EQ(snapshotTree(tree.root()), before);
}

// The swap happens while the removal walks down to the item: just before the project folder is
// opened. The walk must not pass through the link it meets.
TEST(RemoverLinkInPath, LinkSwappedInWhileTheWayIsWalkedIsNotFollowed)
{
    TwoProjects fixture;
    HookedCalls calls;
    bool swapped = false;
    calls.beforeOpen = [&](const std::string &name) {
        if (name == "app" && !swapped) {
            swapped = true;
            fixture.swapProjectForALink();
        }
    };
    const TreeSnapshot other = snapshotTree(fixture.tree.path("code/app-v2"));

    const RemovalReport report = Remover::removeTree(fixture.item, fixture.scanned, {}, calls);

    ASSERT_TRUE(swapped);
    EXPECT_EQ(report.refusal, Refusal::LinkInPath);
    EXPECT_EQ(snapshotTree(fixture.tree.path("code/app-v2")), other);
    EXPECT_TRUE(exists(fixture.tree, "code/app.old/node_modules/left-pad/index.js"));
}

// The swap happens once the item's folder is held open: the removal goes on in the folder the
// scan saw, wherever it now lies, and never reaches the other project.
TEST(RemoverLinkInPath, LinkSwappedInOnceTheFolderIsHeldLeavesTheOtherProjectAlone)
{
    TwoProjects fixture;
    HookedCalls calls;
    bool swapped = false;
    calls.beforeOpen = [&](const std::string &name) {
        if (name == "left-pad" && !swapped) {
            swapped = true;
            fixture.swapProjectForALink();
        }
    };
    const TreeSnapshot other = snapshotTree(fixture.tree.path("code/app-v2"));

    const RemovalReport report = Remover::removeTree(fixture.item, fixture.scanned, {}, calls);

    ASSERT_TRUE(swapped);
    EXPECT_EQ(report.outcome, Outcome::Removed);
    EXPECT_EQ(snapshotTree(fixture.tree.path("code/app-v2")), other);
    EXPECT_FALSE(exists(fixture.tree, "code/app.old/node_modules"));
    EXPECT_TRUE(exists(fixture.tree, "code/app.old/package.json"));
}

struct ReplacedCase
{
    const char *name;
    void (*replace)(TempTree &); // puts another entry at "item"
};

class RemoverReplacedItem : public ::testing::TestWithParam<ReplacedCase>
{
};

// Another entry stands where the scanned folder was: refused, untouched, with the reason. The
// scanned folder is kept elsewhere, so that its inode number cannot be given to the new entry.
TEST_P(RemoverReplacedItem, AnotherEntryAtThePathIsRefusedUntouched)
{
    TempTree tree;
    tree.file("item/scanned.bin", "scanned");
    tree.file("elsewhere/keep.txt", "keep");
    const EntryIdentity scanned = identityOf(tree.path("item"));
    GetParam().replace(tree);
    const TreeSnapshot before = snapshotTree(tree.root());

    const RemovalReport report = Remover::removeTree(tree.path("item"), scanned, {});

    EXPECT_EQ(report.outcome, Outcome::Refused);
    EXPECT_EQ(report.refusal, Refusal::ChangedSinceScan);
    EXPECT_EQ(report.error, "another entry than the scan saw is at the path");
    EXPECT_EQ(snapshotTree(tree.root()), before);
}

INSTANTIATE_TEST_SUITE_P(Replacements, RemoverReplacedItem,
    ::testing::Values(ReplacedCase { "AnotherFolder",
                          [](TempTree &t) {
                              t.file("item-new/new.bin", "new");
                              move(t, "item", "item.old");
                              move(t, "item-new", "item");
                          } },
        ReplacedCase { "ALinkToAnotherFolder",
            [](TempTree &t) {
                move(t, "item", "item.old");
                t.symlink("elsewhere", "item");
            } },
        ReplacedCase { "AFile",
            [](TempTree &t) {
                move(t, "item", "item.old");
                t.file("item", "a file now");
            } }),
    [](const auto &info) { return std::string(info.param.name); });

// Through the cleaner, as the node_modules screen asks for it: the outcome and the log say why.
TEST(CleanerLinkInPath, SwappedProjectLeavesBothProjectsAsTheyAre)
{
    TwoProjects fixture;
    fixture.swapProjectForALink();
    const TreeSnapshot before = snapshotTree(fixture.tree.root());
    CleanerEnvironment environment;
    environment.home = fixture.tree.root();
    LogCapture log("Cleaner");

    const CleanOutcome outcome = CleanerService::deleteNodeModules(
        { "app", fixture.item, 8192, fixture.scanned }, {}, environment);

    EXPECT_EQ(outcome.status, Status::LinkInPath);
    EXPECT_FALSE(outcome.isGone());
    EXPECT_EQ(outcome.freedBytes, 0);
    EXPECT_EQ(snapshotTree(fixture.tree.root()), before);
    EXPECT_EQ(log.errors(),
        std::vector<std::string> { "Failed to delete " + fixture.item
            + ": a link on the way to it: " + fixture.tree.path("code/app") });
}

// A cache location named through a linked home (~ on another disk, /home a link): the folder the
// scan measured is removed; once the link leads to another home, nothing is.
TEST(CleanerLinkInPath, CacheUnderALinkedHomeGoesOnlyWhileItIsTheScannedFolder)
{
    TempTree tree;
    tree.fileOfSize("disk/user/.npm/_cacache/a.bin", 8192);
    tree.fileOfSize("disk/other/.npm/_cacache/b.bin", 8192);
    tree.symlink("disk/user", "home");
    const std::string item = tree.path("home/.npm");
    const EntryIdentity scanned = identityOf(item);
    CleanerEnvironment environment;
    environment.home = tree.path("home");

    tree.remove("home");
    tree.symlink("disk/other", "home");
    const TreeSnapshot before = snapshotTree(tree.root());
    const CleanOutcome swapped = CleanerService::deleteItem(
        { "npm cache", item, 8192, false, {}, scanned }, {}, environment);
    EXPECT_EQ(swapped.status, Status::ChangedSinceScan);
    EXPECT_EQ(snapshotTree(tree.root()), before);

    tree.remove("home");
    tree.symlink("disk/user", "home");
    const CleanOutcome outcome = CleanerService::deleteItem(
        { "npm cache", item, 8192, false, {}, scanned }, {}, environment);
    EXPECT_EQ(outcome.status, Status::Removed);
    EXPECT_FALSE(exists(tree, "disk/user/.npm"));
    EXPECT_TRUE(exists(tree, "disk/other/.npm/_cacache/b.bin"));
}
