#include "analysis/DiskSpaceService.h"
#include "concurrency/LimitClock.h"
#include "concurrency/WorkerPool.h"
#include "engines/FindOracle.h"
#include "model/FileSizeCalculator.h"
#include "support/LogCapture.h"
#include "support/MountNamespace.h"
#include "support/TempTree.h"
#include "support/TinyFileSystem.h"

#include <gtest/gtest.h>

#include <sys/statvfs.h>

#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <cstdlib>
#include <future>
#include <mutex>
#include <sstream>
#include <thread>

using namespace std::chrono_literals;

namespace {

using DiskSpaceService::ScanProgress;

struct ProgressLog
{
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<ScanProgress> events;

    DiskSpaceService::ProgressCallback callback()
    {
        return [this](const ScanProgress &event) {
            {
                std::lock_guard lock(mutex);
                events.push_back(event);
            }
            changed.notify_all();
        };
    }

    void waitForCompletions(int count)
    {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] {
            return std::count_if(events.begin(), events.end(), [](const ScanProgress &event) {
                return event.completedCategories > 0;
            }) >= count;
        });
    }
};

DiskSpaceService::Options optionsFor(const TempTree &tree)
{
    DiskSpaceService::Options options;
    options.home = tree.path("home");
    options.workerCount = 3;
    return options;
}

const DiskSpaceCategory *category(const DiskSpaceInfo &info, const std::string &name)
{
    for (const DiskSpaceCategory &c : info.categories) {
        if (c.name == name)
            return &c;
    }
    return nullptr;
}

// A Linux home folder with categories present, absent, empty and overlapping.
void buildHome(TempTree &tree)
{
    tree.fileOfSize("home/Documents/a/letter.pdf", 9000);
    tree.fileOfSize("home/Documents/b/thesis.pdf", 30000);
    tree.fileOfSize("home/Downloads/installer.iso", 120000);
    tree.fileOfSize("home/.cache/app/blob", 20000);
    tree.fileOfSize("home/.cache/pypoetry/wheel.whl", 40000); // a Python location inside it
    tree.fileOfSize("home/.cache/pip/http-v2/a/b", 70000); // another
    tree.fileOfSize("home/.cache/Google/AndroidStudio2024.1/log/idea.log", 5000);
    tree.fileOfSize("home/Android/Sdk/platforms/a.o", 60000); // parallel form
    tree.fileOfSize("home/Android/notes.txt", 3000);
    tree.dir("home/.cargo"); // exists, holds nothing
    tree.fileOfSize("home/.npm/_cacache/x", 15000);
    tree.fileOfSize("home/vm/docker/disk.raw", 50000);
    tree.symlink("vm/docker", "home/.docker"); // the user's own link: measured where it leads
    tree.fileOfSize("home/Library/Caches/app/blob", 20000); // a Mac place: no category's
}

