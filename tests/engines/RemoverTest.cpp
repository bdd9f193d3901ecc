/*
 * Exercises Remover::removeTree and Remover::removeFile on temporary trees, checking each report's
 * outcome, kind, progress fractions and remaining entries, and comparing snapshots to show that
 * nothing outside the item changed. Faults come from InjectedCalls, a FileSystemCalls subclass
 * passed as the last argument, which can fail chosen opens or unlinks or run a hook just before
 * each open to rearrange the tree in the middle of a walk. Parameterized suites cover tree shapes,
 * refused paths, partial failures and file identity checks. Standalone tests cover deep trees, a
 * lowered descriptor limit, and folders swapped or moved during removal.
 */
#include "engines/Remover.h"
#include "engines/RemovalFixtures.h"
#include "engines/TreeSnapshot.h"
#include "support/TempTree.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>

using Outcome = RemovalReport::Outcome;
using Kind = RemovalReport::Kind;

namespace {

// Uses lstat, so a dangling link still counts as existing and a link is never followed to its
// target.
bool exists(const std::string &path)
{
    struct stat info
    {
    };
    return ::lstat(path.c_str(), &info) == 0;
}

std::size_t openDescriptorCount()
{
    // The iterator holds its own descriptor while counting, so the number is only meaningful when
    // compared with another call made the same way.
    const std::filesystem::directory_iterator entries("/proc/self/fd");
    return static_cast<std::size_t>(std::distance(begin(entries), end(entries)));
}

// A tree with data beside the item, which every removal must leave exactly as it was.
void addOutside(TempTree &tree)
{
    // The outside folder and the sibling at the root sit beside the item, so a snapshot that
    // leaves out the item catches any stray change next to it.
    tree.file("outside/keep.txt", "keep me");
    tree.file("outside/sub/deep.txt", "deep");
    tree.file("sibling.txt", "sibling");
}

// Real calls, except for the names a test makes fail or hooks before an open.
struct InjectedCalls final : FileSystemCalls
{
    // Matched with namesEntry against the name given to unlinkAt; the empty check below turns this
    // fault off.
    std::string failUnlinkOf;
    // Compared exactly with the name passed to openAt, so it applies at every depth where that
    // name is opened.
    std::string failOpenOf;
    // Receives the name exactly as the remover passes it, including "..", so a test can move
    // entries just before they are opened.
    std::function<void(const std::string &)> beforeOpen;

    int openAt(int dirFd, const char *name, int flags) const override
    {
        // The hook runs before the failure check, so it also fires for a name that is about to
        // fail.
        if (beforeOpen)
            beforeOpen(name);
        if (name == failOpenOf) {
            // Setting errno before returning -1 makes the fault look like a real permission denial
            // to the caller.
            errno = EACCES;
            return -1;
        }
        return FileSystemCalls::openAt(dirFd, name, flags);
    }
    int unlinkAt(int dirFd, const char *name, int flags) const override
    {
        if (!failUnlinkOf.empty() && namesEntry(name, failUnlinkOf)) {
            // EPERM is what FileThatCannotBeUnlinkedIsReported expects to see as strerror text in
            // the report's error.
            errno = EPERM;
            return -1;
        }
        return FileSystemCalls::unlinkAt(dirFd, name, flags);
    }
};

// A named function so that it can be stored in the afterScan function pointer of a
// RemoverFileCase.
void rewriteItemKeepingTimes(TempTree &tree)
{
    rewriteKeepingTimes(tree, "item", "DATA");
}

} // namespace

struct RemoverTreeCase
{
    const char *name;
    void (*setup)(TempTree &);
    const char *suffix; // appended to the item's path
    Outcome outcome;
    Kind kind;
    // Fractions in the order the callback received them: one per top-level entry of a folder, then
    // a final 1.0. NestedFolder has a.txt, b and .hidden at the top, so it gives 1/3, 2/3, 1.0 and
    // then 1.0 again; files, links and fifos report nothing.
    std::vector<double> progress;
};

class RemoverTree : public ::testing::TestWithParam<RemoverTreeCase>
{
};

