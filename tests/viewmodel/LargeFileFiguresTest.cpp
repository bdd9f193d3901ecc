#include "RealEngineHome.h"

#include "model/Record.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <ostream>
#include <set>
#include <string>

namespace {

using Mark = LargeFileFigures::Figure::Mark;

std::int64_t allocated(const std::string &path)
{
    struct stat info
    {
    };
    if (::lstat(path.c_str(), &info) != 0)
        return -1;
    return static_cast<std::int64_t>(info.st_blocks) * 512;
}

bool exists(const std::string &path)
{
    struct stat info
    {
    };
    return ::lstat(path.c_str(), &info) == 0;
}

// Which of the two names of one file the user ticks.
struct Ticks
{
    const char *name;
    std::set<std::string> ticked; // of "Downloads", "backup"
    friend void PrintTo(const Ticks &t, std::ostream *out) { *out << t.name; }
};

// Two names of one real file (home/Downloads/disk.img, home/backup/disk.img) and a file of its
// own that is smaller than it, scanned by the real engines.
class HardLinkedLargeFile : public ::testing::TestWithParam<Ticks>, protected RealEngineHome
{
protected:
    void SetUp() override
    {
        tree.fileOfSize("home/Downloads/disk.img", 6 * 1024 * 1024);
        tree.hardLink("home/Downloads/disk.img", "home/backup/disk.img");
        tree.fileOfSize("home/other.bin", 3 * 1024 * 1024);
        fileBytes = allocated(tree.path("home/Downloads/disk.img"));
        otherBytes = allocated(tree.path("home/other.bin"));
        storedSettings.values[QStringLiteral("largeFilesMinSizeMB")]
            = SettingsValue(std::int64_t(1));
        ScannerViewModel &vm = viewModel();
        vm.startLargeFilesScan();
        waitFor([&] { return vm.largeFilesState().isResults(); });
        ASSERT_EQ(vm.largeFileItems().size(), 3);
    }

    std::shared_ptr<LargeFileItem> named(const std::string &folder)
    {
        for (const auto &item : viewModel().largeFileItems()) {
            if (item->path() == tree.path("home/" + folder + "/disk.img"))
                return item;
        }
        return nullptr;
    }

    // The rows' figures in the view model's sorted order: they never go up.
    void expectSortedByFigure()
    {
        const LargeFileFigures figures = viewModel().largeFileFigures();
        std::int64_t previous = INT64_MAX;
        for (const auto &item : viewModel().sortedLargeFileItems()) {
            EXPECT_LE(figures.of(*item).bytes, previous) << item->path();
            previous = figures.of(*item).bytes;
        }
    }