TEST(DiskSpaceService, MeasuresCategoriesOfAFakeHome)
{
    TempTree tree;
    buildHome(tree);
    const std::string home = tree.path("home");
    CancellationToken token;
    ProgressLog log;
    const DiskSpaceInfo info
        = DiskSpaceService::analyze({ home }, {}, token, log.callback(), optionsFor(tree));

    const std::map<std::string, std::int64_t> expectedSizes = {
        // The empty ~/.cargo counts its folder's own blocks.
        { "Developer",
            FindOracle::allocatedBytes(home + "/Android")
                + FindOracle::allocatedBytes(home + "/.cache/Google/AndroidStudio2024.1")
                + FindOracle::allocatedBytes(home + "/.cargo") },
        { "Documents", FindOracle::allocatedBytes(home + "/Documents") },
        { "Downloads", FindOracle::allocatedBytes(home + "/Downloads") },
        // Without the locations of other categories inside it: each byte counts once.
        { "User Cache",
            FindOracle::allocatedBytes(home + "/.cache")
                - FindOracle::allocatedBytes(home + "/.cache/pypoetry")
                - FindOracle::allocatedBytes(home + "/.cache/pip")
                - FindOracle::allocatedBytes(home + "/.cache/Google/AndroidStudio2024.1") },
        { "Python Environments",
            FindOracle::allocatedBytes(home + "/.cache/pip")
                + FindOracle::allocatedBytes(home + "/.cache/pypoetry") },
        { "Node & Package Managers", FindOracle::allocatedBytes(home + "/.npm") },
        { "Docker & VMs", FindOracle::allocatedBytes(home + "/vm/docker") },
    };
    std::map<std::string, std::int64_t> sizes;
    for (const DiskSpaceCategory &c : info.categories)
        sizes[c.name] = c.size;
    EXPECT_EQ(sizes, expectedSizes);
    for (std::size_t i = 1; i < info.categories.size(); ++i)
        EXPECT_GE(info.categories[i - 1].size, info.categories[i].size);

    const DiskSpaceCategory *developer = category(info, "Developer");
    ASSERT_NE(developer, nullptr);
    EXPECT_EQ(developer->icon, "hammer.fill");
    EXPECT_EQ(developer->paths,
        (std::vector<std::string> {
            home + "/.cargo", home + "/Android", home + "/.cache/Google/AndroidStudio2024.1" }));
    const DiskSpaceCategory *containers = category(info, "Docker & VMs");
    ASSERT_NE(containers, nullptr);
    EXPECT_EQ(containers->paths, (std::vector<std::string> { home + "/.docker" }));

    EXPECT_GT(info.totalCapacity, 0);
    EXPECT_EQ(info.totalCapacity, info.usedSpace + info.freeSpace);
    EXPECT_EQ(info.purgeableSpace, 0);
    std::int64_t sum = 0;
    for (const DiskSpaceCategory &c : info.categories)
        sum += c.size;
    EXPECT_EQ(info.otherSpace(), std::max<std::int64_t>(0, info.usedSpace - sum));

    // One start event per category with a location to measure, in table order, then one
    // completion event per category counting 1 to 9; empty ones carry no name.
    std::vector<std::string> started;
    std::vector<std::int64_t> completedCounts;
    std::map<std::string, std::int64_t> completedSizes;
    int emptyCompletions = 0;
    for (const ScanProgress &event : log.events) {
        EXPECT_EQ(event.totalCategories, 9);
        if (event.completedCategories == -1) {
            started.push_back(event.lastCategoryName);
            EXPECT_FALSE(event.currentScanningPath.empty());
            continue;
        }
        completedCounts.push_back(event.completedCategories);
        EXPECT_TRUE(event.currentScanningPath.empty());
        if (event.lastCategoryName.empty())
            ++emptyCompletions;
        else
            completedSizes[event.lastCategoryName] = event.lastCategorySize;
    }
    EXPECT_EQ(started,
        (std::vector<std::string> { "Developer", "Documents", "Downloads", "User Cache",
            "Python Environments", "Docker & VMs", "Node & Package Managers" }));
    EXPECT_EQ(completedCounts, (std::vector<std::int64_t> { 1, 2, 3, 4, 5, 6, 7, 8, 9 }));
    EXPECT_EQ(completedSizes, expectedSizes);
    EXPECT_EQ(emptyCompletions, 2); // Applications and Homebrew are outside the root
}

TEST(DiskSpaceService, NoRootsMeasuresNothingAndCompletesEveryCategoryEmpty)
{
    TempTree tree;
    buildHome(tree);
    CancellationToken token;
    ProgressLog log;
    const DiskSpaceInfo info
        = DiskSpaceService::analyze({}, {}, token, log.callback(), optionsFor(tree));
    EXPECT_TRUE(info.categories.empty());
    ASSERT_EQ(log.events.size(), 9u);
    for (std::size_t i = 0; i < log.events.size(); ++i) {
        EXPECT_EQ(log.events[i].completedCategories, static_cast<std::int64_t>(i + 1));
        EXPECT_TRUE(log.events[i].lastCategoryName.empty());
    }
}

