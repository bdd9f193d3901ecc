#include "engines/CleanerService.h"
#include "engines/RemovalFixtures.h"
#include "support/LogCapture.h"
#include "support/TempTree.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

// What the cleaner hands back for the screens: every outcome as data, with the bytes really
// freed and what remains, and one log line naming the whole path.

using Status = CleanOutcome::Status;

namespace {

bool exists(const std::string &path)
{
    struct stat info
    {
    };
    return ::lstat(path.c_str(), &info) == 0;
}

FileIdentity identityOf(const std::string &path)
{
    struct stat info
    {
    };
    EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
    return FileIdentity::fromStat(info);
}

struct OutcomeFixture
{
    TempTree tree;
    FailingCalls calls;
    CleanerEnvironment environment;

    OutcomeFixture()
    {
        tree.file("outside/keep.txt", "keep me");
        environment.home = tree.path("home");
        environment.calls = &calls;
    }
};

} // namespace

// What a cleaning gives back. A link frees its own blocks: none while its target fits in the
// inode (about 60 bytes on ext4), one block for a longer one, so a deep temporary folder decides.
enum class Frees { Nothing, Something, TheLinksOwnBlocks };

struct OutcomeCase
{
    const char *name;
    void (*setup)(OutcomeFixture &);
    const char *path; // relative to the tree; the item a cache cleaning is given
    Status status;
    Frees frees;
    std::vector<std::string> remaining; // relative to the tree
    const char *logLine; // before the whole path
};

void PrintTo(const OutcomeCase &c, std::ostream *os)
{
    *os << c.name;
}

class CleanerOutcomes : public ::testing::TestWithParam<OutcomeCase>
{
};

TEST_P(CleanerOutcomes, SayWhatWasRemovedWhatRemainsAndWhy)
{
    const OutcomeCase &c = GetParam();
    OutcomeFixture fixture;
    c.setup(fixture);
    const std::string path = fixture.tree.path(c.path);
    struct stat before
    {
    };
    ASSERT_TRUE(c.frees != Frees::TheLinksOwnBlocks || ::lstat(path.c_str(), &before) == 0);
    LogCapture log("Cleaner");

    const CleanOutcome outcome = CleanerService::deleteItem(
        { "npm cache", path, 4242, false, {} }, {}, fixture.environment);

    EXPECT_EQ(outcome.status, c.status);
    EXPECT_EQ(outcome.path, path);
    EXPECT_EQ(outcome.scannedBytes, 4242);
    switch (c.frees) {
    case Frees::Nothing:
        EXPECT_EQ(outcome.freedBytes, 0);
        break;
    case Frees::Something:
        EXPECT_GT(outcome.freedBytes, 0);
        break;
    case Frees::TheLinksOwnBlocks:
        EXPECT_EQ(outcome.freedBytes, static_cast<std::int64_t>(before.st_blocks) * 512);
        break;
    }
    std::vector<std::string> remaining;
    for (const std::string &relative : c.remaining)
        remaining.push_back(fixture.tree.path(relative));
    std::vector<std::string> reported = outcome.remaining;
    std::sort(reported.begin(), reported.end()); // listing order
    EXPECT_EQ(reported, remaining);
    EXPECT_EQ(outcome.remainingCount, remaining.size());
    // One outcome line; a partial removal also names each entry that failed, one line each.
    EXPECT_EQ(log.startingWith(c.logLine + path).size(), 1u);
    EXPECT_EQ(log.texts().size(), 1 + remaining.size());
    EXPECT_TRUE(exists(fixture.tree.path("outside/keep.txt")));
}

