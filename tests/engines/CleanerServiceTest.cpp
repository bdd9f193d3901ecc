/*
 * Tests the cleaner's removal calls against a temporary tree holding a fake home and an outside
 * folder that no cleaning may touch. Each test builds a CleanerFixture and lays out files. It may
 * arm FailingCalls so that chosen unlinks fail, then calls one CleanerService entry point. It
 * checks the returned CleanOutcome, the lines captured under "Cleaner" and tree snapshots taken
 * before the call. Parameterised suites cover each item kind's naming rule, progress fractions,
 * hostile item shapes crossed with all three kinds, single files, and pruning through a shell
 * script named docker.
 */
#include "engines/CleanerService.h"
#include "engines/CountingRunner.h"
#include "engines/RemovalFixtures.h"
#include "engines/TreeSnapshot.h"
#include "support/LogCapture.h"
#include "support/TempTree.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <atomic>
#include <cerrno>
#include <fstream>
#include <sstream>

using namespace std::chrono_literals;
using Status = CleanOutcome::Status;

namespace {

enum class ItemKind { Cache, NodeModules, Project };

// lstat rather than stat, so a link counts as present even when its target is gone. A removed link
// then reads as gone while its target still exists.
bool exists(const std::string &path)
{
    struct stat info
    {
    };
    return ::lstat(path.c_str(), &info) == 0;
}

// A fake home inside a temporary tree, with data beside it that no cleaning may touch.
struct CleanerFixture
{
    TempTree tree;
    CleanerEnvironment environment;
    // Tests arm it through failUnlinkOf. The environment keeps only its address, so it lives in
    // the same fixture to last as long as every clean call.
    FailingCalls calls;

    // The files under outside and home sit beside every item path, so a removal that reaches past
    // its item shows up in the snapshots.
    CleanerFixture()
    {
        tree.file("outside/keep.txt", "keep me");
        tree.file("outside/sub/deep.txt", "deep");
        tree.file("home/notes.txt", "notes");
        tree.file("home/proj/package.json", "{}");
        environment.home = tree.path("home");
        environment.calls = &calls;
    }

    // Sends one path through the entry point of the given kind, each taking its own record shape.
    // progress defaults to empty. The trailing return {} is reached only for a value outside the
    // three enumerators.
    CleanOutcome clean(ItemKind kind, const std::string &path, std::int64_t size,
        const CleanerService::Progress &progress = {})
    {
        switch (kind) {
        case ItemKind::Cache:
            return CleanerService::deleteItem(
                { "npm cache", path, size, false, {} }, progress, environment);
        case ItemKind::NodeModules:
            return CleanerService::deleteNodeModules({ "proj", path, size }, progress, environment);
        case ItemKind::Project:
            return CleanerService::deleteProjectGarbage(
                { "proj", "build", path, size }, progress, environment);
        }
        return {};
    }
};

// Where an item of each kind lives in the fake home.
std::string itemPath(ItemKind kind)
{
    switch (kind) {
    case ItemKind::Cache:
        return "home/.npm";
    case ItemKind::NodeModules:
        return "home/proj/node_modules";
    case ItemKind::Project:
        return "home/proj/build";
    }
    return {};
}

// Appended to the hostile case names to make each combined test name unique, e.g.
// LinkToOutsideFolderNodeModules.
const char *kindName(ItemKind kind)
{
    switch (kind) {
    case ItemKind::Cache:
        return "CacheItem";
    case ItemKind::NodeModules:
        return "NodeModules";
    case ItemKind::Project:
        return "ProjectFolder";
    }
    return "";
}

} // namespace

struct CleanerRuleCase
{
    const char *name;
    ItemKind kind;
    const char *folder; // made in the tree, with one file in it
    // A non-empty value lets a case name something other than the folder, such as the folder with
    // a trailing slash or its parent.
    const char *path; // what the item names; "" means the folder itself
    // When set, a pyvenv.cfg file is written into the folder, which is what lets an env folder
    // pass the project rule.
    bool holdsVenv;
    bool accepted;
    // Empty for accepted cases; for refused ones it is the exact error prefix before the path as
    // passed.
    const char *refusalLine; // with the path appended
};

class CleanerRules : public ::testing::TestWithParam<CleanerRuleCase>
{
};