TEST(DiskSpaceService, ExcludedLocationsAreSkipped)
{
    TempTree tree;
    buildHome(tree);
    CancellationToken token;
    const DiskSpaceInfo info = DiskSpaceService::analyze({ tree.path("home") },
        { tree.path("home/Documents/"), tree.path("home/.cache"), tree.path("home/Android") },
        token, nullptr, optionsFor(tree));
    std::set<std::string> names;
    for (const DiskSpaceCategory &c : info.categories)
        names.insert(c.name);
    // Developer keeps only the empty ~/.cargo, whose folder takes its own blocks.
    EXPECT_EQ(names,
        (std::set<std::string> {
            "Developer", "Downloads", "Docker & VMs", "Node & Package Managers" }));
}

// ~/.cache kept in another folder of the user's, outside the granted home: the caches section
// offers what it holds, so the analyzer counts it too, each byte in one category. A link that
// leads to its own folder would count the home as cache, and is left out.
TEST(DiskSpaceService, LocationBehindTheUsersOwnLinkIsMeasuredWhereItLeads)
{
    TempTree tree;
    tree.fileOfSize("elsewhere/cache/app/blob", 20000);
    tree.fileOfSize("elsewhere/cache/pip/http-v2/a", 30000);
    tree.fileOfSize("home/Documents/letter.pdf", 9000);
    tree.symlink("../elsewhere/cache", "home/.cache");
    tree.symlink(".", "home/.npm");
    const std::string cache = tree.path("elsewhere/cache");
    CancellationToken token;
    const DiskSpaceInfo info
        = DiskSpaceService::analyze({ tree.path("home") }, {}, token, nullptr, optionsFor(tree));

    std::map<std::string, std::int64_t> sizes;
    for (const DiskSpaceCategory &c : info.categories)
        sizes[c.name] = c.size;
    EXPECT_EQ(sizes,
        (std::map<std::string, std::int64_t> {
            { "Documents", FindOracle::allocatedBytes(tree.path("home/Documents")) },
            { "User Cache",
                FindOracle::allocatedBytes(cache) - FindOracle::allocatedBytes(cache + "/pip") },
            { "Python Environments", FindOracle::allocatedBytes(cache + "/pip") } }));
    const DiskSpaceCategory *userCache = category(info, "User Cache");
    ASSERT_NE(userCache, nullptr);
    EXPECT_EQ(userCache->paths, (std::vector<std::string> { tree.path("home/.cache") }));
}

TEST(DiskSpaceService, UnreadableVolumeGivesZeroFigures)
{
    TempTree tree;
    CancellationToken token;
    DiskSpaceService::Options options = optionsFor(tree);
    options.volumePath = tree.path("no/such/volume");
    const DiskSpaceInfo info = DiskSpaceService::analyze({}, {}, token, nullptr, options);
    EXPECT_EQ(info.totalCapacity, 0);
    EXPECT_EQ(info.freeSpace, 0);
    EXPECT_EQ(info.usedSpace, 0);
    EXPECT_EQ(info.otherSpace(), 0);
}

// Holds a walk under the test tree at the end of its first subfolder until the walk is told to
// stop, as a walk stuck on a slow disk would be held. Optionally stops the analysis itself, or
// moves the limit clock past `limit` once `otherLocation` has been measured.
class StallingObserver : public FileSizeCalculator::WalkObserver
{
public:
    StallingObserver(std::string base, CancellationToken *stopAnalysis)
        : m_base(std::move(base))
        , m_stopAnalysis(stopAnalysis)
    {
    }

    void passLimitAfter(std::string otherLocation, std::chrono::milliseconds limit)
    {
        m_otherLocation = std::move(otherLocation);
        m_limit = limit;
    }

