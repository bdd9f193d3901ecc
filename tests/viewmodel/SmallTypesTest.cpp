#include "viewmodel/FlowSupport.h"
#include "viewmodel/ListOrder.h"
#include "viewmodel/NodeModulesSortOrder.h"
#include "viewmodel/ScanFlowState.h"
#include "viewmodel/SidebarSection.h"

#include "model/Record.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <ostream>
#include <random>
#include <string>
#include <vector>

namespace {

TEST(SidebarSection, RawValuesRoundTripInSidebarOrder)
{
    const std::vector<QString> titles { "Dev Caches", "node_modules", "Project Scanner",
        "Large Files", "Duplicates", "Disk Analyzer", "Folder Access", "Settings" };
    ASSERT_EQ(SidebarSections::allCases().size(), titles.size());
    for (std::size_t i = 0; i < titles.size(); ++i) {
        const SidebarSection section = SidebarSections::allCases()[i];
        EXPECT_EQ(SidebarSections::rawValue(section), titles[i]);
        EXPECT_EQ(SidebarSections::fromRawValue(titles[i]), section);
    }
}

TEST(SidebarSection, OnlyTheExactRawValueMakesASection)
{
    for (const char *raw :
        { "Node_modules", "node_modules ", "dev caches", "Dev  Caches", "DiskAnalyzer", "" })
        EXPECT_FALSE(SidebarSections::fromRawValue(raw).has_value()) << raw;
}

TEST(NodeModulesSortOrder, RawValuesMatchExactly)
{
    EXPECT_EQ(NodeModulesSortOrders::fromRawValue("Last Used"), NodeModulesSortOrder::lastUsed);
    EXPECT_EQ(NodeModulesSortOrders::fromRawValue("Size"), NodeModulesSortOrder::size);
    EXPECT_EQ(NodeModulesSortOrders::fromRawValue("Name"), NodeModulesSortOrder::name);
    for (const char *raw : { "last used", "LastUsed", "Last  Used", "size", " Name" })
        EXPECT_FALSE(NodeModulesSortOrders::fromRawValue(raw).has_value()) << raw;
}

TEST(ScanFlowState, CompleteStatesAreEqualOnlyWithTheSameAmountAndSummary)
{
    EXPECT_EQ(ScanFlowState::complete(0), ScanFlowState::complete(0));
    EXPECT_NE(ScanFlowState::complete(0), ScanFlowState::complete(1));
    EXPECT_NE(ScanFlowState::complete(0),
        ScanFlowState::complete(0, { CleanSummary::Result::NoneRemoved, 1, QString() }));
    EXPECT_NE(ScanFlowState::complete(0), ScanFlowState::results());
    EXPECT_EQ(ScanFlowState(), ScanFlowState::idle());
    EXPECT_EQ(ScanFlowState::results().freed(), 0);
}

struct TallyOutcome
{
    CleanOutcome::Status status;
    std::string reason;
    std::int64_t freed = 0;
};

struct TallyCase
{
    const char *name;
    std::vector<TallyOutcome> outcomes;
    CleanSummary expected;
    friend void PrintTo(const TallyCase &c, std::ostream *out) { *out << c.name; }
};

class CleanTallies : public ::testing::TestWithParam<TallyCase>
{
};

TEST_P(CleanTallies, SayWhatCouldNotBeRemovedAndWhy)
{
    FlowSupport::CleanTally tally;
    int position = 0;
    for (const auto &[status, reason, freed] : GetParam().outcomes) {
        CleanOutcome outcome;
        outcome.status = status;
        outcome.error = reason;
        outcome.freedBytes = freed;
        tally.add(outcome, "item" + std::to_string(position++));
    }
    EXPECT_EQ(tally.summary(), GetParam().expected);
}

using Status = CleanOutcome::Status;
using Result = CleanSummary::Result;

INSTANTIATE_TEST_SUITE_P(Runs, CleanTallies,
    ::testing::Values(TallyCase { "NothingAsked", {}, {} },
        TallyCase { "EverythingWent",
            { { Status::Removed, "" }, { Status::LinkRemoved, "" }, { Status::Missing, "" } }, {} },
        TallyCase { "KeptCopiesAreNoFailure",
            { { Status::Removed, "" }, { Status::NotSelected, "" },
                { Status::KeptAsLastCopy, "" } },
            {} },
        TallyCase { "SomeRefusedFirstReasonWins",
            { { Status::Removed, "" }, { Status::Failed, "permission denied" },
                { Status::ChangedSinceScan, "changed since the scan" } },
            { Result::SomeRemain, 2, "permission denied", "item1", 1, false } },
        TallyCase { "PartlyRemovedIsNotRemoved",
            { { Status::PartlyRemoved, "permission denied" }, { Status::Missing, "" } },
            { Result::NoneRemoved, 1, "permission denied", "item0", 0, false } },
        // Bytes went, though no item went whole: the cleaning did something, and says what is left.
        TallyCase { "PartlyRemovedWithBytesFreedIsIncomplete",
            { { Status::PartlyRemoved, "permission denied", 6'010'000 },
                { Status::Failed, "permission denied" } },
            { Result::SomeRemain, 2, "permission denied", "item0", 0, false } },
        TallyCase { "RefusedAndFailedFreeNothing",
            { { Status::Failed, "permission denied" },
                { Status::RefusedByRule, "holds files tracked by git" } },
            { Result::NoneRemoved, 2, "permission denied", "item0", 1, false } },
        // Refused before anything of it went: the item is named and said to be untouched.
        TallyCase { "RefusedFolderIsNamedAndUntouched",
            { { Status::Removed, "" }, { Status::RefusedByRule, "holds files tracked by git" } },
            { Result::SomeRemain, 1, "holds files tracked by git", "item1", 1, true } },
        TallyCase { "EveryKindOfRefusalCounts",
            { { Status::RefusedByRule, "protected folder" }, { Status::MountPoint, "" },
                { Status::NotARegularFile, "" }, { Status::KeptCopyChanged, "" },
                { Status::PruneFailed, "" } },
            { Result::NoneRemoved, 5, "protected folder", "item0", 4, true } }),
    [](const auto &info) { return std::string(info.param.name); });

// One row of a list to sort: the name, size and date of an item, and its path when it is not
// its name.
struct Row
{
    Row(std::string name, std::int64_t size, std::optional<std::int64_t> lastModified,
        std::string path = {})
        : name(std::move(name))
        , size(size)
        , lastModified(lastModified)
        , path(std::move(path))
    {
    }

