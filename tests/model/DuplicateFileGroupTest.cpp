/*
 * Tests how DuplicateFileGroup derives its wasted size and display name from the copies it lists,
 * and when it signals changes. groupOf builds a group of identical 1000-byte copies with the first
 * few selected. The tests then vary the selection and replace the list, checking values and signal
 * counts.
 */
#include "model/DuplicateFileGroup.h"
#include "model/Record.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>

namespace {

// Each copy is 1000 bytes, with name and path built from the folder argument; only the selection
// flag varies between copies.
std::shared_ptr<DuplicateFileItem> copyAt(const std::string &folder, bool selected = false)
{
    auto item = makeRecord<DuplicateFileItem>(folder + ".bin", "/data/" + folder + ".bin",
        std::int64_t(1000), std::optional<std::int64_t>(7), FileIdentity {},
        FileFootprint { 1024, 1 });
    item->setSelected(selected);
    return item;
}

std::shared_ptr<DuplicateFileGroup> groupOf(int copies, int selected)
{
    DuplicateFileItemList items;
    for (int i = 0; i < copies; ++i)
        items.append(copyAt("copy" + std::to_string(i), i < selected));
    // The per-copy size passed to the group is the same 1000 bytes; the first argument is a
    // 64-character string of 'f'.
    return makeRecord<DuplicateFileGroup>(std::string(64, 'f'), std::int64_t(1000), items);
}

struct WastedCase
{
    const char *name;
    int copies;
    int selected;
    std::int64_t wasted;
    friend void PrintTo(const WastedCase &c, std::ostream *out) { *out << c.name; }
};

class WastedSize : public ::testing::TestWithParam<WastedCase>
{
};

TEST_P(WastedSize, NeverCountsTheKeptCopy)
{
    EXPECT_EQ(groupOf(GetParam().copies, GetParam().selected)->wastedSize(), GetParam().wasted);
}

// Wasted size is (copies - 1) × 1000 whatever the selection: three copies give 2000, while one
// copy or none give 0, never a negative value.
INSTANTIATE_TEST_SUITE_P(Groups, WastedSize,
    ::testing::Values(WastedCase { "ThreeNoneSelected", 3, 0, 2000 },
        WastedCase { "ThreeOneSelected", 3, 1, 2000 },
        WastedCase { "ThreeTwoSelected", 3, 2, 2000 },
        WastedCase { "ThreeAllSelected", 3, 3, 2000 }, WastedCase { "SingleCopy", 1, 0, 0 },
        WastedCase { "SingleCopySelected", 1, 1, 0 }, WastedCase { "Empty", 0, 0, 0 }),
    [](const auto &info) { return std::string(info.param.name); });

TEST(DuplicateFileGroup, DisplayNameFollowsTheFirstCopyOfTheCurrentList)
{
    auto group = groupOf(3, 0);
    QSignalSpy nameSpy(group.get(), &DuplicateFileGroup::displayNameChanged);
    EXPECT_EQ(group->displayName(), "copy0.bin");

    // mid(1) drops the first copy, so the name moves to copy1.bin; an empty list falls back to
    // "Unknown", and each change emits one displayNameChanged.
    group->setItems(group->items().mid(1));
    EXPECT_EQ(group->displayName(), "copy1.bin");
    EXPECT_EQ(nameSpy.count(), 1);

    group->setItems({});
    EXPECT_EQ(group->displayName(), "Unknown");
    EXPECT_EQ(nameSpy.count(), 2);
}

TEST(DuplicateFileGroup, WastedSizeSignalFollowsListedCopiesSelection)
{
    auto group = groupOf(2, 0);
    // Keeps the first copy alive after it leaves the list, to show that its later selection
    // changes no longer reach the group.
    const auto removed = group->items().first();
    QSignalSpy wastedSpy(group.get(), &DuplicateFileGroup::wastedSizeChanged);

    // Selecting a listed copy emits wastedSizeChanged even though the value stays at 1000;
    // replacing the list emits once more.
    group->items().last()->setSelected(true);
    EXPECT_EQ(wastedSpy.count(), 1);

    group->setItems(group->items().mid(1));
    EXPECT_EQ(wastedSpy.count(), 2);
    removed->setSelected(true);
    EXPECT_EQ(wastedSpy.count(), 2);
}

} // namespace