    void beforeEntry(const DirectoryWalk::Entry &entry, const CancellationToken &stop) override
    {
        if (entry.kind != DirectoryWalk::Kind::DirectoryDone || entry.depth != 1
            || !std::string_view(entry.path).starts_with(m_base))
            return;
        if (m_stopAnalysis)
            m_stopAnalysis->cancel();
        if (!m_otherLocation.empty()) {
            std::unique_lock lock(m_mutex);
            m_changed.wait(lock, [this] { return m_otherMeasured; });
            LimitClock::advance(m_limit + 1s);
        }
        while (!stop.isCancelled())
            std::this_thread::yield();
    }

    void measured(const std::string &path, std::int64_t) override
    {
        if (path != m_otherLocation)
            return;
        {
            std::lock_guard lock(m_mutex);
            m_otherMeasured = true;
        }
        m_changed.notify_all();
    }

private:
    std::string m_base;
    CancellationToken *m_stopAnalysis;
    std::string m_otherLocation;
    std::chrono::milliseconds m_limit { 0 };
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_otherMeasured = false;
};

struct ObserverScope
{
    explicit ObserverScope(std::shared_ptr<FileSizeCalculator::WalkObserver> observer)
    {
        FileSizeCalculator::setWalkObserver(std::move(observer));
    }
    ~ObserverScope() { FileSizeCalculator::setWalkObserver(nullptr); }
};

// The shared pool's budget for one test; the walks it started have ended when it goes.
struct PoolBudget
{
    explicit PoolBudget(int budget) { WorkerPool::shared().setBudget(budget); }
    ~PoolBudget()
    {
        EXPECT_TRUE(WorkerPool::shared().waitForIdle(60s));
        WorkerPool::shared().setBudget(m_before);
    }

private:
    int m_before = WorkerPool::shared().budget();
};

TEST(DiskSpaceService, LocationOutOfTimeContributesItsPartialSize)
{
    TempTree tree;
    // Above the walk's 10 MiB hand-over portion, so the part measured before the limit shows.
    tree.fileOfSize("home/Documents/a/one.bin", 11 << 20);
    tree.fileOfSize("home/Documents/b/two.bin", 12 << 20);
    tree.fileOfSize("home/Downloads/x.bin", 4096);
    const std::int64_t sizeA = FindOracle::allocatedBytes(tree.path("home/Documents/a"));
    const std::int64_t sizeB = FindOracle::allocatedBytes(tree.path("home/Documents/b"));
    DiskSpaceService::Options options = optionsFor(tree);
    options.locationLimit = 1h;
    // The limit passes once Downloads is measured, whatever the time it took.
    auto observer = std::make_shared<StallingObserver>(tree.path("home/Documents"), nullptr);
    observer->passLimitAfter(tree.path("home/Downloads"), options.locationLimit);
    ObserverScope scope(observer);
    PoolBudget budget(4); // room for Downloads beside two stalled walks
    CancellationToken token;
    const DiskSpaceInfo info
        = DiskSpaceService::analyze({ tree.path("home") }, {}, token, nullptr, options);

    const DiskSpaceCategory *documents = category(info, "Documents");
    ASSERT_NE(documents, nullptr);
    // The walk of Documents is split over idle threads: either folder, or both, may have finished
    // before the limit, each stalled after its own contents; the Documents folder's own blocks
    // reached the total with whichever folder its thread walked, if any.
    const std::int64_t self = FindOracle::ownBytes(tree.path("home/Documents"));
    bool known = false;
    for (const std::int64_t finished : { sizeA, sizeB, sizeA + sizeB })
        known = known || documents->size == finished || documents->size == finished + self;
    EXPECT_TRUE(known) << documents->size;
    const DiskSpaceCategory *downloads = category(info, "Downloads");
    ASSERT_NE(downloads, nullptr);
    EXPECT_EQ(downloads->size, FindOracle::allocatedBytes(tree.path("home/Downloads")));
}