TEST_P(CleanerRules, RemovesOnlyWhatItsKindAllows)
{
    CleanerFixture fixture;
    const CleanerRuleCase &rule = GetParam();
    fixture.tree.file(std::string(rule.folder) + "/data.bin", "payload");
    if (rule.holdsVenv)
        fixture.tree.file(std::string(rule.folder) + "/pyvenv.cfg", "home = /usr");
    // *rule.path is a test for an empty C string: "" falls back to the folder itself.
    const std::string path
        = *rule.path ? fixture.tree.path(rule.path) : fixture.tree.path(rule.folder);
    // The whole-tree snapshot is the baseline for refusals, which must leave every entry
    // unchanged. The second snapshot excludes the folder and is the baseline for removals.
    const TreeSnapshot before = snapshotTree(fixture.tree.root());
    const TreeSnapshot outside = snapshotTree(fixture.tree.root(), fixture.tree.path(rule.folder));
    LogCapture log("Cleaner");

    const CleanOutcome outcome = fixture.clean(rule.kind, path, 4096);

    EXPECT_EQ(outcome.scannedBytes, 4096);
    if (rule.accepted) {
        EXPECT_EQ(outcome.status, Status::Removed);
        EXPECT_GT(outcome.freedBytes, 0);
        EXPECT_FALSE(exists(fixture.tree.path(rule.folder)));
        // An accepted removal may change nothing but the folder and must log no error.
        EXPECT_EQ(snapshotTree(fixture.tree.root(), fixture.tree.path(rule.folder)), outside);
        EXPECT_TRUE(log.errors().empty());
    } else {
        EXPECT_EQ(outcome.status, Status::RefusedByRule);
        EXPECT_EQ(outcome.freedBytes, 0);
        EXPECT_EQ(snapshotTree(fixture.tree.root()), before);
        // A refusal logs exactly one error, its prefix followed by the path as given, trailing
        // slash included.
        EXPECT_EQ(log.errors(), std::vector<std::string> { rule.refusalLine + path });
    }
}

// Cache items are accepted only at their catalogue location under home, with or without a trailing
// slash. The same name outside home, a folder below a catalogue location, and home itself are
// refused. HomeItself first creates home/Documents so home is not empty.
INSTANTIATE_TEST_SUITE_P(CacheGuard, CleanerRules,
    ::testing::Values(
        CleanerRuleCase { "CatalogueLocation", ItemKind::Cache, "home/.npm", "", false, true, "" },
        CleanerRuleCase { "CatalogueLocationWithSlash", ItemKind::Cache, "home/.npm", "home/.npm/",
            false, true, "" },
        CleanerRuleCase { "AndroidStudioFolder", ItemKind::Cache,
            "home/.cache/Google/AndroidStudio2024.1", "", false, true, "" },
        CleanerRuleCase { "SameNameOutsideHome", ItemKind::Cache, "outside/.npm", "", false, false,
            "Blocked deletion of unsafe path: " },
        CleanerRuleCase { "BelowACatalogueLocation", ItemKind::Cache, "home/.npm/_cacache", "",
            false, false, "Blocked deletion of unsafe path: " },
        CleanerRuleCase { "HomeItself", ItemKind::Cache, "home/Documents", "home", false, false,
            "Blocked deletion of unsafe path: " }),
    [](const auto &info) { return std::string(info.param.name); });

// Only a path ending in exactly node_modules passes. node_modules_old and the project folder above
// it are refused with their own prefix.
INSTANTIATE_TEST_SUITE_P(NodeModulesName, CleanerRules,
    ::testing::Values(CleanerRuleCase { "NodeModules", ItemKind::NodeModules,
                          "home/proj/node_modules", "", false, true, "" },
        CleanerRuleCase { "NodeModulesWithSlash", ItemKind::NodeModules, "home/proj/node_modules",
            "home/proj/node_modules/", false, true, "" },
        CleanerRuleCase { "NodeModulesOld", ItemKind::NodeModules, "home/proj/node_modules_old", "",
            false, false, "Blocked deletion — not a node_modules path: " },
        CleanerRuleCase { "ProjectFolder", ItemKind::NodeModules, "home/proj", "", false, false,
            "Blocked deletion — not a node_modules path: " }),
    [](const auto &info) { return std::string(info.param.name); });

