/*
 * Tests the selection rules and texts for duplicate groups through free functions, with no widget
 * involved. Each case builds a fresh group with duplicateGroup and reads it back as a string from
 * selectionOf, one character per copy, first copy first. Position 0 is the copy that stays.
 * selectAllExtras and toggleSelection must never leave every copy selected. wastedSize and the
 * confirmation message count what a cleaning would free rather than what is merely selected.
 */
#include "DuplicateTestSupport.h"

#include "ui/analysis/DuplicateSelection.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

// One row of the select-all table: how many copies, which positions start selected, and the
// expected selection string after selectAllExtras.
struct WalkCase
{
    const char *name;
    int copies;
    std::vector<int> selected;
    const char *afterSelectAllExtras;
};

class SelectAllExtras : public ::testing::TestWithParam<WalkCase>
{
};

// Whatever was selected before, selectAllExtras leaves the first copy unselected and every other
// copy selected. For example, "SomeExtras" has 4 copies with {2} selected and becomes "0111".
TEST_P(SelectAllExtras, SelectsEveryCopyButTheKeptOne)
{
    const auto group = duplicateGroup("a.bin", GetParam().copies, 100, GetParam().selected);
    selectAllExtras({ group });
    EXPECT_EQ(selectionOf(*group), GetParam().afterSelectAllExtras);

    // A second press changes nothing and tells nobody.
    std::vector<std::unique_ptr<QSignalSpy>> spies;
    // The spies are made only after the first press, so they count just the second press; a count
    // of 0 means no item emitted isSelectedChanged for a value it already held.
    for (const auto &item : group->items())
        spies.push_back(
            std::make_unique<QSignalSpy>(item.get(), &DuplicateFileItem::isSelectedChanged));
    selectAllExtras({ group });
    EXPECT_EQ(selectionOf(*group), GetParam().afterSelectAllExtras);
    for (const auto &spy : spies)
        EXPECT_EQ(spy->count(), 0);

    deselectAllDuplicates({ group });
    // Deselecting clears every copy, so 3 copies give "000" whatever selectAllExtras left.
    EXPECT_EQ(selectionOf(*group), std::string(static_cast<std::size_t>(GetParam().copies), '0'));
}

// "Nothing" and "OnlyTheKeptCopy" both end at "011": a kept copy that was selected beforehand is
// unselected by the walk.
INSTANTIATE_TEST_SUITE_P(Table, SelectAllExtras,
    ::testing::Values(WalkCase { "Nothing", 3, {}, "011" },
        WalkCase { "OnlyTheKeptCopy", 3, { 0 }, "011" },
        WalkCase { "SomeExtras", 4, { 2 }, "0111" }, WalkCase { "TwoCopies", 2, { 0 }, "01" }),
    [](const auto &info) { return std::string(info.param.name); });

// One single click: the starting selection, the position clicked and the expected selection string
// afterwards.
struct ToggleCase
{
    const char *name;
    int copies;
    std::vector<int> selected;
    int clicked;
    const char *after;
};

class KeepOneCopy : public ::testing::TestWithParam<ToggleCase>
{
};

// After any toggle at least one '0' must remain, so a click that would select the last unselected
// copy is ignored.
TEST_P(KeepOneCopy, NeverSelectsTheLastUnselectedCopy)
{
    const auto group = duplicateGroup("a.bin", GetParam().copies, 100, GetParam().selected);
    toggleSelection(*group, *group->items()[GetParam().clicked]);
    EXPECT_EQ(selectionOf(*group), GetParam().after);
    EXPECT_NE(selectionOf(*group).find('0'), std::string::npos);
}

// Tracing "KeptCopyWhileEveryOtherIsSelected": {1,2} gives "011"; selecting 0 would make "111", so
// it stays "011". In "LastExtraWhileTheKeptCopyIsSelected", {0,1} gives "110"; clicking 2 is
// refused the same way. Unselecting is always allowed, as "UnselectTheKeptCopy" shows.
INSTANTIATE_TEST_SUITE_P(Table, KeepOneCopy,
    ::testing::Values(ToggleCase { "KeptCopyWhileAnotherStays", 3, { 1 }, 0, "110" },
        ToggleCase { "KeptCopyWhileEveryOtherIsSelected", 3, { 1, 2 }, 0, "011" },
        ToggleCase { "LastExtraWhileTheKeptCopyIsSelected", 3, { 0, 1 }, 2, "110" },
        ToggleCase { "UnselectTheKeptCopy", 2, { 0 }, 0, "00" },
        ToggleCase { "UnselectAnExtra", 3, { 1, 2 }, 2, "010" },
        ToggleCase { "SelectAnExtra", 3, {}, 2, "001" }),
    [](const auto &info) { return std::string(info.param.name); });

// wastedSize ignores the selection and counts every copy but one: 3 copies of 1000 bytes give
// 2000, and 1 copy gives 0. duplicateTotals sums the groups to 2000.
TEST(WastedSize, NeverCountsTheCopyThatStays)
{
    // Selected whole (as the view model's list could arrive), the group still wastes 2 x size.
    const auto group = duplicateGroup("a.bin", 3, 1000, { 0, 1, 2 });
    EXPECT_EQ(group->wastedSize(), 2000);
    const auto single = duplicateGroup("b.bin", 1, 1000);
    EXPECT_EQ(single->wastedSize(), 0);
    EXPECT_EQ(duplicateTotals({ group, single }).wastedSize, 2000);
}