TEST_P(RemoverTree, RemovesOnlyTheItem)
{
    TempTree tree;
    addOutside(tree);
    GetParam().setup(tree);
    const std::string item = tree.path("item");
    // Taken with the item left out, so it can still be compared after the item is gone.
    const TreeSnapshot before = snapshotTree(tree.root(), item);

    std::vector<double> progress;
    // The suffix tests spellings of the same item; "/" turns the path into ".../item/", which must
    // still remove the folder itself.
    const RemovalReport report = Remover::removeTree(
        item + GetParam().suffix, std::nullopt, [&](double f) { progress.push_back(f); });

    EXPECT_EQ(report.outcome, GetParam().outcome);
    EXPECT_EQ(report.kind, GetParam().kind);
    EXPECT_EQ(progress, GetParam().progress);
    EXPECT_FALSE(exists(item));
    // Even a successful removal must report no remaining entries.
    EXPECT_EQ(report.remainingCount, 0u);
    EXPECT_EQ(snapshotTree(tree.root(), item), before);
}

// An empty folder reports only the final 1.0. TrailingSlash has one entry, so it gives 1.0 twice.
// NonUtf8Names has two top-level entries, so it gives 0.5, 1.0, 1.0. A link to the outside folder
// is removed as a link, and the snapshot proves its target survives.
INSTANTIATE_TEST_SUITE_P(Items, RemoverTree,
    ::testing::Values(RemoverTreeCase { "NestedFolder",
                          [](TempTree &t) {
                              t.file("item/a.txt", "a");
                              t.file("item/b/c.txt", "c");
                              t.file("item/b/d/e.txt", "e");
                              t.file("item/.hidden", "h");
                          },
                          "", Outcome::Removed, Kind::Directory, { 1.0 / 3, 2.0 / 3, 1.0, 1.0 } },
        RemoverTreeCase { "EmptyFolder", [](TempTree &t) { t.dir("item"); }, "", Outcome::Removed,
            Kind::Directory, { 1.0 } },
        RemoverTreeCase { "TrailingSlash", [](TempTree &t) { t.file("item/a", "a"); }, "/",
            Outcome::Removed, Kind::Directory, { 1.0, 1.0 } },
        RemoverTreeCase { "SingleFile", [](TempTree &t) { t.file("item", "x"); }, "",
            Outcome::Removed, Kind::RegularFile, {} },
        RemoverTreeCase { "LinkToOutsideFolder", [](TempTree &t) { t.symlink("outside", "item"); },
            "", Outcome::Removed, Kind::Link, {} },
        RemoverTreeCase { "DanglingLink", [](TempTree &t) { t.symlink("nowhere", "item"); }, "",
            Outcome::Removed, Kind::Link, {} },
        RemoverTreeCase { "LinksInsidePointOutside",
            [](TempTree &t) {
                t.symlink("../outside", "item/folder-link");
                t.symlink(t.path("outside/keep.txt"), "item/file-link");
                t.symlink("../../outside/sub", "item/nested/sub-link");
            },
            "", Outcome::Removed, Kind::Directory, { 1.0 / 3, 2.0 / 3, 1.0, 1.0 } },
        RemoverTreeCase { "NonUtf8Names",
            [](TempTree &t) {
                t.file("item/\xff\xfe.bin", "x");
                t.file("item/caf\xe9/\x80", "y");
            },
            "", Outcome::Removed, Kind::Directory, { 0.5, 1.0, 1.0 } },
        RemoverTreeCase { "Fifo",
            [](TempTree &t) { ASSERT_EQ(::mkfifo(t.path("item").c_str(), 0644), 0); }, "",
            Outcome::Removed, Kind::Other, {} },
        RemoverTreeCase { "Missing", [](TempTree &) {}, "", Outcome::Missing, Kind::None, {} }),
    [](const auto &info) { return std::string(info.param.name); });

// Paths that name no entry of their own: each is refused by both calls before anything changes.
// A relative path would depend on the working folder, and the kernel stops reading a path at a
// NUL byte, so "item\0/a" would reach "item/a".
struct RemoverRefusalCase
{
    const char *name;
    // Builds the offending path from the tree, since most cases need its absolute location.
    std::string (*path)(const TempTree &);
};