// build and .venv pass by name, and env passes only while it holds pyvenv.cfg. Build is refused,
// so the name match is case-sensitive.
INSTANTIATE_TEST_SUITE_P(ProjectFolderNames, CleanerRules,
    ::testing::Values(
        CleanerRuleCase { "Build", ItemKind::Project, "home/proj/build", "", false, true, "" },
        CleanerRuleCase { "HiddenVenv", ItemKind::Project, "home/proj/.venv", "", false, true, "" },
        CleanerRuleCase {
            "EnvHoldingAVenv", ItemKind::Project, "home/proj/env", "", true, true, "" },
        CleanerRuleCase { "EnvWithoutVenv", ItemKind::Project, "home/proj/env", "", false, false,
            "Blocked deletion — not a recognized garbage folder: " },
        CleanerRuleCase { "CapitalBuild", ItemKind::Project, "home/proj/Build", "", false, false,
            "Blocked deletion — not a recognized garbage folder: " },
        CleanerRuleCase { "Sources", ItemKind::Project, "home/proj/src", "", false, false,
            "Blocked deletion — not a recognized garbage folder: " }),
    [](const auto &info) { return std::string(info.param.name); });

struct CleanerProgressCase
{
    const char *name;
    void (*setup)(TempTree &, FailingCalls &);
    Status status;
    std::vector<double> progress;
};

class CleanerProgress : public ::testing::TestWithParam<CleanerProgressCase>
{
};

TEST_P(CleanerProgress, ReportsFractionsAsEntriesGo)
{
    CleanerFixture fixture;
    GetParam().setup(fixture.tree, fixture.calls);
    std::vector<CleanerService::CleanProgress> events;
    // The callback is bound to the item name and to position 2 of 5. Every event must carry those
    // values unchanged, with freedBytes 0, while subProgress moves.
    const auto progress = CleanerService::progressFor(
        [&](const CleanerService::CleanProgress &event) { events.push_back(event); }, "npm cache",
        2, 5);

    EXPECT_EQ(fixture.clean(ItemKind::Cache, fixture.tree.path("home/.npm"), 5000, progress).status,
        GetParam().status);

    std::vector<double> fractions;
    for (const CleanerService::CleanProgress &event : events) {
        fractions.push_back(event.subProgress);
        EXPECT_EQ(event.itemName, "npm cache");
        EXPECT_EQ(event.freedBytes, 0);
        EXPECT_EQ(event.completed, 2);
        EXPECT_EQ(event.total, 5);
    }
    EXPECT_EQ(fractions, GetParam().progress);
}

// Four top-level entries step by 0.25 and end with one more 1.0, five events in all. An empty
// folder or a lone file gives only the final 1.0, and a missing item gives no event.
INSTANTIATE_TEST_SUITE_P(Items, CleanerProgress,
    ::testing::Values(CleanerProgressCase { "FourEntries",
                          [](TempTree &t, FailingCalls &) {
                              for (const char *name : { "a", "b", "c", "d" })
                                  t.file(std::string("home/.npm/") + name, name);
                          },
                          Status::Removed, { 0.25, 0.5, 0.75, 1.0, 1.0 } },
        // The same sequence, but the item is not gone.
        CleanerProgressCase { "SecondEntryStuck",
            [](TempTree &t, FailingCalls &calls) {
                // Four folders each receive a file f, then all but b/f are removed. This leaves a,
                // c and d empty and b holding the one file whose unlink fails. The expected
                // fractions match FourEntries because they count the same four top-level entries.
                for (const char *name : { "a", "b", "c", "d" })
                    t.file(std::string("home/.npm/") + name + "/f", name);
                calls.failUnlinkOf = "f";
                t.file("home/.npm/b/f", "stuck");
                t.remove("home/.npm/a/f");
                t.remove("home/.npm/c/f");
                t.remove("home/.npm/d/f");
            },
            Status::PartlyRemoved, { 0.25, 0.5, 0.75, 1.0, 1.0 } },
        CleanerProgressCase { "EmptyFolder",
            [](TempTree &t, FailingCalls &) { t.dir("home/.npm"); }, Status::Removed, { 1.0 } },
        CleanerProgressCase { "SingleFile",
            [](TempTree &t, FailingCalls &) { t.file("home/.npm", "x"); }, Status::Removed,
            { 1.0 } },
        CleanerProgressCase { "Missing", [](TempTree &, FailingCalls &) {}, Status::Missing, {} }),
    [](const auto &info) { return std::string(info.param.name); });

