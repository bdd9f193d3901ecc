/*
 * Checks how a CleanupCategory derives allSelected and totalSize from the items it lists, and
 * which signals it sends. categoryWith builds a category whose items differ only in their
 * selection flags. Parameterized suites then read and write allSelected across empty, partial and
 * full selections. The last test edits items in place and swaps the list, checking that derived
 * values and their signals follow only the items currently listed.
 */
#include "model/CleanupCategory.h"
#include "model/Record.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <vector>

namespace {

// Every item gets the same name, path and size, so only the flags differ; the vector's length sets
// the item count, and an empty vector gives a category with no items.
std::shared_ptr<CleanupCategory> categoryWith(const std::vector<bool> &selection)
{
    CleanupItemList items;
    for (bool selected : selection) {
        auto item = makeRecord<CleanupItem>(
            "Gradle caches", "/home/ann/.gradle/caches", std::int64_t(100), false, QString());
        item->setSelected(selected);
        items.append(item);
    }
    return makeRecord<CleanupCategory>("Android", "cpu.fill", items);
}

// One reading case: the flags to build from and the allSelected value expected; PrintTo makes
// gtest print the case name instead of the struct's bytes.
struct ReadCase
{
    const char *name;
    std::vector<bool> selection;
    bool allSelected;
    friend void PrintTo(const ReadCase &c, std::ostream *out) { *out << c.name; }
};

class AllSelectedRead : public ::testing::TestWithParam<ReadCase>
{
};

TEST_P(AllSelectedRead, IsTrueOnlyWhenNoItemIsUnselected)
{
    EXPECT_EQ(categoryWith(GetParam().selection)->allSelected(), GetParam().allSelected);
}

// An empty category reads as all selected because no item is unselected, while a single unselected
// item at either end of the list is enough to make it false.
INSTANTIATE_TEST_SUITE_P(Selections, AllSelectedRead,
    ::testing::Values(ReadCase { "EmptyCategory", {}, true },
        ReadCase { "FirstUnselected", { false, true, true }, false },
        ReadCase { "LastUnselected", { true, true, false }, false },
        ReadCase { "EverySelected", { true, true, true }, true }),
    [](const auto &info) { return std::string(info.param.name); });

// signalsPerItem holds, in item order, how many isSelectedChanged signals each item should send
// after the write.
struct WriteCase
{
    const char *name;
    std::vector<bool> selection;
    bool written;
    std::vector<int> signalsPerItem;
    friend void PrintTo(const WriteCase &c, std::ostream *out) { *out << c.name; }
};

class AllSelectedWrite : public ::testing::TestWithParam<WriteCase>
{
};

TEST_P(AllSelectedWrite, NotifiesOnlyItemsWhoseFlagChanges)
{
    auto category = categoryWith(GetParam().selection);
    // One spy per item, made before the write, so each item's own change signals are counted
    // separately.
    std::vector<std::unique_ptr<QSignalSpy>> spies;
    for (const auto &item : category->items())
        spies.push_back(std::make_unique<QSignalSpy>(item.get(), &CleanupItem::isSelectedChanged));
    // Writing allSelected changes item flags only, never the list, so itemsChanged must stay
    // silent.
    QSignalSpy listSpy(category.get(), &CleanupCategory::itemsChanged);

    category->setAllSelected(GetParam().written);

    std::vector<int> signalsPerItem;
    for (const auto &spy : spies)
        signalsPerItem.push_back(static_cast<int>(spy->count()));
    EXPECT_EQ(signalsPerItem, GetParam().signalsPerItem);
    EXPECT_EQ(listSpy.count(), 0);
    for (const auto &item : category->items())
        EXPECT_EQ(item->isSelected(), GetParam().written);
}

// Writing true to {true,false,true,false} changes only the second and fourth items, giving
// {0,1,0,1}; an item already holding the written value sends nothing.
INSTANTIATE_TEST_SUITE_P(Selections, AllSelectedWrite,
    ::testing::Values(
        WriteCase { "SelectRestOfPartial", { true, false, true, false }, true, { 0, 1, 0, 1 } },
        WriteCase { "SelectWhenAllSelected", { true, true }, true, { 0, 0 } },
        WriteCase { "DeselectPartial", { true, false, true }, false, { 1, 0, 1 } },
        WriteCase { "EmptyCategory", {}, true, {} }),
    [](const auto &info) { return std::string(info.param.name); });

TEST(CleanupCategory, DerivedValuesFollowOnlyTheListedItems)
{
    auto first = makeRecord<CleanupItem>("npm cache", "/h/.npm", std::int64_t(300), false, "");
    auto second = makeRecord<CleanupItem>("Yarn cache", "/h/yarn", std::int64_t(-50), false, "");
    auto category = makeRecord<CleanupCategory>(
        "Node.js", "shippingbox.fill", CleanupItemList { first, second });
    QSignalSpy totalSpy(category.get(), &CleanupCategory::totalSizeChanged);
    QSignalSpy selectionSpy(category.get(), &CleanupCategory::allSelectedChanged);
    // Sizes are summed as signed values with no clamping: 300 + (-50) = 250.
    EXPECT_EQ(category->totalSize(), 250);

    // After this the total is 400 - 50 = 350; the test expects one allSelectedChanged even though
    // the second item stays unselected, so any listed item's selection change is signalled.
    first->setSize(400);
    first->setSelected(true);
    EXPECT_EQ(category->totalSize(), 350);
    EXPECT_EQ(totalSpy.count(), 1);
    EXPECT_EQ(selectionSpy.count(), 1);

    // Replacing the list signals both derived values once more, and the total becomes the second
    // item's -50 alone.
    category->setItems({ second });
    EXPECT_EQ(totalSpy.count(), 2);
    EXPECT_EQ(selectionSpy.count(), 2);
    EXPECT_EQ(category->totalSize(), -50);

    // An item no longer listed says nothing about the category.
    first->setSize(1);
    first->setSelected(false);
    EXPECT_EQ(totalSpy.count(), 2);
    EXPECT_EQ(selectionSpy.count(), 2);
}

} // namespace