class RemoverRefusal : public ::testing::TestWithParam<RemoverRefusalCase>
{
};

TEST_P(RemoverRefusal, TouchesNothing)
{
    TempTree tree;
    addOutside(tree);
    tree.file("item/a", "a");
    const std::string path = GetParam().path(tree);
    const TreeSnapshot before = snapshotTree(tree.root());

    // removeTree runs first and must change nothing, so removeFile then sees the same tree.
    EXPECT_EQ(Remover::removeTree(path, std::nullopt, {}).outcome, Outcome::Refused);
    EXPECT_EQ(Remover::removeFile(path, std::nullopt).outcome, Outcome::Refused);
    EXPECT_EQ(snapshotTree(tree.root()), before);
}

// EndsInDotDot would name the tree root and EndsInDot the item itself, yet neither path names an
// entry of its own.
INSTANTIATE_TEST_SUITE_P(Paths, RemoverRefusal,
    ::testing::Values(
        RemoverRefusalCase { "Empty", [](const TempTree &) { return std::string(); } },
        RemoverRefusalCase { "Relative",
            [](const TempTree &t) {
                // Thirty-two "../" climb to "/" from any working folder up to that depth, so the
                // path would reach item/a if it were resolved; it is still relative and must be
                // refused.
                std::string up;
                for (int i = 0; i < 32; ++i)
                    up += "../";
                // substr(1) drops the leading slash of the absolute path.
                return up + t.path("item/a").substr(1);
            } },
        RemoverRefusalCase { "EmbeddedNul",
            [](const TempTree &t) { return t.path("item") + std::string(1, '\0') + "/a"; } },
        RemoverRefusalCase { "EndsInDotDot", [](const TempTree &t) { return t.path("item/.."); } },
        RemoverRefusalCase { "EndsInDot", [](const TempTree &t) { return t.path("item/."); } }),
    [](const auto &info) { return std::string(info.param.name); });

struct RemoverFailureCase
{
    const char *name;
    const char *failUnlinkOf;
    const char *failOpenOf;
    // Listed in the order the report is expected to give them.
    std::vector<std::string> remaining; // relative to the tree
    // Entries that must be absent after the removal, even though the removal failed.
    std::vector<std::string> gone;
};

class RemoverFailure : public ::testing::TestWithParam<RemoverFailureCase>
{
};

// Whatever cannot be removed is reported, the rest goes, and the item does not count as removed.
TEST_P(RemoverFailure, ReportsWhatRemains)
{
    TempTree tree;
    addOutside(tree);
    tree.file("item/a.txt", "a");
    tree.file("item/b/stuck.txt", "s");
    tree.file("item/b/ok.txt", "o");
    tree.file("item/c/locked/inner.txt", "i");
    tree.dir("item/d/empty");
    const std::string item = tree.path("item");
    const TreeSnapshot before = snapshotTree(tree.root(), item);
    InjectedCalls calls;
    calls.failUnlinkOf = GetParam().failUnlinkOf;
    // An empty failUnlinkOf turns off the unlink fault, as InjectedCalls checks.
    calls.failOpenOf = GetParam().failOpenOf;

    std::vector<double> progress;
    // The injected calls are the fourth argument; without them the real FileSystemCalls are used.
    const RemovalReport report = Remover::removeTree(
        item, std::nullopt, [&](double f) { progress.push_back(f); }, calls);

    EXPECT_EQ(report.outcome, Outcome::Failed);
    // The item has four top-level entries (a.txt, b, c, d), so progress steps by 0.25 and ends
    // with the final 1.0 even though one entry fails.
    EXPECT_EQ(progress, (std::vector<double> { 0.25, 0.5, 0.75, 1.0, 1.0 }));
    std::vector<std::string> expected;
    for (const std::string &relative : GetParam().remaining) {
        expected.push_back(tree.path(relative));
        EXPECT_TRUE(exists(tree.path(relative))) << relative;
    }
    EXPECT_EQ(report.remaining, expected);
    // remainingCount must agree with the length of the list.
    EXPECT_EQ(report.remainingCount, expected.size());
    EXPECT_FALSE(report.error.empty());
    for (const std::string &relative : GetParam().gone)
        EXPECT_FALSE(exists(tree.path(relative))) << relative;
    // The failure must stay inside the item.
    EXPECT_EQ(snapshotTree(tree.root(), item), before);
}