TEST(CleanerService, FolderThatCannotBeFullyRemovedSaysWhatRemains)
{
    CleanerFixture fixture;
    fixture.tree.file("home/.npm/ok.txt", "ok");
    fixture.tree.file("home/.npm/deep/stuck.bin", "stuck");
    fixture.calls.failUnlinkOf = "stuck.bin";
    LogCapture log("Cleaner");

    const CleanOutcome outcome
        = fixture.clean(ItemKind::Cache, fixture.tree.path("home/.npm"), 5000);

    const std::string stuck = fixture.tree.path("home/.npm/deep/stuck.bin");
    EXPECT_EQ(outcome.status, Status::PartlyRemoved);
    EXPECT_EQ(outcome.remaining, std::vector<std::string> { stuck });
    EXPECT_GE(outcome.freedBytes, 1); // ok.txt went; its bytes are free
    EXPECT_TRUE(exists(stuck));
    EXPECT_FALSE(exists(fixture.tree.path("home/.npm/ok.txt")));
    EXPECT_TRUE(log.contains("Could not fully remove " + fixture.tree.path("home/.npm")
        + ": 1 item(s) remain: " + stuck));
    // rfind with position 0 is a prefix test: no line may start with "Deleted" when the item was
    // only partly removed.
    for (const std::string &line : log.texts())
        EXPECT_EQ(line.rfind("Deleted", 0), std::string::npos) << line;
}

// Hostile shapes of an item. Whatever happens to the item, everything outside it stays exactly
// as it was, for every kind of folder the cleaner removes.
struct CleanerHostileCase
{
    const char *name;
    // The item is passed relative so that setup can build under it with the tree's relative
    // helpers.
    void (*setup)(CleanerFixture &, const std::string &item); // item: relative path
    bool itemGone;
    Status status;
};

class CleanerHostileItems
    : public ::testing::TestWithParam<std::tuple<CleanerHostileCase, ItemKind>>
{
};

TEST_P(CleanerHostileItems, NeverTouchesAnythingOutsideTheItem)
{
    const auto &[hostile, kind] = GetParam();
    CleanerFixture fixture;
    const std::string relative = itemPath(kind);
    const std::string item = fixture.tree.path(relative);
    hostile.setup(fixture, relative);
    // Taken after setup, so the hostile layout itself, links leading out of the item included, is
    // the baseline that must survive the clean.
    const TreeSnapshot outside = snapshotTree(fixture.tree.root(), item);

    const CleanOutcome outcome = fixture.clean(kind, item, 7000);

    EXPECT_EQ(outcome.status, hostile.status);
    EXPECT_EQ(!exists(item), hostile.itemGone);
    EXPECT_EQ(snapshotTree(fixture.tree.root(), item), outside);
}