INSTANTIATE_TEST_SUITE_P(Items, CleanerOutcomes,
    ::testing::Values(
        OutcomeCase { "Removed",
            [](OutcomeFixture &f) { f.tree.fileOfSize("home/.npm/_cacache/index", 8192); },
            "home/.npm", Status::Removed, Frees::Something, {}, "Deleted: npm cache at " },
        OutcomeCase { "Missing", [](OutcomeFixture &) {}, "home/.npm", Status::Missing,
            Frees::Nothing, {}, "Nothing to delete at " },
        OutcomeCase { "PartlyRemoved",
            [](OutcomeFixture &f) {
                f.tree.fileOfSize("home/.npm/gone.bin", 8192);
                f.tree.file("home/.npm/a/stuck.bin", "stuck");
                f.tree.file("home/.npm/b/stuck.bin", "stuck");
                f.calls.failUnlinkOf = "stuck.bin";
            },
            "home/.npm", Status::PartlyRemoved, Frees::Something,
            { "home/.npm/a/stuck.bin", "home/.npm/b/stuck.bin" }, "Could not fully remove " },
        OutcomeCase { "RefusedByTheCatalogueRule",
            [](OutcomeFixture &f) { f.tree.file("home/Documents/thesis.tex", "mine"); },
            "home/Documents", Status::RefusedByRule, Frees::Nothing, {},
            "Blocked deletion of unsafe path: " },
        OutcomeCase { "LinkOnly",
            [](OutcomeFixture &f) {
                f.tree.dir("home");
                f.tree.symlink(f.tree.path("outside"), "home/.npm");
            },
            "home/.npm", Status::LinkRemoved, Frees::TheLinksOwnBlocks, {}, "Removed link " }),
    [](const auto &info) { return std::string(info.param.name); });

// Refusals that used to return 0 in silence, or log a path cut short at a NUL byte: each now
// logs one line holding the whole path, non-printable bytes escaped.
TEST(CleanerOutcomes, RefusalsLogTheWholePathEscaped)
{
    OutcomeFixture fixture;
    const std::string google = fixture.tree.path("home/Library/Caches/Google");
    fixture.tree.file("home/Library/Caches/Google/AndroidStudio/keep.txt", "keep");
    const std::string nulPath = google + "/AndroidStudio" + std::string(1, '\0') + "x";
    LogCapture log;

    const CleanOutcome nul = CleanerService::deleteItem(
        { "Android Studio", nulPath, 1, false, {} }, {}, fixture.environment);
    const CleanOutcome relative = CleanerService::deleteNodeModules(
        { "proj", "proj/node_modules", 1 }, {}, fixture.environment);
    const CleanOutcome control = CleanerService::deleteFile(
        fixture.tree.path("home/new\nline\x7f.bin"), 1, std::nullopt, fixture.environment);

    EXPECT_EQ(nul.status, Status::RefusedByRule);
    EXPECT_EQ(relative.status, Status::RefusedByRule);
    EXPECT_EQ(control.status, Status::Missing);
    EXPECT_TRUE(exists(google + "/AndroidStudio/keep.txt"));
    const std::string escaped = google + "/AndroidStudio\\x00x";
    EXPECT_EQ(log.texts("PathConstants"),
        std::vector<std::string> { "Path rejected by safety check: " + escaped });
    EXPECT_EQ(log.texts("Cleaner"),
        (std::vector<std::string> { "Blocked deletion of unsafe path: " + escaped,
            "Failed to delete proj/node_modules: not an absolute path",
            "Nothing to delete at " + fixture.tree.path("home/new\\x0aline\\x7f.bin") }));
}

// The keep-one-copy rule of a duplicate group: three identical files a, b, c (a first), some
// selected, then something happens to the files before the cleaning starts.
struct GroupCase
{
    const char *name;
    std::vector<bool> selected; // a, b, c
    void (*afterScan)(TempTree &);
    std::vector<Status> statuses; // a, b, c
};

void PrintTo(const GroupCase &c, std::ostream *os)
{
    *os << c.name;
}

class DuplicateGroupCleaning : public ::testing::TestWithParam<GroupCase>
{
};

TEST_P(DuplicateGroupCleaning, NeverDeletesTheLastCopyOfTheContent)
{
    const GroupCase &c = GetParam();
    OutcomeFixture fixture;
    const std::vector<std::string> names { "a.bin", "b.bin", "c.bin" };
    std::vector<CleanerService::DuplicateCopy> copies;
    for (std::size_t i = 0; i < names.size(); ++i) {
        fixture.tree.fileOfSize("home/" + names[i], 6000, 's');
        const std::string path = fixture.tree.path("home/" + names[i]);
        copies.push_back({ path, identityOf(path), c.selected[i] });
    }
    c.afterScan(fixture.tree);
    std::vector<bool> existed;
    for (const CleanerService::DuplicateCopy &copy : copies)
        existed.push_back(exists(copy.path));
    LogCapture log("Cleaner");

    const std::vector<CleanOutcome> outcomes
        = CleanerService::deleteDuplicateCopies(copies, fixture.environment);

    ASSERT_EQ(outcomes.size(), copies.size());
    bool someCopyLeft = false;
    for (std::size_t i = 0; i < copies.size(); ++i) {
        EXPECT_EQ(outcomes[i].path, copies[i].path);
        EXPECT_EQ(outcomes[i].status, c.statuses[i]) << names[i];
        const bool deleted = c.statuses[i] == Status::Removed;
        EXPECT_EQ(exists(copies[i].path), !deleted && existed[i]) << names[i];
        EXPECT_EQ(outcomes[i].freedBytes > 0, deleted) << names[i];
        someCopyLeft = someCopyLeft || !deleted;
    }
    EXPECT_TRUE(someCopyLeft);
    std::size_t acted = 0;
    for (Status status : c.statuses)
        acted += status != Status::NotSelected;
    EXPECT_EQ(log.texts().size(), acted) << "one line per copy the call acted on";
}