// Only the entry that stuck is reported, not its parent folders: a failed open of "locked" reports
// item/c/locked, while item/c is neither reported nor required to be gone. Failing unlinkAt on
// "empty" also blocks that folder's removal, so unlinkAt removes folders too.
INSTANTIATE_TEST_SUITE_P(Faults, RemoverFailure,
    ::testing::Values(
        RemoverFailureCase { "FileCannotBeUnlinked", "stuck.txt", "", { "item/b/stuck.txt" },
            { "item/a.txt", "item/b/ok.txt", "item/c", "item/d" } },
        RemoverFailureCase { "FolderCannotBeOpened", "", "locked", { "item/c/locked" },
            { "item/a.txt", "item/b", "item/d" } },
        RemoverFailureCase { "EmptyFolderCannotBeRemoved", "empty", "", { "item/d/empty" },
            { "item/a.txt", "item/b", "item/c" } }),
    [](const auto &info) { return std::string(info.param.name); });

TEST(Remover, UnreadableEmptyFolderIsStillRemoved)
{
    TempTree tree;
    tree.file("item/a.txt", "a");
    tree.dir("item/sealed");
    InjectedCalls calls;
    // The open of "sealed" fails, yet the outcome stays Removed, because an empty folder can be
    // removed without listing it.
    calls.failOpenOf = "sealed";
    EXPECT_EQ(
        Remover::removeTree(tree.path("item"), std::nullopt, {}, calls).outcome, Outcome::Removed);
}

// A folder inside the item is swapped for a link to the outside between the listing and the
// descent: the walk must notice, leave the link's target alone and report the entry.
TEST(Remover, FolderSwappedForALinkDuringRemovalIsNotFollowed)
{
    TempTree tree;
    addOutside(tree);
    tree.file("item/sub/x.txt", "x");
    tree.dir("moved");
    const std::string item = tree.path("item");
    InjectedCalls calls;
    calls.beforeOpen = [&](const std::string &name) {
        // The exists check makes the swap happen only once; the real folder is moved aside and a
        // link to the outside takes its name.
        if (name == "sub" && !exists(tree.path("moved/sub"))) {
            ASSERT_EQ(::rename(tree.path("item/sub").c_str(), tree.path("moved/sub").c_str()), 0);
            tree.symlink(tree.path("outside"), "item/sub");
        }
    };
    const TreeSnapshot outside = snapshotTree(tree.path("outside"));

    const RemovalReport report = Remover::removeTree(item, std::nullopt, {}, calls);

    EXPECT_EQ(report.outcome, Outcome::Failed);
    // The link left in place of the folder is what gets reported.
    EXPECT_EQ(report.remaining, std::vector<std::string> { item + "/sub" });
    EXPECT_EQ(snapshotTree(tree.path("outside")), outside);
    // The moved folder keeps its file, since the walk did not follow the link back to it.
    EXPECT_TRUE(exists(tree.path("moved/sub/x.txt")));
}

TEST(Remover, RemovesADeepTreeAndCountsFreedBytes)
{
    TempTree tree;
    std::string relative = "item";
    for (int level = 0; level < 500; ++level)
        relative += "/d";
    tree.fileOfSize(relative + "/data.bin", 64 * 1024);
    tree.fileOfSize("item/top.bin", 8192);

    const RemovalReport report = Remover::removeTree(tree.path("item"), std::nullopt, {});

    EXPECT_EQ(report.outcome, Outcome::Removed);
    // 64 KiB plus 8 KiB is the least the two files occupy; removedBytes counts allocated blocks,
    // so it may be larger.
    EXPECT_GE(report.removedBytes, 72 * 1024);
    EXPECT_FALSE(exists(tree.path("item")));
}

