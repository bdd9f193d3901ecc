/*
 * Runs the cache scanner end to end on a throwaway Linux home: FakeDeveloperMachine lays out every
 * catalogue location with data, empty, missing, unreadable or excluded, adds a shell script that
 * plays the container tool, and computes the result the scan should return. Tests call scanCaches
 * with granted roots, excluded paths, a progress callback and a cancellation token, then compare
 * the returned categories, the progress events and the log lines with that expectation. Other
 * tests cover record conversion, container-data ordering, a scan with no roots, tool detection,
 * cancellation before and during the scan, sizes against what the cleaner frees, and a cache
 * folder reached through a link.
 */
#include "engines/ScannerService.h"
#include "engines/CacheItemDescriptions.h"
#include "engines/CleanerService.h"
#include "engines/CountingRunner.h"
#include "engines/FindOracle.h"
#include "model/CleanupCategory.h"
#include "platform/ByteCountFormatter.h"
#include "support/LogCapture.h"
#include "support/TempTree.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <mutex>
#include <set>

using namespace std::chrono_literals;
using ScannerService::ScanProgress;

namespace {

// Target names, so the same cases hold wherever the XDG variables put the locations.
const std::set<std::string> EmptyTargets = { "pnpm store", "Cursor logs" };
// Targets whose folders are never created; the log shows them with exists=false, and they are
// reported as errors and skipped.
const std::set<std::string> MissingTargets = { "Lima VMs", "Anaconda envs" };
// Targets that get a folder and a file but that environment.isReadable refuses, so they are
// skipped although they exist.
const std::set<std::string> UnreadableTargets = { "Ruff cache", "Homebrew cache" };
// Passed to scanCaches as the only exclusion, so it is logged as excluded, gets no size and is no
// error.
const std::string ExcludedTarget = "Gradle daemon";

// The tool's verbose listing: what each prune would free is 1.5 GB of images, 20 MB of
// containers, 2.5 GB of volumes and 300 MB of build cache.
constexpr const char *DockerListing
    = R"({"Images":[{"Containers":"0","ID":"a","UniqueSize":"1.5GB"},)"
      R"({"Containers":"1","ID":"b","UniqueSize":"9GB"}],)"
      R"("Containers":[{"State":"exited","Size":"20MB"},{"State":"running","Size":"1GB"}],)"
      R"("Volumes":[{"Links":"0","Size":"2.5GB"}],)"
      R"("BuildCache":[{"InUse":"false","Shared":"false","Size":"300MB"}]})";

// Collects events from every thread the scan reports on.
struct EventLog
{
    std::mutex mutex;
    // Arrival order across threads; tests only rely on the order within one category.
    std::vector<ScanProgress> events;

    // The callback captures this, so the log must outlive the scan; the mutex lets several scan
    // threads append at once.
    ScannerService::ProgressCallback callback()
    {
        return [this](const ScanProgress &event) {
            std::lock_guard lock(mutex);
            events.push_back(event);
        };
    }
};

// A Linux developer's machine in a temporary folder: a home holding every catalogue location (with
// data, empty, missing or unreadable), evidence for every tool, and a fake container tool. With
// `xdgElsewhere` the XDG cache, config and data folders live outside the home.
struct FakeDeveloperMachine
{
    // Owns the temporary folder; every other path here lies under its root, and it is declared
    // first because home is built from it.
    TempTree tree;
    CacheScanEnvironment environment;
    std::string home = tree.path("home");
    // Only targets whose deletion would release data: filled, readable and not excluded;
    // expectedResult takes its sizes from here.
    std::map<std::string, std::int64_t> filledSizes; // by target path
    // Holds every catalogue target, missing ones too, so isReadable and the tests can look up any
    // name.
    std::map<std::string, std::string> pathOf; // by target name

