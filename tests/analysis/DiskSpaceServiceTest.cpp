#include "analysis/DiskSpaceService.h"
#include "engines/FindOracle.h"
#include "model/FileSizeCalculator.h"
#include "support/TempTree.h"

#include <gtest/gtest.h>

#include <mutex>
#include <thread>

namespace {

using DiskSpaceService::ScanProgress;

struct ProgressLog
{
    std::mutex mutex;
    std::vector<ScanProgress> events;

    DiskSpaceService::ProgressCallback callback()
    {
        return [this](const ScanProgress &event) {
            std::lock_guard lock(mutex);
            events.push_back(event);
        };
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

// A home folder with categories present, absent, empty and overlapping.
void buildHome(TempTree &tree)
{
    tree.fileOfSize("home/Documents/a/letter.pdf", 9000);
    tree.fileOfSize("home/Documents/b/thesis.pdf", 30000);
    tree.fileOfSize("home/Downloads/installer.iso", 120000);
    tree.fileOfSize("home/Library/Caches/app/blob", 20000);
    tree.fileOfSize("home/Library/Caches/pypoetry/wheel.whl", 40000); // also a Python location
    tree.fileOfSize("home/Library/Caches/Google/AndroidStudio2024.1/index", 5000);
    tree.fileOfSize("home/Library/Developer/Xcode/DerivedData/a.o", 60000); // parallel form
    tree.fileOfSize("home/Library/Developer/CoreSimulator/Devices/img", 7000);
    tree.fileOfSize("home/Library/Developer/notes.txt", 3000); // a file: listed, measures 0
    tree.file("home/Library/Developer/.DS_Store");
    tree.dir("home/.cargo"); // exists, holds nothing
    tree.fileOfSize("home/.npm/_cacache/x", 15000);
    tree.fileOfSize("home/vm/docker/disk.raw", 50000);
    tree.symlink("vm/docker", "home/.docker"); // exists through a link, measures 0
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
        { "Developer",
            FindOracle::allocatedBytes(home + "/Library/Developer/Xcode")
                + FindOracle::allocatedBytes(home + "/Library/Developer/CoreSimulator")
                + FindOracle::allocatedBytes(home + "/Library/Caches/Google/AndroidStudio2024.1") },
        { "Documents", FindOracle::allocatedBytes(home + "/Documents") },
        { "Downloads", FindOracle::allocatedBytes(home + "/Downloads") },
        { "Library Caches", FindOracle::allocatedBytes(home + "/Library/Caches") },
        { "Python Environments", FindOracle::allocatedBytes(home + "/Library/Caches/pypoetry") },
        { "Node & Package Managers", FindOracle::allocatedBytes(home + "/.npm") },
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
    EXPECT_EQ(std::set<std::string>(developer->paths.begin(), developer->paths.end()),
        (std::set<std::string> { home + "/Library/Developer/Xcode",
            home + "/Library/Developer/CoreSimulator", home + "/Library/Developer/notes.txt",
            home + "/.cargo", home + "/Library/Caches/Google/AndroidStudio2024.1" }));
    EXPECT_EQ(developer->paths.back(), home + "/Library/Caches/Google/AndroidStudio2024.1");
    EXPECT_EQ(category(info, "Docker & VMs"), nullptr);

    EXPECT_GT(info.totalCapacity, 0);
    EXPECT_EQ(info.usedSpace, info.totalCapacity - info.freeSpace);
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
        (std::vector<std::string> { "Developer", "Documents", "Downloads", "Library Caches",
            "Python Environments", "Docker & VMs", "Node & Package Managers" }));
    EXPECT_EQ(completedCounts, (std::vector<std::int64_t> { 1, 2, 3, 4, 5, 6, 7, 8, 9 }));
    EXPECT_EQ(completedSizes, expectedSizes);
    EXPECT_EQ(emptyCompletions, 3); // Applications and Homebrew are outside the root, Docker is 0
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
        { tree.path("home/Documents/"), tree.path("home/Library") }, token, nullptr,
        optionsFor(tree));
    std::set<std::string> names;
    for (const DiskSpaceCategory &c : info.categories)
        names.insert(c.name);
    EXPECT_EQ(names, (std::set<std::string> { "Downloads", "Node & Package Managers" }));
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
// stop, as a walk stuck on a slow disk would be held; optionally stops the analysis itself.
class StallingObserver : public FileSizeCalculator::WalkObserver
{
public:
    StallingObserver(std::string base, CancellationToken *stopAnalysis)
        : m_base(std::move(base))
        , m_stopAnalysis(stopAnalysis)
    {
    }

