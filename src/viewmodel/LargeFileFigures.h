#pragma once

#include "model/LargeFileItem.h"

#include <cstdint>
#include <map>
#include <unordered_map>
#include <utility>

// What each listed large file frees, the one rule behind a row's figure, the "Selected" line, the
// confirmation and the sort. A file's data goes only with its last name, so:
// - a file with one name frees its footprint;
// - a file with a name outside the list frees nothing from any listed name (kept by that name);
// - a file whose every name is listed frees its footprint once all of them are ticked, counted
//   at the first of them in the list; a ticked name whose other names are not all ticked frees
//   nothing, and an unticked one shows what ticking it would free: the footprint when it is the
//   last name missing, otherwise nothing.
// The ticked rows' figures add up to what the ticked set frees. Names a cleaning removed are
// counted off the file's names, so its last listed name becomes a file of its own. A snapshot,
// computed in one pass; GUI thread (it reads the records).
class LargeFileFigures
{
public:
    // The device and inode of a file.
    using FileKey = std::pair<std::uint64_t, std::uint64_t>;
    // How many names of each file cleanings removed since its scan.
    using RemovedNames = std::map<FileKey, std::uint64_t>;

    struct Figure
    {
        enum class Mark {
            None, // a file of its own
            WithOtherNames, // every name listed: frees space only with its other names
            KeptByAnotherName, // a name outside the list keeps the data
        };
        std::int64_t bytes = 0;
        Mark mark = Mark::None;
        bool operator==(const Figure &) const = default;
    };

    LargeFileFigures() = default;
    explicit LargeFileFigures(const LargeFileItemList &listed, const RemovedNames &removed = {});

    // The figure of a listed record; a record not listed frees nothing.
    Figure of(const LargeFileItem &item) const;
    // What deleting every ticked name frees: the sum of the ticked rows' figures.
    std::int64_t selectedBytes() const { return m_selectedBytes; }
    // What deleting every listed name frees.
    std::int64_t totalBytes() const { return m_totalBytes; }
    // The ticked names that free nothing because a name left unticked, or outside the list,
    // keeps their file's data.
    int tickedNamesKept() const { return m_tickedNamesKept; }

    static FileKey keyOf(const LargeFileItem &item)
    {
        return { item.identity().device, item.identity().inode };
    }

private:
    std::unordered_map<const LargeFileItem *, Figure> m_figures;
    std::int64_t m_selectedBytes = 0;
    std::int64_t m_totalBytes = 0;
    int m_tickedNamesKept = 0;
};

// `items` sorted by their figures, largest first; equal figures keep their order.
LargeFileItemList sortedByFigure(LargeFileItemList items, const LargeFileFigures &figures);