    explicit FakeDeveloperMachine(bool xdgElsewhere = false)
    {
        // Home, filesystem root and an empty XDG setting, so the cache, config and data folders
        // resolve inside the home unless set below.
        environment.tools = { home, tree.path("root"), {} };
        if (xdgElsewhere)
            environment.tools.xdg
                = { tree.path("xdg/cache"), tree.path("xdg/config"), tree.path("xdg/data"), {} };
        const XdgEnvironment &xdg = environment.tools.xdg;
        // A versioned Android Studio folder; the main test expects the scan to find
        // cache/Google/AndroidStudio2024.1.
        tree.dir(relative(xdg.cacheFolder(home)) + "/Google/AndroidStudio2024.1/log");
        // A Linuxbrew install under the fake root, so Homebrew counts as installed and its single,
        // unreadable location is examined.
        tree.dir("root/home/linuxbrew/.linuxbrew");
        // The script ignores its arguments and prints the fixed listing, so the container sizes
        // are known in advance.
        tree.file("root/usr/local/bin/docker",
            std::string("#!/bin/sh\nprintf '") + DockerListing + "\\n'\n");
        // Without the execute bits the script could not be run as the container tool.
        tree.chmod("root/usr/local/bin/docker", 0755);

        // Counts every target, missing ones too, so each filled target gets a distinct multiple of
        // 4096 bytes: the third target gets 12,288.
        int index = 0;
        for (const CategoryDefinition &category : catalogue()) {
            for (const ScanTarget &target : category.targets) {
                const std::string where = relative(target.path);
                pathOf[target.name] = target.path;
                ++index;
                if (MissingTargets.contains(target.name))
                    continue;
                // Empty targets stop here: their folder exists but holds nothing to report.
                tree.dir(where);
                if (EmptyTargets.contains(target.name))
                    continue;
                // Distinct sizes, so every order below is decided by size alone.
                tree.fileOfSize(where + "/data.bin", index * 4096);
                // The file and the folders themselves: what deleting the item releases.
                if (!UnreadableTargets.contains(target.name) && target.name != ExcludedTarget)
                    filledSizes[target.path] = FindOracle::allocatedBytes(tree.path(where));
            }
        }

        environment.docker.searchFolders = environment.tools.executableFolders();
        // A real process runner, so the script above is actually executed.
        environment.docker.runner = std::make_shared<SystemProcessRunner>();
        // Several threads measure at once; StoppedScanKeepsWhatItHad drops this to one to get a
        // fixed order.
        environment.threadCount = 4;
        // Only the exact paths of the unreadable targets are refused; pathOf.at throws if such a
        // name ever left the catalogue.
        environment.isReadable = [this](const std::string &path) {
            for (const std::string &name : UnreadableTargets) {
                if (path == pathOf.at(name))
                    return false;
            }
            return true;
        };
    }

    std::vector<CategoryDefinition> catalogue() const
    {
        // Built afresh on each call from the current home and XDG setting, so later changes to
        // environment.tools show up here.
        return PathConstants::allCategories(home, environment.tools.xdg);
    }
    // The catalogue without Xcode, which is never installed on Linux.
    std::vector<CategoryDefinition> detectedCatalogue() const
    {
        std::vector<CategoryDefinition> kept = catalogue();
        // Relies on Xcode being the first category that allCategories returns.
        kept.erase(kept.begin());
        return kept;
    }
    std::string relative(const std::string &path) const
    {
        // Drops the tree root and the slash after it, so catalogue paths can be handed back to
        // tree, which takes relative paths; the path must lie under the root.
        return path.substr(tree.root().size() + 1);
    }