    std::string name;
    std::int64_t size;
    std::optional<std::int64_t> lastModified;
    std::string path; // empty: the name stands for it

    const std::string &pathOrName() const { return path.empty() ? name : path; }
};

struct OrderCase
{
    const char *name;
    NodeModulesSortOrder order;
    std::vector<Row> rows;
    std::vector<std::string> expected; // names, in the sorted order
    friend void PrintTo(const OrderCase &c, std::ostream *out) { *out << c.name; }
};

class ListOrders : public ::testing::TestWithParam<OrderCase>
{
};

// The three item kinds carry the name in different fields; each must sort the same way. The
// path records the row's name, so the results can be compared whatever the kind.
NodeModulesItemList folders(const std::vector<Row> &rows)
{
    NodeModulesItemList items;
    for (const Row &row : rows) {
        auto item = makeRecord<NodeModulesItem>(row.name, "/p", row.pathOrName(), row.size);
        item->setLastModified(row.lastModified);
        items.append(item);
    }
    return items;
}

ProjectGarbageItemList projects(const std::vector<Row> &rows)
{
    ProjectGarbageItemList items;
    for (const Row &row : rows) {
        // The folder's own name is the same everywhere: only the project name may decide.
        auto item
            = makeRecord<ProjectGarbageItem>(row.name, "/p", "target", row.pathOrName(), row.size);
        item->setLastModified(row.lastModified);
        items.append(item);
    }
    return items;
}

LargeFileItemList files(const std::vector<Row> &rows)
{
    LargeFileItemList items;
    for (const Row &row : rows)
        items.append(makeRecord<LargeFileItem>(row.name, row.pathOrName(), row.size,
            row.lastModified, FileIdentity {}, FileFootprint { row.size }));
    return items;
}

template <typename Item> std::vector<std::string> pathsOf(const QList<std::shared_ptr<Item>> &items)
{
    std::vector<std::string> paths;
    for (const auto &item : items) {
        if constexpr (std::is_same_v<Item, NodeModulesItem>)
            paths.push_back(item->nodeModulesPath());
        else if constexpr (std::is_same_v<Item, ProjectGarbageItem>)
            paths.push_back(item->folderPath());
        else
            paths.push_back(item->path());
    }
    return paths;
}

TEST_P(ListOrders, SortStablyByTheChosenKey)
{
    const OrderCase &c = GetParam();
    EXPECT_EQ(pathsOf(ListOrder::sorted(folders(c.rows), c.order)), c.expected) << "folders";
    EXPECT_EQ(pathsOf(ListOrder::sorted(projects(c.rows), c.order)), c.expected) << "projects";
    EXPECT_EQ(pathsOf(ListOrder::sorted(files(c.rows), c.order)), c.expected) << "files";
}

INSTANTIATE_TEST_SUITE_P(Orders, ListOrders,
    ::testing::Values(OrderCase { "SizeLargestFirst", NodeModulesSortOrder::size,
                          { { "a", 5, {} }, { "b", 9, {} }, { "c", 1, {} } }, { "b", "a", "c" } },
        OrderCase { "SizeKeepsOrderOfEquals", NodeModulesSortOrder::size,
            { { "a", 5, {} }, { "b", 9, {} }, { "c", 5, {} }, { "d", 5, {} } },
            { "b", "a", "c", "d" } },
        OrderCase { "NameIgnoresCase", NodeModulesSortOrder::name,
            { { "Beta", 1, {} }, { "gamma", 1, {} }, { "alpha", 1, {} } },
            { "alpha", "Beta", "gamma" } },
        OrderCase { "NameTiesFollowTheWholePath", NodeModulesSortOrder::name,
            { { "b", 1, {} }, { "alpha", 1, {} }, { "Alpha", 1, {} }, { "ALPHA", 1, {} } },
            { "ALPHA", "Alpha", "alpha", "b" } },
        OrderCase { "SameNamesByWholePath", NodeModulesSortOrder::name,
            { { "app", 1, {}, "/w/z/app" }, { "app", 1, {}, "/w/a/app" },
                { "App", 1, {}, "/w/m/app" }, { "api", 1, {}, "/w/z/api" } },
            { "/w/z/api", "/w/a/app", "/w/m/app", "/w/z/app" } },
        OrderCase { "LastUsedNewestFirst", NodeModulesSortOrder::lastUsed,
            { { "old", 1, 100 }, { "new", 1, 300 }, { "mid", 1, 200 } }, { "new", "mid", "old" } },
        OrderCase { "UndatedLastInTheirOrder", NodeModulesSortOrder::lastUsed,
            { { "u1", 1, {} }, { "d1", 1, 100 }, { "u2", 1, {} }, { "d2", 1, 100 },
                { "early", 1, -5'000'000'000 } },
            { "d1", "d2", "early", "u1", "u2" } }),
    [](const auto &info) { return std::string(info.param.name); });

// Long lists with few distinct keys (equal sizes, equal and absent dates), shuffled, and again
// already in the chosen order: each sort gives exactly the stable sort by its key.
TEST(ListOrders, LongListsWithTiesMatchTheStableSort)
{
    std::mt19937 random(11);
    std::vector<Row> rows;
    for (int i = 0; i < 600; ++i) {
        const auto date = static_cast<std::int64_t>(random() % 6);
        rows.emplace_back("row-" + std::to_string(i), static_cast<std::int64_t>(random() % 5),
            date == 0 ? std::nullopt : std::optional<std::int64_t>(date * 100));
    }
    const auto stablySorted = [](std::vector<Row> list, NodeModulesSortOrder order) {
        std::stable_sort(list.begin(), list.end(), [order](const Row &a, const Row &b) {
            if (order == NodeModulesSortOrder::size)
                return a.size > b.size;
            return a.lastModified && (!b.lastModified || *a.lastModified > *b.lastModified);
        });
        return list;
    };
    const auto names = [](const std::vector<Row> &list) {
        std::vector<std::string> result;
        for (const Row &row : list)
            result.push_back(row.name);
        return result;
    };
    for (const NodeModulesSortOrder order :
        { NodeModulesSortOrder::size, NodeModulesSortOrder::lastUsed }) {
        for (const std::vector<Row> &list : { rows, stablySorted(rows, order) }) {
            const std::vector<std::string> expected = names(stablySorted(list, order));
            EXPECT_EQ(pathsOf(ListOrder::sorted(folders(list), order)), expected);
            EXPECT_EQ(pathsOf(ListOrder::sorted(projects(list), order)), expected);
            EXPECT_EQ(pathsOf(ListOrder::sorted(files(list), order)), expected);
        }
    }
}

// A scan adds its finds one at a time; the list must come out as the stable size sort of the
// same finds in their order of arrival, ties included.
template <typename List> List insertedOneByOne(const List &arrivals)
{
    List list;
    for (const auto &item : arrivals)
        ListOrder::insertBySize(list, item);
    return list;
}

TEST(ListOrders, FindsInsertedOneAtATimeMatchTheStableSizeSort)
{
    const std::vector<std::vector<Row>> arrivals {
        { { "a", 5, {} }, { "b", 9, {} }, { "c", 1, {} } },
        { { "a", 5, {} }, { "b", 9, {} }, { "c", 5, {} }, { "d", 5, {} }, { "e", 9, {} },
            { "f", 0, {} }, { "g", 10, {} }, { "h", 0, {} } },
        { { "same1", 3, {} }, { "same2", 3, {} }, { "same3", 3, {} } },
    };
    for (const std::vector<Row> &rows : arrivals) {
        const auto sorted = [&rows](const auto &list) {
            return pathsOf(ListOrder::sorted(list, NodeModulesSortOrder::size));
        };
        EXPECT_EQ(pathsOf(insertedOneByOne(folders(rows))), sorted(folders(rows)));
        EXPECT_EQ(pathsOf(insertedOneByOne(projects(rows))), sorted(projects(rows)));
        EXPECT_EQ(pathsOf(insertedOneByOne(files(rows))), sorted(files(rows)));
    }
}

TEST(ListOrders, CategoriesByTotalSizeKeepTheOrderOfEqualTotals)
{
    auto category = [](const char *name, std::int64_t first, std::int64_t second) {
        CleanupItemList items { makeRecord<CleanupItem>("x", "/x", first, false, QString()),
            makeRecord<CleanupItem>("y", "/y", second, false, QString()) };
        return makeRecord<CleanupCategory>(name, "icon", items);
    };
    CleanupCategoryList categories { category("Go", 1, 4), category("Rust", 10, 0),
        category("Node", 3, 2), category("Python", 20, 0) };
    ListOrder::sortByTotalSize(categories);
    std::vector<QString> names;
    for (const auto &c : categories)
        names.push_back(c->name());
    EXPECT_EQ(names, (std::vector<QString> { "Python", "Rust", "Go", "Node" }));
}

} // namespace