TEST(DiskSpaceService, StoppingEndsWalksThatWouldOtherwiseRunToTheirLimit)
{
    TempTree tree;
    tree.fileOfSize("home/Documents/a/one.bin", 4096);
    tree.fileOfSize("home/Documents/b/two.bin", 4096);
    CancellationToken token;
    ObserverScope scope(std::make_shared<StallingObserver>(tree.path("home/Documents"), &token));
    DiskSpaceService::Options options = optionsFor(tree);
    options.locationLimit = std::chrono::hours(1);
    ProgressLog log;
    DiskSpaceService::analyze({ tree.path("home") }, {}, token, log.callback(), options);
    // Returned although the stalled walk had an hour left; every category still completed.
    EXPECT_TRUE(token.isCancelled());
    std::int64_t completions = 0;
    for (const ScanProgress &event : log.events)
        completions += event.completedCategories > 0 ? 1 : 0;
    EXPECT_EQ(completions, 9);
}

struct OtherSpaceCase
{
    const char *name;
    std::int64_t used;
    std::vector<std::int64_t> sizes;
    std::int64_t other;
};

void PrintTo(const OtherSpaceCase &c, std::ostream *os)
{
    *os << c.name;
}

class OtherSpace : public ::testing::TestWithParam<OtherSpaceCase>
{
};

TEST_P(OtherSpace, IsUsedSpaceOutsideTheCategoriesNeverBelowZero)
{
    DiskSpaceInfo info;
    info.usedSpace = GetParam().used;
    for (std::int64_t size : GetParam().sizes)
        info.categories.push_back({ QUuid::createUuid(), "c", size, "i", {} });
    EXPECT_EQ(info.otherSpace(), GetParam().other);
}

INSTANTIATE_TEST_SUITE_P(Cases, OtherSpace,
    ::testing::Values(OtherSpaceCase { "Remainder", 100, { 30, 20 }, 50 },
        OtherSpaceCase { "Exact", 50, { 30, 20 }, 0 },
        OtherSpaceCase { "OverlapsExceedUsed", 40, { 30, 20 }, 0 },
        OtherSpaceCase { "NoCategories", 70, {}, 70 }),
    [](const auto &info) { return std::string(info.param.name); });

TEST(DiskSpaceService, SortKeepsTheFinishingOrderOfEqualSizes)
{
    std::vector<DiskSpaceCategory> categories;
    for (auto [name, size] : std::vector<std::pair<const char *, std::int64_t>> {
             { "first", 5 }, { "big", 9 }, { "second", 5 }, { "small", 1 }, { "third", 5 } })
        categories.push_back({ QUuid::createUuid(), name, size, "", {} });
    DiskSpaceService::sortCategoriesBySize(categories);
    std::vector<std::string> names;
    for (const DiskSpaceCategory &c : categories)
        names.push_back(c.name);
    EXPECT_EQ(names, (std::vector<std::string> { "big", "first", "second", "third", "small" }));
}