    // What the scan must find: catalogue targets with data, items largest first, then the
    // categories largest first, container data in its fixed order.
    std::vector<CacheCategoryData> expectedResult() const
    {
        std::vector<CacheCategoryData> expected;
        for (const CategoryDefinition &definition : detectedCatalogue()) {
            CacheCategoryData category { definition.name, definition.icon, {} };
            if (definition.name == "Docker") {
                // Container rows come first, in this fixed kind order, with the sizes the listing
                // describes.
                category.items = { { "Images", "docker:images", 1'500'000'000, true,
                                       "Docker container images. Pulled again when needed." },
                    { "Containers", "docker:containers", 20'000'000, true,
                        "Stopped Docker containers and their data." },
                    { "Volumes", "docker:volumes", 2'500'000'000, true,
                        "Docker volumes storing container data." },
                    { "Build Cache", "docker:buildcache", 300'000'000, true,
                        "Docker build layer cache. Rebuilt on next build." } };
            }
            for (const ScanTarget &target : definition.targets) {
                // Targets without a size entry, meaning empty, missing, unreadable or excluded,
                // produce no item.
                if (const auto found = filledSizes.find(target.path); found != filledSizes.end())
                    category.items.push_back({ target.name, target.path, found->second, false,
                        cacheItemDescription(target.name) });
            }
            // Container items keep their kind order; other items go largest first, and the
            // distinct sizes leave no ties for stable_sort to settle.
            if (definition.name != "Docker")
                std::stable_sort(category.items.begin(), category.items.end(),
                    [](const auto &a, const auto &b) { return a.size > b.size; });
            // A category left with no items is dropped, as Homebrew is here.
            if (!category.items.empty())
                expected.push_back(category);
        }
        // Largest total first: Docker's 1.5 GB + 20 MB + 2.5 GB + 300 MB = 4.32 GB puts it ahead
        // of every folder category.
        std::stable_sort(expected.begin(), expected.end(),
            [](const auto &a, const auto &b) { return a.totalSize() > b.totalSize(); });
        return expected;
    }
};

// Compares item lists field by field, tagging failures with the category or item name.
void expectSameItems(const std::vector<CacheItemData> &actual,
    const std::vector<CacheItemData> &expected, const std::string &category)
{
    // ASSERT ends this helper on a size mismatch, so the loop never indexes past either list.
    ASSERT_EQ(actual.size(), expected.size()) << category;
    for (std::size_t i = 0; i < actual.size(); ++i) {
        EXPECT_EQ(actual[i].name, expected[i].name) << category;
        EXPECT_EQ(actual[i].path, expected[i].path) << category;
        EXPECT_EQ(actual[i].size, expected[i].size) << actual[i].name;
        EXPECT_EQ(actual[i].isDockerCommand, expected[i].isDockerCommand) << actual[i].name;
        EXPECT_EQ(actual[i].itemDescription, expected[i].itemDescription) << actual[i].name;
    }
}

std::vector<std::string> names(const std::vector<CacheCategoryData> &categories)
{
    std::vector<std::string> result;
    for (const CacheCategoryData &category : categories)
        result.push_back(category.name);
    return result;
}

} // namespace

// The parameter is FakeDeveloperMachine's xdgElsewhere flag.
class ScannerServiceOn : public ::testing::TestWithParam<bool>
{
};

