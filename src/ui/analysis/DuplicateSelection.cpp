/*
 * Applies the keep-one selection rules to the shared group records and turns those records into
 * the duplicates screen's totals and texts. The bulk selectors and toggleSelection write each
 * copy's selected flag. duplicateTotals, copiesThatStay and duplicatesConfirmationMessage only
 * read the flags. The last two treat a group whose copies are all selected as keeping its first
 * copy. Byte amounts come from HardLinkSet::releasableBytes over the collected copies. The text
 * builders join countText's singular or plural with formatByteCount.
 */
#include "ui/analysis/DuplicateSelection.h"

#include "model/HardLinkSet.h"
#include "platform/ByteCountFormatter.h"
#include "ui/common/CountText.h"

#include <algorithm>

namespace {

std::int64_t selectedIn(const DuplicateFileGroup &group)
{
    const DuplicateFileItemList &items = group.items();
    return std::count_if(
        items.cbegin(), items.cend(), [](const auto &item) { return item->isSelected(); });
}

} // namespace

void selectAllExtras(const DuplicateGroups &groups)
{
    for (const auto &group : groups) {
        const DuplicateFileItemList &items = group->items();
        for (qsizetype i = 0; i < items.size(); ++i)
            items[i]->setSelected(i > 0);
    }
}

void deselectAllDuplicates(const DuplicateGroups &groups)
{
    for (const auto &group : groups) {
        for (const auto &item : group->items())
            item->setSelected(false);
    }
}

bool canSelect(const DuplicateFileGroup &group, const DuplicateFileItem &item)
{
    // Unselecting is always allowed, so an already selected copy passes.
    if (item.isSelected())
        return true;
    const DuplicateFileItemList &items = group.items();
    const auto unselected = std::count_if(
        items.cbegin(), items.cend(), [](const auto &copy) { return !copy->isSelected(); });
    // Example: copies A, B, C with only A unselected gives 1, so A cannot be selected; with A and
    // B unselected it gives 2, and either may be.
    return unselected > 1;
}

bool toggleSelection(const DuplicateFileGroup &group, DuplicateFileItem &item)
{
    if (!canSelect(group, item))
        return false;
    item.setSelected(!item.isSelected());
    return true;
}

DuplicateTotals duplicateTotals(const DuplicateGroups &groups)
{
    DuplicateTotals totals;
    // Every group counts, including one with no copies.
    totals.groupCount = groups.size();
    DuplicateFileItemList selected;
    for (const auto &group : groups) {
        // The wasted size is the group's own figure and does not depend on the selection.
        totals.wastedSize += group->wastedSize();
        for (const auto &item : group->items()) {
            ++totals.fileCount;
            if (item->isSelected()) {
                ++totals.selectedCount;
                selected.append(item);
            }
        }
    }
    // releasableBytes receives the selected copies of all groups as one list.
    totals.selectedSize = HardLinkSet::releasableBytes(selected);
    return totals;
}

std::int64_t copiesThatStay(const DuplicateGroups &groups)
{
    std::int64_t stay = 0;
    for (const auto &group : groups) {
        const DuplicateFileItemList &items = group->items();
        const auto count = static_cast<std::int64_t>(items.size());
        const std::int64_t unselected = count - selectedIn(*group);
        // An empty group is never whole and adds nothing.
        const bool whole = count > 0 && unselected == 0;
        // Example: 3 copies all selected is whole and adds 1, the first copy; 3 copies with 1
        // selected adds 2.
        stay += whole ? 1 : unselected;
        // A deleted copy whose file has other names leaves its data on disk under them.
        for (qsizetype i = whole ? 1 : 0; i < items.size(); ++i) {
            if (items[i]->isSelected() && items[i]->footprint().linkCount > 1)
                ++stay;
        }
    }
    return stay;
}

QString groupsFoundText(std::int64_t groupCount)
{
    return countText(
               groupCount, QStringLiteral("duplicate group"), QStringLiteral("duplicate groups"))
        + QStringLiteral(" found");
}

QString filesInGroupsText(std::int64_t fileCount, std::int64_t groupCount)
{
    return countText(fileCount, QStringLiteral("file"), QStringLiteral("files"))
        + QStringLiteral(" in ")
        + countText(groupCount, QStringLiteral("group"), QStringLiteral("groups"));
}

QString wastedLineText(std::int64_t wastedSize)
{
    return QStringLiteral("Wasted: ") + formatByteCount(wastedSize);
}

QString selectedLineText(std::int64_t selectedSize)
{
    // Zero or a negative amount gives an empty string.
    return selectedSize >= 1 ? QStringLiteral("Selected: ") + formatByteCount(selectedSize)
                             : QString();
}

QString copiesEachText(std::int64_t copyCount, std::int64_t fileSize)
{
    return countText(copyCount, QStringLiteral("copy"), QStringLiteral("copies"))
        + QStringLiteral(" \u00b7 ") + formatByteCount(fileSize) + QStringLiteral(" each");
}

QString duplicatesConfirmationMessage(const DuplicateGroups &groups)
{
    // What the cleaning will really delete: a group selected whole keeps its first copy.
    DuplicateFileItemList deleted;
    for (const auto &group : groups) {
        const DuplicateFileItemList &items = group->items();
        // Example: 3 of 3 selected is whole, so the loop starts at index 1 and lists two copies
        // for deletion.
        const bool whole = !items.isEmpty() && selectedIn(*group) == items.size();
        for (qsizetype i = whole ? 1 : 0; i < items.size(); ++i) {
            if (items[i]->isSelected())
                deleted.append(items[i]);
        }
    }
    const auto count = static_cast<std::int64_t>(deleted.size());
    // The freed bytes cover only the copies that will really be deleted, never a whole group's
    // kept first copy.
    const std::int64_t bytes = HardLinkSet::releasableBytes(deleted);
    const std::int64_t stay = copiesThatStay(groups);
    return QStringLiteral("You are about to permanently delete ")
        + countText(count, QStringLiteral("duplicate file"), QStringLiteral("duplicate files"))
        + QStringLiteral(", freeing ") + formatByteCount(bytes) + QStringLiteral(". ")
        + countText(stay, QStringLiteral("copy stays."), QStringLiteral("copies stay."))
        + QStringLiteral("\n\nThis action cannot be undone.");
}
