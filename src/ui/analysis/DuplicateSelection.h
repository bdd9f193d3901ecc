#pragma once

#include "model/DuplicateFileGroup.h"

#include <QList>
#include <QString>

#include <cstdint>
#include <memory>

using DuplicateGroups = QList<std::shared_ptr<DuplicateFileGroup>>;

// The selection rules and texts of the duplicates screen. Plain functions over the shared group
// records, GUI thread (the records live there). The screen never lets the last copy of a group
// go: the one copy of a group left unselected can never be selected, so a click can select the
// kept copy only while some other copy stays.

// Selects every copy but the first of each group and unselects every first (kept) copy. Writes
// only what changes, so a second run notifies nobody.
void selectAllExtras(const DuplicateGroups &groups);
// Unselects every copy of every group.
void deselectAllDuplicates(const DuplicateGroups &groups);

// Whether `item` of `group` may become selected: it already is, or another copy of the group
// stays unselected after it.
bool canSelect(const DuplicateFileGroup &group, const DuplicateFileItem &item);
// A click on a copy's row: unselects a selected copy, selects an unselected one when canSelect
// allows it. Returns whether the selection changed.
bool toggleSelection(const DuplicateFileGroup &group, DuplicateFileItem &item);

struct DuplicateTotals
{
    std::int64_t wastedSize = 0; // sum of the groups' wastedSize: never the kept copy
    // What deleting the selected copies releases: each copy's footprint, and nothing for a copy
    // whose file keeps another name outside the selection.
    std::int64_t selectedSize = 0;
    std::int64_t selectedCount = 0;
    std::int64_t fileCount = 0; // every copy, kept copies included
    std::int64_t groupCount = 0;
};
DuplicateTotals duplicateTotals(const DuplicateGroups &groups);

// The copies a cleaning of the current selection leaves on disk: every unselected copy, the first
// copy of any group whose copies are all selected (the cleaner keeps it), and every deleted copy
// whose file has other names (its data stays under them).
std::int64_t copiesThatStay(const DuplicateGroups &groups);

// "%lld duplicate groups found"
QString groupsFoundText(std::int64_t groupCount);
// "%lld files in %lld groups"
QString filesInGroupsText(std::int64_t fileCount, std::int64_t groupCount);
// "Wasted: 1.2 GB"
QString wastedLineText(std::int64_t wastedSize);
// "Selected: 600 MB", or empty below 1 byte (the line is then absent).
QString selectedLineText(std::int64_t selectedSize);
// "%lld copies · %@ each"
QString copiesEachText(std::int64_t copyCount, std::int64_t fileSize);

// The "Delete duplicate files" confirmation's message for the current selection, naming how many
// copies stay: "You are about to permanently delete 2 duplicate files, freeing 2 MB. 3 copies
// stay.\n\nThis action cannot be undone."
QString duplicatesConfirmationMessage(const DuplicateGroups &groups);