// The defaults, and again with the XDG folders outside the home (granted as roots of their own).
TEST_P(ScannerServiceOn, FindsEveryCatalogueLocationOfTheInstalledTools)
{
    FakeDeveloperMachine machine(GetParam());
    EventLog events;
    CancellationToken token;
    LogCapture log("Scanner");

    // The xdg root is granted in both runs; with the defaults nothing is created under it.
    const std::vector<std::string> roots { machine.home, machine.tree.path("xdg") };
    const std::vector<CacheCategoryData> result = ScannerService::scanCaches(roots,
        { machine.pathOf.at(ExcludedTarget) }, events.callback(), token, machine.environment);

    const std::vector<CacheCategoryData> expected = machine.expectedResult();
    // Homebrew's only location could not be read, so the category is left out; Xcode is never
    // installed on Linux.
    ASSERT_EQ(names(result), names(expected));
    EXPECT_EQ(result.front().name, "Docker");
    // Thirteen detected categories minus Homebrew.
    EXPECT_EQ(names(result).size(), 12u);
    // Each tool's own cache folder was found where that tool keeps it on Linux.
    std::set<std::string> foundPaths;
    for (const CacheCategoryData &category : result) {
        for (const CacheItemData &item : category.items)
            foundPaths.insert(item.path);
    }
    const std::string cache = machine.environment.tools.xdg.cacheFolder(machine.home);
    const std::string config = machine.environment.tools.xdg.configFolder(machine.home);
    // Each path is built from the machine's own XDG folders, so the check holds in both parameter
    // runs.
    for (const std::string &path :
        { cache + "/JetBrains", config + "/Code/Cache", cache + "/yarn", cache + "/pypoetry",
            config + "/Cursor/Cache", cache + "/Google/AndroidStudio2024.1", machine.home + "/.npm",
            machine.environment.tools.xdg.dataFolder(machine.home) + "/xorg" })
        EXPECT_TRUE(foundPaths.contains(path)) << path;
    for (std::size_t i = 0; i < result.size(); ++i) {
        EXPECT_EQ(result[i].icon, expected[i].icon);
        expectSameItems(result[i].items, expected[i].items, result[i].name);
    }

    // Thirteen announcements in catalogue order, before anything else.
    const std::vector<CategoryDefinition> catalogue = machine.detectedCatalogue();
    // More events than categories, so the announcement slice below stays in range and events
    // follow it.
    ASSERT_GT(events.events.size(), catalogue.size());
    for (std::size_t i = 0; i < catalogue.size(); ++i) {
        const ScanProgress &event = events.events[i];
        EXPECT_EQ(event.categoryName, catalogue[i].name);
        // Announcements carry only the category name: no target, no completion flag, no result.
        EXPECT_FALSE(event.categoryDone || event.targetName || event.completedCategory);
    }
    // Then, per category: a target event per admitted target, and the completion last.
    for (const CategoryDefinition &definition : catalogue) {
        std::vector<const ScanProgress *> own;
        // Collects one category's events after the announcements, in their order; other
        // categories' events may be interleaved between them.
        for (std::size_t i = catalogue.size(); i < events.events.size(); ++i) {
            if (events.events[i].categoryName == definition.name)
                own.push_back(&events.events[i]);
        }
        ASSERT_FALSE(own.empty()) << definition.name;
        EXPECT_TRUE(own.back()->categoryDone) << definition.name;
        std::multiset<std::string> targets;
        // Every event but the last must be a target event; a multiset also catches a target
        // reported twice.
        for (std::size_t i = 0; i + 1 < own.size(); ++i) {
            EXPECT_FALSE(own[i]->categoryDone) << definition.name;
            ASSERT_TRUE(own[i]->targetName.has_value()) << definition.name;
            targets.insert(*own[i]->targetName);
        }
        std::multiset<std::string> admitted;
        // Every target except the excluded one is expected, including missing, empty and
        // unreadable ones.
        for (const ScanTarget &target : definition.targets) {
            if (target.name != ExcludedTarget)
                admitted.insert(target.name);
        }
        EXPECT_EQ(targets, admitted) << definition.name;

        const auto found = std::find_if(expected.begin(), expected.end(),
            [&](const auto &c) { return c.name == definition.name; });
        // A completion carries the category's data only when the category has items, matching
        // whether expected lists it.
        ASSERT_EQ(own.back()->completedCategory.has_value(), found != expected.end())
            << definition.name;
        if (found != expected.end())
            expectSameItems(own.back()->completedCategory->items, found->items, definition.name);
    }

    const std::string lima = machine.home + "/.lima";
    EXPECT_TRUE(log.contains("[Colima] Lima VMs: path=" + lima + " exists=false readable=false"));
    EXPECT_TRUE(
        log.contains("[Python] Ruff cache: path=" + cache + "/ruff exists=true readable=false"));
    EXPECT_TRUE(log.contains("[Android] Gradle daemon: skipped — excluded by user"));
    EXPECT_TRUE(log.contains("Homebrew: no reclaimable items found"));
    // Exactly the missing and unreadable targets are errors; empty and excluded targets are not.
    const std::vector<std::string> errors = log.errors();
    EXPECT_EQ(std::set<std::string>(errors.begin(), errors.end()),
        (std::set<std::string> {
            "[Colima] Lima VMs: skipped — not readable (sandbox or missing folder access?)",
            "[Python] Anaconda envs: skipped — not readable (sandbox or missing folder "
            "access?)",
            "[Python] Ruff cache: skipped — not readable (sandbox or missing folder access?)",
            "[Homebrew] Homebrew cache: skipped — not readable (sandbox or missing folder "
            "access?)" }));
    std::int64_t total = 0;
    for (const CacheCategoryData &category : expected)
        total += category.totalSize();
    // The closing log line uses the summed expected totals, formatted with the same
    // formatByteCount the test compares against.
    EXPECT_EQ(log.texts().back(),
        "Scan complete. " + std::to_string(expected.size())
            + " categories, total reclaimable: " + formatByteCount(total).toStdString());
}

INSTANTIATE_TEST_SUITE_P(Folders, ScannerServiceOn, ::testing::Bool(),
    [](const auto &info) { return std::string(info.param ? "XdgElsewhere" : "Defaults"); });