TEST(DiskSpaceService, DefinitionsKeepTheTableWithTheLinuxPlaces)
{
    TempTree tree;
    tree.dir("cache/Google/AndroidStudio2023.3");
    tree.dir("cache/Google/Chrome");
    tree.dir("home/.cache/Google/AndroidStudio2022.1"); // the default folder no longer counts
    const std::string home = tree.path("home");
    const std::string root = tree.path("root");
    const XdgEnvironment xdg { tree.path("cache"), tree.path("config"), tree.path("data"), {} };
    const auto table = DiskSpaceService::categoryDefinitions(home, xdg, root);
    std::vector<std::pair<std::string, std::string>> namesAndIcons;
    for (const auto &definition : table)
        namesAndIcons.emplace_back(definition.name, definition.icon);
    EXPECT_EQ(namesAndIcons,
        (std::vector<std::pair<std::string, std::string>> { { "Applications", "app.badge.fill" },
            { "Developer", "hammer.fill" }, { "Documents", "doc.fill" },
            { "Downloads", "arrow.down.circle.fill" }, { "User Cache", "archivebox.fill" },
            { "Python Environments", "ladybug.fill" }, { "Docker & VMs", "shippingbox.fill" },
            { "Node & Package Managers", "leaf.fill" }, { "Homebrew", "mug.fill" } }));
    using Paths = std::vector<std::string>;
    EXPECT_EQ(table[0].paths,
        (Paths { root + "/opt", root + "/var/lib/flatpak/app", root + "/var/lib/snapd/snaps",
            xdg.dataHome + "/flatpak/app", xdg.dataHome + "/applications",
            home + "/Applications" }));
    EXPECT_EQ(table[1].paths,
        (Paths { home + "/.cargo", home + "/.rustup", home + "/.gradle", home + "/Android",
            home + "/.android/avd", home + "/.pub-cache", home + "/go/pkg",
            xdg.cacheHome + "/go-build", home + "/.gem", home + "/.rbenv", home + "/.rvm",
            home + "/.m2", xdg.cacheHome + "/Google/AndroidStudio2023.3" }));
    EXPECT_EQ(table[2].paths, Paths { home + "/Documents" });
    EXPECT_EQ(table[3].paths, Paths { home + "/Downloads" });
    EXPECT_EQ(table[4].paths, Paths { xdg.cacheHome });
    EXPECT_EQ(table[5].paths,
        (Paths { home + "/.virtualenvs", home + "/.conda", home + "/miniconda3",
            home + "/anaconda3", home + "/.pyenv", xdg.dataHome + "/pipx", home + "/.local/pipx",
            xdg.cacheHome + "/pip", xdg.cacheHome + "/pypoetry" }));
    EXPECT_EQ(table[6].paths,
        (Paths { root + "/var/lib/docker", xdg.dataHome + "/docker", home + "/.colima",
            home + "/.docker" }));
    EXPECT_EQ(table[7].paths,
        (Paths { home + "/.npm", xdg.dataHome + "/pnpm/store", home + "/.yarn", home + "/.bun" }));
    EXPECT_EQ(
        table[8].paths, (Paths { root + "/home/linuxbrew/.linuxbrew", home + "/.linuxbrew" }));
    // Without a root of its own the table names the machine's own places.
    EXPECT_EQ(
        DiskSpaceService::categoryDefinitions(home)[8].paths.front(), "/home/linuxbrew/.linuxbrew");
}

// A whole Linux developer machine in a temporary folder: programs in /opt, Flatpak and Snap,
// Docker's data, Linuxbrew and a home with every kind of developer data; the XDG folders at their
// defaults, or moved outside the home. Every category has data and measures what find counts,
// without the locations of the table that lie inside its own: together they count each byte once.
class DiskSpaceServiceOn : public ::testing::TestWithParam<bool>
{
};