namespace {

void nothing(TempTree &) { }

// The kept copy rewritten with the same length and its modification time set back.
void rewriteFirstKeepingTimes(TempTree &tree)
{
    rewriteKeepingTimes(tree, "home/a.bin", std::string(6000, 'E'));
}

} // namespace

INSTANTIATE_TEST_SUITE_P(Selections, DuplicateGroupCleaning,
    ::testing::Values(GroupCase { "None", { false, false, false }, nothing,
                          { Status::NotSelected, Status::NotSelected, Status::NotSelected } },
        GroupCase { "ExtrasOnly", { false, true, true }, nothing,
            { Status::NotSelected, Status::Removed, Status::Removed } },
        GroupCase { "AllCopiesKeepTheFirst", { true, true, true }, nothing,
            { Status::KeptAsLastCopy, Status::Removed, Status::Removed } },
        GroupCase { "FirstOnly", { true, false, false }, nothing,
            { Status::Removed, Status::NotSelected, Status::NotSelected } },
        GroupCase { "KeptCopyEditedAfterTheScan", { false, true, true },
            [](TempTree &t) { t.append("home/a.bin", "edited"); },
            { Status::NotSelected, Status::KeptCopyChanged, Status::KeptCopyChanged } },
        GroupCase { "KeptCopyRewrittenWithItsTimeSetBack", { false, true, true },
            rewriteFirstKeepingTimes,
            { Status::NotSelected, Status::KeptCopyChanged, Status::KeptCopyChanged } },
        GroupCase { "KeptCopyDeletedAfterTheScan", { false, true, true },
            [](TempTree &t) { t.remove("home/a.bin"); },
            { Status::NotSelected, Status::KeptCopyChanged, Status::KeptCopyChanged } },
        GroupCase { "KeptCopyReplacedByALink", { false, true, true },
            [](TempTree &t) {
                t.remove("home/a.bin");
                t.symlink("b.bin", "home/a.bin");
            },
            { Status::NotSelected, Status::KeptCopyChanged, Status::KeptCopyChanged } },
        GroupCase { "AllCopiesWithTheFirstEdited", { true, true, true },
            [](TempTree &t) { t.append("home/a.bin", "edited"); },
            { Status::KeptAsLastCopy, Status::KeptCopyChanged, Status::KeptCopyChanged } },
        GroupCase { "OneOfTwoKeptCopiesEdited", { false, false, true },
            [](TempTree &t) { t.append("home/a.bin", "edited"); },
            { Status::NotSelected, Status::NotSelected, Status::Removed } },
        GroupCase { "SelectedCopyEdited", { false, true, true },
            [](TempTree &t) { t.append("home/b.bin", "edited"); },
            { Status::NotSelected, Status::ChangedSinceScan, Status::Removed } }),
    [](const auto &info) { return std::string(info.param.name); });

// Two paths of one file (a folder reached twice) are no two copies: keeping one while deleting
// the other would take the content with it.
TEST(DuplicateGroupCleaning, KeptCopyThatIsTheSameFileAsADeletedOneDoesNotCount)
{
    OutcomeFixture fixture;
    fixture.tree.fileOfSize("home/real/a.bin", 6000);
    fixture.tree.symlink("real", "home/alias");
    const std::string real = fixture.tree.path("home/real/a.bin");
    const std::string alias = fixture.tree.path("home/alias/a.bin");
    const std::vector<CleanerService::DuplicateCopy> copies { { alias, identityOf(real), false },
        { real, identityOf(real), true } };

    const std::vector<CleanOutcome> outcomes
        = CleanerService::deleteDuplicateCopies(copies, fixture.environment);

    EXPECT_EQ(outcomes[1].status, Status::KeptCopyChanged);
    EXPECT_TRUE(exists(real));
}