// What a cache item promises is what deleting it frees: its folders' own blocks count, a link's
// own block (a long target) counts, and a file with another name outside the item (a hard link
// into another folder) counts nothing, since it stays. Both forms of measurement: npm's cache is
// measured per child in parallel, JetBrains' in one walk.
TEST(ScannerService, ItemPromisesWhatDeletingItFrees)
{
    FakeDeveloperMachine machine(false);
    const std::vector<std::string> targets { "npm cache", "JetBrains caches" };
    for (const std::string &name : targets) {
        const std::string where = machine.relative(machine.pathOf.at(name));
        // The path length gives the outside file its name; elsewhere/ is at the tree root, so the
        // file lies outside the home.
        const std::string outside = "elsewhere/" + std::to_string(where.size()) + ".bin";
        machine.tree.fileOfSize(where + "/nested/deeper/own.bin", 200'000);
        machine.tree.fileOfSize(outside, 204'800);
        // This file keeps a name outside the item, so deleting the item does not free it and it
        // must not count toward the item's size.
        machine.tree.hardLink(outside, where + "/nested/linked.bin");
        // Two names inside, none outside: released with the item.
        machine.tree.fileOfSize(where + "/pair.bin", 50'000);
        machine.tree.hardLink(where + "/pair.bin", where + "/nested/pair-again.bin");
        // The link target never exists; only the links' own storage is measured, and 120
        // characters make the target long.
        const std::string longTarget = machine.tree.path(where) + "/" + std::string(120, 't');
        machine.tree.symlink(longTarget, where + "/top-link");
        for (int i = 0; i < 4; ++i)
            machine.tree.symlink(longTarget, where + "/nested/deeper/link" + std::to_string(i));
    }
    CancellationToken token;
    // No exclusions and an empty callback.
    const std::vector<CacheCategoryData> result
        = ScannerService::scanCaches({ machine.home }, {}, {}, token, machine.environment);

    CleanerEnvironment cleaner;
    cleaner.home = machine.home;
    cleaner.xdg = machine.environment.tools.xdg;
    for (const std::string &name : targets) {
        SCOPED_TRACE(name);
        std::optional<CacheItemData> item;
        for (const CacheCategoryData &category : result) {
            for (const CacheItemData &found : category.items) {
                if (found.name == name)
                    item = found;
            }
        }
        ASSERT_TRUE(item.has_value());
        const CleanOutcome outcome = CleanerService::deleteItem(*item, {}, cleaner);
        ASSERT_TRUE(outcome.isGone());
        // The promised size must equal exactly what the cleaner reports as freed.
        EXPECT_EQ(item->size, outcome.freedBytes);
    }
}

TEST(ScannerService, BuildsTheRecordsFromTheFoundValues)
{
    const CacheCategoryData data { "Docker", "cube.fill",
        { { "Images", "docker:images", 1'500, true, "images" },
            { "Volumes", "docker:volumes", 700, true, "" } } };
    const std::shared_ptr<CleanupCategory> category = CacheRecords::buildCategory(data);
    EXPECT_EQ(category->name(), "Docker");
    EXPECT_EQ(category->icon(), "cube.fill");
    // 1,500 + 700 bytes.
    EXPECT_EQ(category->totalSize(), 2'200);
    ASSERT_EQ(category->items().size(), 2);
    const CleanupItem &first = *category->items().front();
    EXPECT_EQ(first.path(), "docker:images");
    EXPECT_TRUE(first.isDockerCommand());
    // Built records start unselected.
    EXPECT_FALSE(first.isSelected());
    EXPECT_EQ(first.itemDescription(), "images");
    // Turning the record back into data keeps the name and size.
    const CacheItemData back = CacheRecords::itemData(first);
    EXPECT_EQ(back.name, "Images");
    EXPECT_EQ(back.size, 1'500);
}

TEST(ScannerService, ContainerDataKeepsItsKindOrderAndLeavesOutEmptyKinds)
{
    const CategoryDefinition definition { "Docker", "cube.fill", {} };
    LogCapture log("Scanner");
    // The four values are images, containers, volumes and build cache, in the order the log line
    // lists them; the two zero kinds produce no item.
    const CacheCategoryData category
        = ScannerService::buildDockerCategory(definition, { 0, 5'000, 0, 7'000'000 });
    ASSERT_EQ(category.items.size(), 2u);
    EXPECT_EQ(category.items[0].name, "Containers");
    EXPECT_EQ(category.items[0].path, "docker:containers");
    EXPECT_EQ(category.items[1].name, "Build Cache");
    EXPECT_EQ(
        category.items[1].itemDescription, "Docker build layer cache. Rebuilt on next build.");
    // One log line, listing all four kinds, zeros included.
    EXPECT_EQ(log.texts(),
        std::vector<std::string> { "Docker usage — images: " + formatByteCount(0).toStdString()
            + ", containers: " + formatByteCount(5'000).toStdString()
            + ", volumes: " + formatByteCount(0).toStdString()
            + ", buildCache: " + formatByteCount(7'000'000).toStdString() });
}

TEST(ScannerService, WithoutRootsOnlyContainerDataIsFound)
{
    FakeDeveloperMachine machine;
    EventLog events;
    CancellationToken token;
    LogCapture log("Scanner");

    // No roots, so no folder target is admitted; the container tool needs no root and still runs.
    const auto result
        = ScannerService::scanCaches({}, {}, events.callback(), token, machine.environment);

    ASSERT_EQ(names(result), std::vector<std::string> { "Docker" });
    for (const ScanProgress &event : events.events) {
        // Not one target event, since every target is skipped before it is examined.
        EXPECT_FALSE(event.targetName.has_value());
        if (event.categoryDone && event.categoryName != "Docker") {
            EXPECT_FALSE(event.completedCategory.has_value());
        }
    }
    EXPECT_TRUE(log.contains("Allowed roots: (none)"));
    EXPECT_TRUE(log.contains("[Colima] Colima data: skipped — not under any granted root"));
    EXPECT_TRUE(log.contains("General: no reclaimable items found"));
}

TEST(ScannerService, ScansOnlyTheDetectedTools)
{
    TempTree tree;
    // Maven data, so Maven is detected and has an item.
    tree.fileOfSize("home/.m2/repository/lib.jar", 8192);
    // An empty Rust folder: enough to detect Rust, with nothing to report.
    tree.dir("home/.cargo");
    tree.fileOfSize("home/.local/share/xorg/Xorg.0.log", 4096);
    tree.fileOfSize("home/Library/Logs/DiagnosticReports/crash.ips", 4096); // a Mac place: unseen
    CacheScanEnvironment environment;
    environment.tools = { tree.path("home"), tree.path("root"), {} };
    environment.docker.searchFolders = environment.tools.executableFolders();
    EventLog events;
    CancellationToken token;

    const auto result = ScannerService::scanCaches(
        { tree.path("home") }, {}, events.callback(), token, environment);

    EXPECT_EQ(names(result), (std::vector<std::string> { "Maven", "General" }));
    std::set<std::string> seen;
    for (const ScanProgress &event : events.events)
        seen.insert(event.categoryName);
    // Rust is announced and completed but has no items, so it shows in the events and not in the
    // result.
    EXPECT_EQ(seen, (std::set<std::string> { "Maven", "Rust", "General" }));
}

TEST(ScannerService, StoppedBeforeItStartsFindsNothing)
{
    FakeDeveloperMachine machine;
    auto runner = std::make_shared<CountingRunner>();
    machine.environment.docker.runner = runner;
    EventLog events;
    CancellationToken token;
    // Cancelled before the call, so the scan stops after announcing.
    token.cancel();
    LogCapture log("Scanner");

    const auto result = ScannerService::scanCaches(
        { machine.home }, {}, events.callback(), token, machine.environment);

    EXPECT_TRUE(result.empty());
    EXPECT_EQ(events.events.size(), 13u); // the announcements only (Xcode is never detected)
    // The container tool is never started once the scan is already cancelled.
    EXPECT_EQ(runner->runs.load(), 0);
    EXPECT_EQ(log.texts().back(),
        "Scan cancelled after partial results. 0 categories, " + formatByteCount(0).toStdString()
            + " so far");
}

// One scan thread runs the categories in catalogue order, then their targets in order. A stop
// while the first Go target is examined keeps the categories finished before it.
TEST(ScannerService, StoppedScanKeepsWhatItHad)
{
    FakeDeveloperMachine machine;
    // One thread, so categories and targets are examined in catalogue order and the stop point is
    // fixed.
    machine.environment.threadCount = 1;
    CancellationToken token;
    const std::string stopAt = machine.home + "/go/pkg/mod";
    // Cancels from inside the scan when the first Go target is checked; every path reads as
    // readable.
    machine.environment.isReadable = [&](const std::string &path) {
        if (path == stopAt)
            token.cancel();
        return true;
    };
    EventLog events;
    LogCapture log("Scanner");

    const auto result = ScannerService::scanCaches(
        { machine.home }, {}, events.callback(), token, machine.environment);

    std::vector<std::string> found = names(result);
    std::sort(found.begin(), found.end());
    // Sorted, since the result is ordered by size and not by the order in which categories
    // finished.
    EXPECT_EQ(
        found, (std::vector<std::string> { "Android", "Colima", "Docker", "Flutter", "Node.js" }));
    EXPECT_EQ(result.front().name, "Docker");
    // Every category had started, so every one still reports that it is done.
    std::set<std::string> done;
    for (const ScanProgress &event : events.events) {
        if (event.categoryDone)
            done.insert(event.categoryName);
    }
    // All thirteen detected categories, the ones cut short included.
    EXPECT_EQ(done.size(), 13u);
    std::int64_t total = 0;
    for (const CacheCategoryData &category : result)
        total += category.totalSize();
    // The partial total is the sum of the categories kept.
    EXPECT_EQ(log.texts().back(),
        "Scan cancelled after partial results. 5 categories, "
            + formatByteCount(total).toStdString() + " so far");
}

// ~/.cache a link the user made to a folder on another disk, with only the home granted: the pip
// cache behind it is listed under its catalogue path and the cleaner removes the folder on the
// other disk, leaving the link and its folder. The same link made by someone else is not followed.
TEST(ScannerService, CacheBehindTheUsersOwnLinkIsScannedAndCleaned)
{
    for (const bool othersLink : { false, true }) {
        // The unchanged-owner run comes first, so it is already checked before a non-root run
        // stops here.
        if (othersLink && ::geteuid() != 0)
            GTEST_SKIP() << "needs root to give the link another owner";
        TempTree tree;
        tree.fileOfSize("disk/cache/pip/http/a.bin", 8192);
        tree.fileOfSize("disk/keep.bin", 4096);
        tree.dir("home");
        tree.symlink(tree.path("disk/cache"), "home/.cache");
        if (othersLink) {
            // lchown changes the owner of the link itself, not of the folder it points to.
            ASSERT_EQ(::lchown(tree.path("home/.cache").c_str(), 4242, 4242), 0);
        }
        CacheScanEnvironment environment;
        // No XDG setting, so the pip cache is looked for under home/.cache.
        environment.tools = { tree.path("home"), tree.path("root"), {} };
        environment.docker.searchFolders = environment.tools.executableFolders();
        EventLog events;
        CancellationToken token;
        LogCapture log("Scanner");

        const auto result = ScannerService::scanCaches(
            { tree.path("home") }, {}, events.callback(), token, environment);

        if (othersLink) {
            // With the link owned by someone else nothing under it is admitted, so the result is
            // empty.
            EXPECT_TRUE(result.empty()) << othersLink;
            EXPECT_TRUE(log.contains("[Python] pip cache: skipped — not under any granted root"));
            continue;
        }
        ASSERT_EQ(names(result), std::vector<std::string> { "Python" });
        ASSERT_EQ(result[0].items.size(), 1u);
        const CacheItemData &item = result[0].items[0];
        EXPECT_EQ(item.name, "pip cache");
        // Listed under the catalogue path through the link, not under the resolved path on the
        // other disk.
        EXPECT_EQ(item.path, tree.path("home/.cache/pip"));
        // At least the file's bytes; the folders' own blocks may add more.
        EXPECT_GE(item.size, 8192);

        CleanerEnvironment cleaner;
        cleaner.home = tree.path("home");
        const CleanOutcome outcome = CleanerService::deleteItem(item, {}, cleaner);
        EXPECT_EQ(outcome.status, CleanOutcome::Status::Removed) << outcome.error;
        // Zero-initialised so each lstat below starts from a clean struct.
        struct stat info
        {
        };
        // The pip folder on the other disk is gone.
        EXPECT_NE(::lstat(tree.path("disk/cache/pip").c_str(), &info), 0);
        // The link is kept and is still a link, not a folder.
        EXPECT_EQ(::lstat(tree.path("home/.cache").c_str(), &info), 0);
        EXPECT_TRUE(S_ISLNK(info.st_mode));
        // The folder the link points to and its other content remain.
        EXPECT_EQ(::lstat(tree.path("disk/cache").c_str(), &info), 0);
        EXPECT_EQ(::lstat(tree.path("disk/keep.bin").c_str(), &info), 0);
    }
}