TEST_P(DiskSpaceServiceOn, FillsEveryCategoryOfAFakeLinuxDeveloperMachine)
{
    TempTree tree;
    DiskSpaceService::Options options = optionsFor(tree);
    options.systemRoot = tree.path("root");
    if (GetParam())
        options.xdg
            = { tree.path("xdg/cache"), tree.path("xdg/config"), tree.path("xdg/data"), {} };
    auto inTree = [&tree](const std::string &path) { return path.substr(tree.root().size() + 1); };
    const std::string cache = inTree(options.xdg.cacheFolder(options.home));
    const std::string data = inTree(options.xdg.dataFolder(options.home));
    int size = 4096;
    for (const std::string &file : { std::string("root/opt/google/chrome/chrome"),
             std::string("root/var/lib/flatpak/app/org.gimp.GIMP/files/gimp"),
             std::string("root/var/lib/snapd/snaps/firefox_1.snap"), data + "/applications/x",
             std::string("home/.rustup/toolchains/stable/rustc"),
             std::string("home/.gradle/caches/jars/a.jar"), std::string("home/go/pkg/mod/m.zip"),
             cache + "/go-build/00/a-d", cache + "/Google/AndroidStudio2024.1/caches/c",
             std::string("home/Documents/notes.md"), std::string("home/Downloads/a.iso"),
             cache + "/yarn/v6/p.tgz", cache + "/JetBrains/IdeaIC2024.1/index/i",
             std::string("home/.conda/pkgs/numpy.conda"), data + "/pipx/venvs/black/bin/black",
             cache + "/pip/http-v2/a", cache + "/pypoetry/cache/b",
             std::string("root/var/lib/docker/overlay2/l/layer"), data + "/docker/volumes/v",
             std::string("home/.colima/default/disk"), std::string("home/.npm/_cacache/x"),
             data + "/pnpm/store/v3/files/00/a", std::string("home/.bun/install/cache/c"),
             std::string("root/home/linuxbrew/.linuxbrew/Cellar/git/git") }) {
        tree.fileOfSize(file, size);
        size += 4096;
    }
    CancellationToken token;
    const DiskSpaceInfo info
        = DiskSpaceService::analyze({ tree.root() }, {}, token, nullptr, options);

    const auto table
        = DiskSpaceService::categoryDefinitions(options.home, options.xdg, options.systemRoot);
    std::vector<std::string> locations;
    for (const auto &definition : table) {
        for (const std::string &path : definition.paths) {
            if (::access(path.c_str(), F_OK) == 0)
                locations.push_back(path);
        }
    }
    const auto inside = [](const std::string &path, const std::string &folder) {
        return path.size() > folder.size() && path.starts_with(folder + "/");
    };
    std::map<std::string, std::int64_t> expected;
    std::map<std::string, std::vector<std::string>> expectedPaths;
    // What the locations hold together, each byte once: the outermost ones measured whole.
    std::int64_t together = 0;
    for (const auto &definition : table) {
        for (const std::string &path : definition.paths) {
            if (::access(path.c_str(), F_OK) != 0)
                continue;
            std::int64_t bytes = FindOracle::allocatedBytes(path);
            bool outermost = true;
            for (const std::string &other : locations) {
                if (inside(other, path))
                    bytes -= FindOracle::allocatedBytes(other);
                outermost = outermost && !inside(path, other);
            }
            if (outermost)
                together += FindOracle::allocatedBytes(path);
            expected[definition.name] += bytes;
            expectedPaths[definition.name].push_back(path);
        }
    }
    std::map<std::string, std::int64_t> sizes;
    std::int64_t sum = 0;
    for (const DiskSpaceCategory &c : info.categories) {
        sizes[c.name] = c.size;
        sum += c.size;
        EXPECT_EQ(c.paths, expectedPaths[c.name]) << c.name;
    }
    EXPECT_EQ(sizes.size(), 9u);
    EXPECT_EQ(sizes, expected);
    EXPECT_EQ(sum, together);
}

INSTANTIATE_TEST_SUITE_P(Folders, DiskSpaceServiceOn, ::testing::Bool(),
    [](const auto &info) { return std::string(info.param ? "XdgElsewhere" : "Defaults"); });