    void beforeEntry(const FTSENT &entry, const CancellationToken &stop) override
    {
        if (entry.fts_info != FTS_DP || entry.fts_level != 1
            || !std::string_view(entry.fts_path).starts_with(m_base))
            return;
        if (m_stopAnalysis)
            m_stopAnalysis->cancel();
        while (!stop.isCancelled())
            std::this_thread::yield();
    }

private:
    std::string m_base;
    CancellationToken *m_stopAnalysis;
};

struct ObserverScope
{
    explicit ObserverScope(std::shared_ptr<FileSizeCalculator::WalkObserver> observer)
    {
        FileSizeCalculator::setWalkObserver(std::move(observer));
    }
    ~ObserverScope() { FileSizeCalculator::setWalkObserver(nullptr); }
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
    ObserverScope scope(std::make_shared<StallingObserver>(tree.path("home/Documents"), nullptr));
    CancellationToken token;
    DiskSpaceService::Options options = optionsFor(tree);
    options.locationLimit = std::chrono::milliseconds(200);
    const DiskSpaceInfo info
        = DiskSpaceService::analyze({ tree.path("home") }, {}, token, nullptr, options);

    const DiskSpaceCategory *documents = category(info, "Documents");
    ASSERT_NE(documents, nullptr);
    EXPECT_TRUE(documents->size == sizeA || documents->size == sizeB) << documents->size;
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

TEST(DiskSpaceService, DefinitionsKeepTheTableAndExpandTheListedFolders)
{
    TempTree tree;
    tree.file("home/Library/Developer/.hidden");
    tree.dir("home/Library/Logs/Google/AndroidStudio2023.3");
    tree.dir("home/Library/Logs/Google/Chrome");
    const std::string home = tree.path("home");
    const auto table = DiskSpaceService::categoryDefinitions(home);
    std::vector<std::pair<std::string, std::string>> namesAndIcons;
    for (const auto &definition : table)
        namesAndIcons.emplace_back(definition.name, definition.icon);
    EXPECT_EQ(namesAndIcons,
        (std::vector<std::pair<std::string, std::string>> { { "Applications", "app.badge.fill" },
            { "Developer", "hammer.fill" }, { "Documents", "doc.fill" },
            { "Downloads", "arrow.down.circle.fill" }, { "Library Caches", "archivebox.fill" },
            { "Python Environments", "ladybug.fill" }, { "Docker & VMs", "shippingbox.fill" },
            { "Node & Package Managers", "leaf.fill" }, { "Homebrew", "mug.fill" } }));
    // Only hidden names inside ~/Library/Developer: the folder itself stands for it.
    const auto &developer = table[1].paths;
    ASSERT_EQ(developer.size(), 14u);
    EXPECT_EQ(developer.front(), home + "/Library/Developer");
    EXPECT_EQ(developer[1], home + "/.cargo");
    EXPECT_EQ(developer.back(), home + "/Library/Logs/Google/AndroidStudio2023.3");
    EXPECT_EQ(table[8].paths,
        (std::vector<std::string> { "/opt/homebrew", "/usr/local/Cellar", "/usr/local/Caskroom" }));
}

} // namespace