// Combine crosses the five shapes with the three kinds, giving fifteen tests.
INSTANTIATE_TEST_SUITE_P(Items, CleanerHostileItems,
    ::
        testing::Combine(::testing::
                             Values(CleanerHostileCase { "LinkToOutsideFolder",
                                        [](CleanerFixture &f, const std::string &item) {
                                            f.tree.symlink(f.tree.path("outside"), item);
                                        },
                                        true, Status::LinkRemoved },
                                 CleanerHostileCase { "LinksInsidePointingOutside",
                                     [](CleanerFixture &f, const std::string &item) {
                                         f.tree.file(item + "/own.txt", "own");
                                         f.tree.symlink(
                                             f.tree.path("outside"), item + "/folder-link");
                                         f.tree.symlink(
                                             f.tree.path("outside/keep.txt"), item + "/file-link");
                                         // For the cache item the link sits in home/.npm/a/b, and
                                         // four steps up reach the tree root, so it resolves to
                                         // outside/sub. For the deeper kinds it stops one level
                                         // short, inside home.
                                         f.tree.symlink(
                                             "../../../../outside/sub", item + "/a/b/rel-link");
                                         // This name shares its file with outside/keep.txt, and
                                         // removing it must leave keep.txt exactly as the snapshot
                                         // recorded it.
                                         f.tree.hardLink("outside/keep.txt", item + "/hard-link");
                                     },
                                     true, Status::Removed },
                                 CleanerHostileCase { "ReplacedByLinkAfterScan",
                                     [](CleanerFixture &f, const std::string &item) {
                                         f.tree.file(item + "/cached.bin", "scanned");
                                         // The folder is filled, then swapped for a relative link
                                         // before the clean, so the cleaner meets a link where a
                                         // folder was and may remove only that link.
                                         f.tree.remove(item);
                                         f.tree.symlink("../outside", item);
                                     },
                                     true, Status::LinkRemoved },
                                 CleanerHostileCase { "NonUtf8Names",
                                     [](CleanerFixture &f, const std::string &item) {
                                         // Names that are not valid UTF-8 inside the item, plus a
                                         // like-named file beside it in home/proj that must
                                         // survive.
                                         f.tree.file(item + "/\xff\xfe.bin", "x");
                                         f.tree.file(item + "/caf\xe9/\x80\x81", "y");
                                         f.tree.file("home/proj/caf\xe9.txt", "outside the item");
                                     },
                                     true, Status::Removed },
                                 CleanerHostileCase { "CannotBeFullyRemoved",
                                     [](CleanerFixture &f, const std::string &item) {
                                         f.tree.file(item + "/a/locked.bin", "locked");
                                         f.tree.file(item + "/b.txt", "b");
                                         f.calls.failUnlinkOf = "locked.bin";
                                     },
                                     false, Status::PartlyRemoved }),
            ::testing::Values(ItemKind::Cache, ItemKind::NodeModules, ItemKind::Project)),
    [](const auto &info) {
        return std::string(std::get<0>(info.param).name) + kindName(std::get<1>(info.param));
    });

struct CleanerFileCase
{
    const char *name;
    void (*setup)(TempTree &);
    Status status;
    // When set, the test also expects the path to remain. When null, no error may be logged and
    // the path must be gone.
    const char *errorLine; // after the path, or nullptr for none
};

class CleanerSingleFile : public ::testing::TestWithParam<CleanerFileCase>
{
};

TEST_P(CleanerSingleFile, RemovesOnlyARegularFileOrALink)
{
    CleanerFixture fixture;
    GetParam().setup(fixture.tree);
    const std::string path = fixture.tree.path("home/big.iso");
    LogCapture log("Cleaner");

    // No scanned identity is passed here, unlike SingleFileChangedSinceTheScanIsKept below.
    const CleanOutcome outcome
        = CleanerService::deleteFile(path, 900, std::nullopt, fixture.environment);
    EXPECT_EQ(outcome.status, GetParam().status);
    EXPECT_EQ(outcome.scannedBytes, 900);

    if (GetParam().errorLine) {
        EXPECT_EQ(log.errors(),
            std::vector<std::string> { "Failed to delete " + path + ": " + GetParam().errorLine });
        EXPECT_TRUE(exists(path));
    } else {
        EXPECT_TRUE(log.errors().empty());
        EXPECT_FALSE(exists(path));
    }
    EXPECT_TRUE(exists(fixture.tree.path("outside/keep.txt")));
}

// A link is removed as a link, and the closing keep.txt check shows its target stays. A folder at
// the path is refused and left in place.
INSTANTIATE_TEST_SUITE_P(Paths, CleanerSingleFile,
    ::testing::Values(
        CleanerFileCase { "RegularFile", [](TempTree &t) { t.file("home/big.iso", "data"); },
            Status::Removed, nullptr },
        CleanerFileCase { "LinkGoesAsALink",
            [](TempTree &t) { t.symlink("../outside/keep.txt", "home/big.iso"); },
            Status::LinkRemoved, nullptr },
        CleanerFileCase { "FolderIsRefused", [](TempTree &t) { t.file("home/big.iso/inner", "i"); },
            Status::NotARegularFile, "not a regular file" },
        CleanerFileCase { "Missing", [](TempTree &) {}, Status::Missing, nullptr }),
    [](const auto &info) { return std::string(info.param.name); });