    std::int64_t fileBytes = 0;
    std::int64_t otherBytes = 0;
};

// Every subset of the two names: each row's figure is what ticking it frees, the ticked rows add up
// to the selected bytes the confirmation promises, and the cleaning frees exactly that. The name
// left afterwards is the file's only name: it shows the whole file, unmarked, sorts by it, and
// deleting it frees the file.
TEST_P(HardLinkedLargeFile, RowsSelectionConfirmationAndFreedAgree)
{
    ScannerViewModel &vm = viewModel();
    const std::set<std::string> &ticked = GetParam().ticked;
    for (const std::string folder : { "Downloads", "backup" })
        named(folder)->setSelected(ticked.count(folder) > 0);
    const bool bothTicked = ticked.size() == 2;
    const std::int64_t frees = bothTicked ? fileBytes : 0;

    const LargeFileFigures figures = vm.largeFileFigures();
    std::int64_t tickedRows = 0;
    for (const std::string folder : { "Downloads", "backup" }) {
        const auto item = named(folder);
        const LargeFileFigures::Figure figure = figures.of(*item);
        EXPECT_EQ(figure.mark, Mark::WithOtherNames) << folder;
        if (item->isSelected()) {
            tickedRows += figure.bytes;
        } else {
            // What ticking it would free: the file, once its other name is ticked.
            EXPECT_EQ(figure.bytes, ticked.size() == 1 ? fileBytes : 0) << folder;
        }
    }
    EXPECT_EQ(tickedRows, frees);
    EXPECT_EQ(vm.selectedLargeFilesSize(), frees); // what the confirmation promises
    EXPECT_EQ(vm.totalLargeFilesSize(), fileBytes + otherBytes);
    expectSortedByFigure();

    vm.cleanSelectedLargeFiles();
    waitFor([&] { return vm.largeFilesState().isComplete(); });
    EXPECT_EQ(vm.largeFilesState().freed(), frees);
    EXPECT_EQ(vm.largeFilesState().cleanSummary().result, CleanSummary::Result::AllRemoved);
    vm.dismissLargeFilesCompletion();
    EXPECT_EQ(vm.largeFileItems().size(), 3 - ticked.size());
    if (ticked.size() != 1)
        return;

    // One name left: a file of its own, at its full size, first by size.
    const std::string left = ticked.count("Downloads") ? "backup" : "Downloads";
    const auto remaining = named(left);
    ASSERT_TRUE(remaining);
    EXPECT_EQ(
        vm.largeFileFigures().of(*remaining), (LargeFileFigures::Figure { fileBytes, Mark::None }));
    EXPECT_EQ(vm.totalLargeFilesSize(), fileBytes + otherBytes);
    EXPECT_EQ(vm.sortedLargeFileItems().front(), remaining);
    expectSortedByFigure();

    // Its status changed when its sibling went, nothing else did: deleting it frees the file.
    remaining->setSelected(true);
    EXPECT_EQ(vm.selectedLargeFilesSize(), fileBytes);
    vm.cleanSelectedLargeFiles();
    waitFor([&] { return vm.largeFilesState().isComplete(); });
    EXPECT_EQ(vm.largeFilesState().freed(), fileBytes);
    EXPECT_FALSE(exists(remaining->path()));
    EXPECT_TRUE(exists(tree.path("home/other.bin")));
}

INSTANTIATE_TEST_SUITE_P(Subsets, HardLinkedLargeFile,
    ::testing::Values(Ticks { "Neither", {} }, Ticks { "FirstName", { "Downloads" } },
        Ticks { "SecondName", { "backup" } }, Ticks { "BothNames", { "Downloads", "backup" } }),
    [](const auto &info) { return std::string(info.param.name); });

// The rule on records: a file's names, how many are listed and ticked, and names a cleaning
// removed. Figures of names a, b, c in list order; the footprint is 100.
struct FigureCase
{
    const char *name;
    std::uint64_t linkCount; // names of the file at the scan
    std::uint64_t removed; // names a cleaning removed since
    std::string ticked; // of "abc"
    std::vector<LargeFileFigures::Figure> figures;
    std::int64_t selected;
    std::int64_t total;
    int tickedKept;
    friend void PrintTo(const FigureCase &c, std::ostream *out) { *out << c.name; }
};

class LargeFileFigureRule : public ::testing::TestWithParam<FigureCase>
{
};

TEST_P(LargeFileFigureRule, TickedRowsAddUpAndUntickedOnesSayWhatTickingFrees)
{
    const FigureCase &c = GetParam();
    LargeFileItemList items;
    FileIdentity identity;
    identity.device = 3;
    identity.inode = 77;
    for (const char name : std::string("abc")) {
        auto item = makeRecord<LargeFileItem>(std::string(1, name), "/h/" + std::string(1, name),
            100, std::nullopt, identity, FileFootprint { 100, c.linkCount });
        item->setSelected(c.ticked.find(name) != std::string::npos);
        items.append(item);
    }
    const LargeFileFigures figures(items, { { { 3, 77 }, c.removed } });
    std::vector<LargeFileFigures::Figure> shown;
    for (const auto &item : items)
        shown.push_back(figures.of(*item));
    EXPECT_EQ(shown, c.figures);
    EXPECT_EQ(figures.selectedBytes(), c.selected);
    EXPECT_EQ(figures.totalBytes(), c.total);
    EXPECT_EQ(figures.tickedNamesKept(), c.tickedKept);
}

constexpr auto With = Mark::WithOtherNames;
constexpr auto Kept = Mark::KeptByAnotherName;

INSTANTIATE_TEST_SUITE_P(Names, LargeFileFigureRule,
    ::testing::Values(FigureCase { "ThreeNamesNoneTicked", 3, 0, "",
                          { { 0, With }, { 0, With }, { 0, With } }, 0, 100, 0 },
        FigureCase { "ThreeNamesOneTicked", 3, 0, "b", { { 0, With }, { 0, With }, { 0, With } }, 0,
            100, 1 },
        FigureCase { "ThreeNamesTwoTickedTheLastFrees", 3, 0, "bc",
            { { 100, With }, { 0, With }, { 0, With } }, 0, 100, 2 },
        FigureCase { "ThreeNamesAllTickedCountOnce", 3, 0, "abc",
            { { 100, With }, { 0, With }, { 0, With } }, 100, 100, 0 },
        FigureCase { "ANameOutsideKeepsEverything", 4, 0, "abc",
            { { 0, Kept }, { 0, Kept }, { 0, Kept } }, 0, 0, 3 },
        FigureCase { "TheNameOutsideWasRemoved", 4, 1, "abc",
            { { 100, With }, { 0, With }, { 0, With } }, 100, 100, 0 }),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