// Far deeper than the descriptors a process may hold open (desktop sessions default to 1024):
// the removal must neither run out of descriptors nor of stack. The tree is built through
// descriptors because its paths are longer than the kernel takes in one call.
TEST(Remover, RemovesATreeDeeperThanTheDescriptorLimit)
{
    constexpr int Depth = 2500;
    TempTree tree;
    tree.dir("item");
    // Each level is created and opened relative to the previous one, and the previous descriptor
    // is closed at once, so only one is held while building.
    int fd = ::open(tree.path("item").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    for (int level = 0; level < Depth; ++level) {
        ASSERT_EQ(::mkdirat(fd, "d", 0755), 0);
        const int child = ::openat(fd, "d", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ::close(fd);
        ASSERT_GE(child, 0);
        fd = child;
    }
    const int file = ::openat(fd, "data.bin", O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    ::close(fd);
    ASSERT_GE(file, 0);
    const std::string block(64 * 1024, 'x');
    ASSERT_EQ(::write(file, block.data(), block.size()), static_cast<ssize_t>(block.size()));
    ::close(file);

    struct rlimit saved
    {
    };
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
    struct rlimit lowered = saved;
    // Lowered to 256, far below the 2500 levels, so the removal cannot keep one descriptor open
    // per level.
    lowered.rlim_cur = 256;
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &lowered), 0);
    const std::size_t descriptors = openDescriptorCount();
    const RemovalReport report = Remover::removeTree(tree.path("item"), std::nullopt, {});
    // An equal count before and after shows that no descriptor leaked.
    EXPECT_EQ(openDescriptorCount(), descriptors);
    ::setrlimit(RLIMIT_NOFILE, &saved);

    EXPECT_EQ(report.outcome, Outcome::Removed) << report.error;
    // At least the 64 KiB written to data.bin.
    EXPECT_GE(report.removedBytes, 64 * 1024);
    EXPECT_FALSE(exists(tree.path("item")));
}

// Deep folders are left closed and found again through ".." of the folder below. One of them is
// moved away meanwhile: the walk must notice that ".." no longer leads to the folder it left
// and stop there, rather than remove entries from wherever the moved folder now lies.
TEST(Remover, FolderMovedWhileClosedIsNotFoundAgainElsewhere)
{
    TempTree tree;
    addOutside(tree);
    std::string relative = "item";
    for (int level = 0; level < 40; ++level)
        relative += "/d";
    tree.file(relative + "/data.bin", "data");
    tree.dir("moved");
    InjectedCalls calls;
    calls.beforeOpen = [&](const std::string &name) {
        // The first open of ".." moves item/d/d away, while the walk is deep inside it.
        if (name == ".." && !exists(tree.path("moved/d"))) {
            ASSERT_EQ(::rename(tree.path("item/d/d").c_str(), tree.path("moved/d").c_str()), 0);
        }
    };
    const TreeSnapshot outside = snapshotTree(tree.path("outside"));
    const std::size_t descriptors = openDescriptorCount();

    const RemovalReport report = Remover::removeTree(tree.path("item"), std::nullopt, {}, calls);

    EXPECT_EQ(openDescriptorCount(), descriptors);
    EXPECT_EQ(report.outcome, Outcome::Failed);
    // The walk stops at item/d, the last folder it can still trust, and reports that folder.
    EXPECT_EQ(report.remaining, std::vector<std::string> { tree.path("item/d") });
    EXPECT_TRUE(exists(tree.path("moved/d")));
    // Everything left inside item/d is not removed elsewhere, and the moved folder is left intact.
    EXPECT_TRUE(exists(tree.path("item/d")));
    EXPECT_EQ(snapshotTree(tree.path("outside")), outside);
}

struct RemoverFileCase
{
    const char *name;
    void (*setup)(TempTree &);
    // If true, the identity is read with lstat before afterScan runs, the way a scan would record
    // it.
    bool passIdentity;
    // Changes the item after its identity was taken, to simulate a change since the scan.
    void (*afterScan)(TempTree &);
    Outcome outcome;
    Kind kind;
};

class RemoverFile : public ::testing::TestWithParam<RemoverFileCase>
{
};

TEST_P(RemoverFile, RemovesOnlyAFileOrALink)
{
    TempTree tree;
    addOutside(tree);
    GetParam().setup(tree);
    const std::string item = tree.path("item");
    std::optional<FileIdentity> identity;
    // For Missing, lstat fails and no identity is passed, even if passIdentity were set.
    if (struct stat info {}; GetParam().passIdentity && ::lstat(item.c_str(), &info) == 0)
        identity = FileIdentity::fromStat(info);
    GetParam().afterScan(tree);
    const TreeSnapshot before = snapshotTree(tree.root());
    // The full snapshot checks refusals; this one, without the item, checks removals.
    const TreeSnapshot outside = snapshotTree(tree.root(), item);

    const RemovalReport report = Remover::removeFile(item, identity);

    EXPECT_EQ(report.outcome, GetParam().outcome);
    EXPECT_EQ(report.kind, GetParam().kind);
    if (report.outcome == Outcome::Removed) {
        EXPECT_FALSE(exists(item));
        EXPECT_EQ(snapshotTree(tree.root(), item), outside);
    } else {
        EXPECT_EQ(snapshotTree(tree.root()), before); // refused: nothing at all changed
    }
}

// Appending changes the size and setting the mtime changes the time, so both are refused against
// the recorded identity. A file replaced by a link is refused and reports Kind::Link, the kind
// found now. removeFile refuses folders and fifos that removeTree would remove. A removed link
// leaves its target intact.
INSTANTIATE_TEST_SUITE_P(Items, RemoverFile,
    ::testing::Values(RemoverFileCase { "RegularFile", [](TempTree &t) { t.file("item", "data"); },
                          false, [](TempTree &) {}, Outcome::Removed, Kind::RegularFile },
        RemoverFileCase { "FileAsScanned", [](TempTree &t) { t.file("item", "data"); }, true,
            [](TempTree &) {}, Outcome::Removed, Kind::RegularFile },
        RemoverFileCase { "FileRewrittenSinceScan", [](TempTree &t) { t.file("item", "data"); },
            true, [](TempTree &t) { t.append("item", "more"); }, Outcome::Refused,
            Kind::RegularFile },
        RemoverFileCase { "FileTouchedSinceScan", [](TempTree &t) { t.file("item", "data"); }, true,
            [](TempTree &t) { t.setMtime("item", 1000); }, Outcome::Refused, Kind::RegularFile },
        RemoverFileCase { "FileRewrittenWithItsTimesSetBack",
            [](TempTree &t) { t.file("item", "data"); }, true, rewriteItemKeepingTimes,
            Outcome::Refused, Kind::RegularFile },
        RemoverFileCase { "LinkRemovedAsLink",
            [](TempTree &t) { t.symlink("outside/keep.txt", "item"); }, false, [](TempTree &) {},
            Outcome::Removed, Kind::Link },
        RemoverFileCase { "FileReplacedByLinkSinceScan",
            [](TempTree &t) { t.file("item", "data"); }, true,
            [](TempTree &t) {
                t.remove("item");
                t.symlink("outside/keep.txt", "item");
            },
            Outcome::Refused, Kind::Link },
        RemoverFileCase { "Folder", [](TempTree &t) { t.file("item/inside.txt", "i"); }, false,
            [](TempTree &) {}, Outcome::Refused, Kind::Directory },
        RemoverFileCase { "Fifo",
            [](TempTree &t) { ASSERT_EQ(::mkfifo(t.path("item").c_str(), 0644), 0); }, false,
            [](TempTree &) {}, Outcome::Refused, Kind::Other },
        RemoverFileCase {
            "Missing", [](TempTree &) {}, false, [](TempTree &) {}, Outcome::Missing, Kind::None }),
    [](const auto &info) { return std::string(info.param.name); });

TEST(Remover, FileThatCannotBeUnlinkedIsReported)
{
    TempTree tree;
    tree.file("item", "data");
    InjectedCalls calls;
    calls.failUnlinkOf = "item";
    // The injected unlink failure is the only reason this removal fails.
    const RemovalReport report = Remover::removeFile(tree.path("item"), std::nullopt, calls);
    EXPECT_EQ(report.outcome, Outcome::Failed);
    // The error is the strerror text of the errno set by the failing call.
    EXPECT_EQ(report.error, std::strerror(EPERM));
    EXPECT_TRUE(exists(tree.path("item")));
}