TEST(CleanerService, SingleFileChangedSinceTheScanIsKept)
{
    CleanerFixture fixture;
    fixture.tree.file("home/big.iso", "data");
    struct stat info
    {
    };
    // The identity is captured before the append, so the grown file no longer matches it. The 4
    // passed below is the scanned size, the length of "data".
    ASSERT_EQ(::lstat(fixture.tree.path("home/big.iso").c_str(), &info), 0);
    const FileIdentity scanned = FileIdentity::fromStat(info);
    fixture.tree.append("home/big.iso", "grown");

    const CleanOutcome outcome = CleanerService::deleteFile(
        fixture.tree.path("home/big.iso"), 4, scanned, fixture.environment);
    EXPECT_EQ(outcome.status, Status::ChangedSinceScan);
    EXPECT_EQ(outcome.freedBytes, 0);
    EXPECT_TRUE(exists(fixture.tree.path("home/big.iso")));
}

struct CleanerPruneCase
{
    const char *name;
    const char *path;
    int exitCode;
    // Each argument on its own line, as printf '%s\n' writes them.
    const char *arguments; // as the fake tool records them; nullptr: must not run
    std::int64_t freed;
};

class CleanerContainerData : public ::testing::TestWithParam<CleanerPruneCase>
{
};

TEST_P(CleanerContainerData, PrunesTheKindOfTheItem)
{
    CleanerFixture fixture;
    // The script overwrites this file on every call, version and info probes included, so the file
    // holds only the last call's arguments. If it is absent, the tool never ran at all. Any
    // command other than version or info prints a reclaimed figure of 45.6kB and exits with the
    // case's code.
    const std::string log = fixture.tree.path("arguments.log");
    // Answers a prune with its own figure, which is not the scan's; the daemon answers.
    fixture.tree.file("bin/docker",
        "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + log
            + "'\n[ \"$1\" = version ] && echo 1.41 && exit 0\n[ \"$1\" = info ] && exit 0\n"
              "echo 'Total reclaimed space: "
              "45.6kB'\nexit "
            + std::to_string(GetParam().exitCode) + "\n");
    fixture.tree.chmod("bin/docker", 0755);
    fixture.environment.docker.searchFolders = { fixture.tree.path("bin/") };
    // A real process runner, so the script is actually executed.
    fixture.environment.docker.runner = std::make_shared<SystemProcessRunner>();
    fixture.environment.docker.pruneLimit = 20s;

    // The scanned 123'000 bytes differ from the tool's figure, so an expected 45'600 shows that
    // freedBytes comes from reading "45.6kB" as 45.6 × 1000, not from the scan.
    const CacheItemData item { "Images", GetParam().path, 123'000, true, {} };
    EXPECT_EQ(
        CleanerService::runDockerCleanup(item, fixture.environment).freedBytes, GetParam().freed);

    std::ifstream recorded(log);
    if (GetParam().arguments) {
        std::stringstream text;
        text << recorded.rdbuf();
        EXPECT_EQ(text.str(), GetParam().arguments);
    } else {
        EXPECT_FALSE(recorded.is_open());
    }
}

// PruneFails still prints the reclaimed line but exits 1, which must give 0 freed. docker:networks
// and a file system path must not start the tool at all.
INSTANTIATE_TEST_SUITE_P(Paths, CleanerContainerData,
    ::testing::Values(
        CleanerPruneCase { "Images", "docker:images", 0, "image\nprune\n-af\n", 45'600 },
        CleanerPruneCase { "Containers", "docker:containers", 0, "container\nprune\n-f\n", 45'600 },
        CleanerPruneCase { "Volumes", "docker:volumes", 0, "volume\nprune\n-f\n", 45'600 },
        CleanerPruneCase { "BuildCache", "docker:buildcache", 0, "builder\nprune\n-af\n", 45'600 },
        CleanerPruneCase { "PruneFails", "docker:images", 1, "image\nprune\n-af\n", 0 },
        CleanerPruneCase { "OtherPseudoPath", "docker:networks", 0, nullptr, 0 },
        CleanerPruneCase { "FileSystemPath", "/var/lib/docker", 0, nullptr, 0 }),
    [](const auto &info) { return std::string(info.param.name); });