// While every measuring thread is busy, a location waits in the queue for longer than its limit;
// its walk then finishes well within the limit, so it must count in full and log no time-out.
TEST(DiskSpaceService, LimitRunsFromTheStartOfTheWalkNotFromTheQueue)
{
    TempTree tree;
    tree.fileOfSize("home/Documents/a/letter.pdf", 9000);
    tree.fileOfSize("home/Android/Sdk/platform.jar", 7000); // parallel form, queued as well
    std::promise<void> release;
    std::promise<void> occupied;
    DiskSpaceInfo info;
    LogCapture log;
    {
        PoolBudget budget(1);
        WorkerPool::shared().start([&occupied, released = release.get_future().share()] {
            occupied.set_value();
            released.wait();
        });
        occupied.get_future().wait();

        DiskSpaceService::Options options = optionsFor(tree);
        options.locationLimit = 1h;
        options.childLimit = 1h;
        CancellationToken token;
        ProgressLog progress;
        auto analysis = std::async(std::launch::async, [&] {
            return DiskSpaceService::analyze(
                { tree.path("home") }, {}, token, progress.callback(), options);
        });
        // The seven categories without a location complete while the two others wait in the
        // queue; then more than their limit passes before a thread is free.
        progress.waitForCompletions(7);
        LimitClock::advance(2h);
        release.set_value();
        info = analysis.get();
    }

    const DiskSpaceCategory *documents = category(info, "Documents");
    ASSERT_NE(documents, nullptr);
    EXPECT_EQ(documents->size, FindOracle::allocatedBytes(tree.path("home/Documents")));
    const DiskSpaceCategory *developer = category(info, "Developer");
    ASSERT_NE(developer, nullptr);
    EXPECT_EQ(developer->size, FindOracle::allocatedBytes(tree.path("home/Android")));
    for (const std::string &text : log.texts())
        EXPECT_EQ(text.find("Timeout"), std::string::npos) << text;
}

struct VolumeCase
{
    const char *name;
    std::uint64_t blocks, freeBlocks, availableBlocks;
    std::int64_t used, free; // in blocks
};

void PrintTo(const VolumeCase &c, std::ostream *os)
{
    *os << c.name;
}

class VolumeFigures : public ::testing::TestWithParam<VolumeCase>
{
};

TEST_P(VolumeFigures, CountAsDfDoes)
{
    const VolumeCase &c = GetParam();
    const DiskSpaceInfo info
        = DiskSpaceService::volumeFigures(c.blocks, c.freeBlocks, c.availableBlocks, 4096);
    EXPECT_EQ(info.usedSpace, c.used * 4096);
    EXPECT_EQ(info.freeSpace, c.free * 4096);
    EXPECT_EQ(info.totalCapacity, (c.used + c.free) * 4096);
    EXPECT_EQ(info.purgeableSpace, 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, VolumeFigures,
    ::testing::Values(
        VolumeCase { "ReservedBlocksAreNeitherUsedNorFree", 1000, 300, 250, 700, 250 },
        VolumeCase { "NothingReserved", 1000, 300, 300, 700, 300 },
        VolumeCase { "FullForTheUser", 1000, 50, 0, 950, 0 },
        VolumeCase { "MoreFreeThanBlocksNeverGoesNegative", 10, 20, 20, 0, 20 }),
    [](const auto &info) { return std::string(info.param.name); });

// The same file system through statvfs and through df: used and free within one block. On a
// private tmpfs, where nothing else writes between the two readings.
TEST(DiskSpaceService, VolumeFiguresMatchDf)
{
    RUN_WHERE_MOUNTING_IS_ALLOWED();
    TempTree tree;
    TinyFileSystem disk(tree.path("disk"), 4 << 20);
    if (!disk.isMounted())
        GTEST_SKIP() << "needs a private tmpfs: " << disk.error();
    tree.fileOfSize("disk/data.bin", 1 << 20);
    struct statvfs volume
    {
    };
    ASSERT_EQ(::statvfs(disk.folder().c_str(), &volume), 0);
    const auto block = static_cast<std::int64_t>(volume.f_frsize);

    const DiskSpaceInfo ours = DiskSpaceService::readVolume(disk.folder());
    const std::vector<std::string> df = FindOracle::lines(
        "df -B1 --output=used,avail " + FindOracle::quote(disk.folder()) + " | tail -n 1");

    ASSERT_EQ(df.size(), 1u);
    std::istringstream fields(df.front());
    std::int64_t used = 0;
    std::int64_t available = 0;
    fields >> used >> available;
    EXPECT_GE(used, 1 << 20);
    EXPECT_LE(std::llabs(ours.usedSpace - used), block) << df.front();
    EXPECT_LE(std::llabs(ours.freeSpace - available), block) << df.front();
    EXPECT_EQ(ours.totalCapacity, ours.usedSpace + ours.freeSpace);
}

} // namespace