// One row of the text table. Each inner vector of selections builds one group of three
// 1'000'000-byte copies.
struct TextCase
{
    const char *name;
    std::vector<std::vector<int>> selections; // per group of three 1 MB copies
    const char *header;
    const char *count;
    const char *wasted;
    const char *selected;
    const char *confirmation;
};

class DuplicateTexts : public ::testing::TestWithParam<TextCase>
{
};

// All five texts come from one duplicateTotals pass over the same groups, so the header, count,
// wasted and selected lines must agree with the confirmation.
TEST_P(DuplicateTexts, FollowTheSelection)
{
    DuplicateGroups groups;
    for (const auto &selection : GetParam().selections)
        groups.append(duplicateGroup("a.bin", 3, 1'000'000, selection));
    const DuplicateTotals totals = duplicateTotals(groups);
    EXPECT_EQ(groupsFoundText(totals.groupCount).toStdString(), GetParam().header);
    EXPECT_EQ(
        filesInGroupsText(totals.fileCount, totals.groupCount).toStdString(), GetParam().count);
    EXPECT_EQ(wastedLineText(totals.wastedSize).toStdString(), GetParam().wasted);
    EXPECT_EQ(selectedLineText(totals.selectedSize).toStdString(), GetParam().selected);
    EXPECT_EQ(duplicatesConfirmationMessage(groups).toStdString(), GetParam().confirmation);
}

// Wasted is 2 extra copies times 1 MB per group, so 2 groups give 4 MB. With nothing selected, the
// selected line is empty and the message frees "Zero KB". In "EveryCopy", the selected line shows
// all 3 MB, but the message deletes only 2 and frees 2 MB.
INSTANTIATE_TEST_SUITE_P(Table, DuplicateTexts,
    ::testing::Values(
        TextCase { "NoneSelected", { {}, {} }, "2 duplicate groups found", "6 files in 2 groups",
            "Wasted: 4 MB", "",
            "You are about to permanently delete 0 duplicate files, freeing Zero KB. 6 copies "
            "stay.\n\nThis action cannot be undone." },
        TextCase { "OneSelected", { { 1 } }, "1 duplicate group found", "3 files in 1 group",
            "Wasted: 2 MB", "Selected: 1 MB",
            "You are about to permanently delete 1 duplicate file, freeing 1 MB. 2 copies "
            "stay.\n\nThis action cannot be undone." },
        TextCase { "AllExtras", { { 1, 2 }, { 1, 2 } }, "2 duplicate groups found",
            "6 files in 2 groups", "Wasted: 4 MB", "Selected: 4 MB",
            "You are about to permanently delete 4 duplicate files, freeing 4 MB. 2 copies "
            "stay.\n\nThis action cannot be undone." },
        // Selected whole from outside the screen: the cleaner keeps the first copy.
        TextCase { "EveryCopy", { { 0, 1, 2 } }, "1 duplicate group found", "3 files in 1 group",
            "Wasted: 2 MB", "Selected: 3 MB",
            "You are about to permanently delete 2 duplicate files, freeing 2 MB. 1 copy "
            "stays.\n\nThis action cannot be undone." }),
    [](const auto &info) { return std::string(info.param.name); });

TEST(CopiesEachText, UsesTheMiddleDot)
{
    // 1'500'000 bytes is shown as "1.5 MB", so sizes use decimal megabytes with one fractional
    // digit.
    EXPECT_EQ(copiesEachText(2, 1'500'000), QStringLiteral("2 copies \u00b7 1.5 MB each"));
}

} // namespace

// A copy whose file keeps another name outside the group (a hard link the scan left out) frees
// nothing when it goes: the bottom bar and the confirmation count only the others' blocks, and
// the confirmation counts its data among the copies that stay.
TEST(SelectedSize, CountsNothingForACopyWithANameOutsideTheSelection)
{
    // The items are built by hand rather than with duplicateGroup so each can get its own inode
    // and a footprint whose first value, 1'003'520, differs from the 1'000'000-byte size.
    DuplicateFileItemList items;
    for (std::uint64_t i = 0; i < 3; ++i) {
        FileIdentity identity;
        identity.size = 1'000'000;
        identity.inode = i + 1;
        // Only copy 1 gets 2 in the footprint's second field; every other copy gets 1.
        const FileFootprint footprint { 1'003'520, i == 1 ? 2u : 1u };
        items.append(
            makeRecord<DuplicateFileItem>("a.bin", "/home/dev/copy" + std::to_string(i) + "/a.bin",
                std::int64_t(1'000'000), std::nullopt, identity, footprint));
    }
    items[1]->setSelected(true);
    const DuplicateGroups groups { makeRecord<DuplicateFileGroup>(
        std::string(64, 'a'), std::int64_t(1'000'000), items) };
    // With only copy 1 selected, nothing is counted.
    EXPECT_EQ(duplicateTotals(groups).selectedSize, 0);
    items[2]->setSelected(true);
    // Selecting copy 2 adds its footprint's 1'003'520 bytes, not its 1'000'000-byte size.
    EXPECT_EQ(duplicateTotals(groups).selectedSize, 1'003'520);
    // Two copies are deleted, yet only one of them frees space (about 1 MB). Copy 0 and copy 1's
    // data count as the 2 that stay.
    EXPECT_EQ(duplicatesConfirmationMessage(groups).toStdString(),
        "You are about to permanently delete 2 duplicate files, freeing 1 MB. 2 copies "
        "stay.\n\nThis action cannot be undone.");
}