// Large Files lists each name of a hard-linked file as a row of its own. Selecting every name in
// one cleaning frees the file: the first removal changes the status-change time of the names
// left, which must not make them look changed since the scan. Its bytes count once, when the
// last name goes.
struct HardLinkCase
{
    const char *name;
    std::vector<const char *> selected; // in the order the cleaning removes them
    void (*afterScan)(TempTree &);
    std::vector<Status> statuses;
    bool freesTheFile;
};

void PrintTo(const HardLinkCase &c, std::ostream *os)
{
    *os << c.name;
}

class HardLinkedNames : public ::testing::TestWithParam<HardLinkCase>
{
};

TEST_P(HardLinkedNames, EveryNameSelectedFreesTheFileOnce)
{
    const HardLinkCase &c = GetParam();
    OutcomeFixture fixture;
    fixture.tree.fileOfSize("home/disk.img", 256 * 1024);
    fixture.tree.hardLink("home/disk.img", "home/backup/disk.img");
    struct stat file
    {
    };
    ASSERT_EQ(::lstat(fixture.tree.path("home/disk.img").c_str(), &file), 0);
    std::vector<FileIdentity> scanned;
    for (const char *name : c.selected)
        scanned.push_back(identityOf(fixture.tree.path(name)));
    c.afterScan(fixture.tree);

    CleanerService::FileCleaning run;
    std::int64_t freed = 0;
    for (std::size_t i = 0; i < c.selected.size(); ++i) {
        const std::string path = fixture.tree.path(c.selected[i]);
        const CleanOutcome outcome = CleanerService::deleteFile(
            path, scanned[i].size, scanned[i], fixture.environment, &run);
        EXPECT_EQ(outcome.status, c.statuses[i]) << c.selected[i];
        EXPECT_EQ(exists(path), !outcome.isGone()) << c.selected[i];
        // Only the removal of the last name releases anything.
        EXPECT_EQ(outcome.freedBytes > 0, c.freesTheFile && i + 1 == c.selected.size());
        freed += outcome.freedBytes;
    }
    EXPECT_EQ(freed, c.freesTheFile ? file.st_blocks * 512 : 0);
}

INSTANTIATE_TEST_SUITE_P(Selections, HardLinkedNames,
    ::testing::Values(HardLinkCase { "BothNames", { "home/disk.img", "home/backup/disk.img" },
                          nothing, { Status::Removed, Status::Removed }, true },
        HardLinkCase { "OneName", { "home/backup/disk.img" }, nothing, { Status::Removed }, false },
        HardLinkCase { "BothNamesRewrittenAfterTheScan",
            { "home/disk.img", "home/backup/disk.img" },
            [](TempTree &t) {
                rewriteKeepingTimes(t, "home/disk.img", std::string(256 * 1024, 'E'));
            },
            { Status::ChangedSinceScan, Status::ChangedSinceScan }, false }),
    [](const auto &info) { return std::string(info.param.name); });

// The duplicate scan leaves hard links out, but should two selected copies be names of one file,
// both go, and the content stays in the kept copy.
TEST(DuplicateGroupCleaning, SelectedCopiesThatAreOneFileAllGo)
{
    OutcomeFixture fixture;
    fixture.tree.fileOfSize("home/a.bin", 6000, 's');
    fixture.tree.fileOfSize("home/b.bin", 6000, 's');
    fixture.tree.hardLink("home/b.bin", "home/c.bin");
    std::vector<CleanerService::DuplicateCopy> copies;
    for (const char *name : { "home/a.bin", "home/b.bin", "home/c.bin" }) {
        const std::string path = fixture.tree.path(name);
        copies.push_back({ path, identityOf(path), path != fixture.tree.path("home/a.bin") });
    }

    const std::vector<CleanOutcome> outcomes
        = CleanerService::deleteDuplicateCopies(copies, fixture.environment);

    EXPECT_EQ(outcomes[1].status, Status::Removed);
    EXPECT_EQ(outcomes[2].status, Status::Removed);
    EXPECT_EQ(outcomes[1].freedBytes, 0);
    EXPECT_GT(outcomes[2].freedBytes, 0);
    EXPECT_TRUE(exists(fixture.tree.path("home/a.bin")));
}
