/*
 * Computes the figures in two passes over the listed records. The first groups records by device
 * and inode, only for files still holding more than one name, counting listed and ticked names and
 * noting the first listed one. The second gives each record its bytes and mark and adds up the
 * total, selected and kept-name counts.
 */
#include "viewmodel/LargeFileFigures.h"

#include <algorithm>

namespace {

// The names of one file with several, as the list holds them.
struct Names
{
    std::uint64_t remaining = 0; // names the file has now
    // How many records in the list carry this file's key, and how many of those are ticked.
    std::uint64_t listed = 0;
    std::uint64_t ticked = 0;
    const LargeFileItem *first = nullptr; // the first listed name
};

} // namespace

LargeFileFigures::LargeFileFigures(const LargeFileItemList &listed, const RemovedNames &removed)
{
    std::map<FileKey, Names> files;
    const auto remainingNames = [&removed](const LargeFileItem &item) {
        const std::uint64_t scanned = item.footprint().linkCount;
        const auto gone = removed.find(keyOf(item));
        const std::uint64_t goneCount = gone == removed.end() ? 0 : gone->second;
        // Example: 3 names scanned and 2 removed gives 1, so the file counts as single; removing
        // as many as were scanned also gives 1.
        return scanned > goneCount ? scanned - goneCount : 1;
    };
    for (const auto &item : listed) {
        const std::uint64_t remaining = remainingNames(*item);
        // Single-name files stay out of the map and later count their whole footprint.
        if (remaining <= 1)
            continue;
        Names &names = files[keyOf(*item)];
        names.remaining = remaining;
        ++names.listed;
        names.ticked += item->isSelected() ? 1 : 0;
        if (!names.first)
            names.first = item.get();
    }
    m_figures.reserve(static_cast<std::size_t>(listed.size()));
    for (const auto &item : listed) {
        const std::int64_t footprint = item->footprint().allocated;
        Figure figure { footprint, Figure::Mark::None };
        const auto found = files.find(keyOf(*item));
        if (found == files.end()) {
            m_totalBytes += footprint;
        } else if (found->second.listed < found->second.remaining) {
            figure = { 0, Figure::Mark::KeptByAnotherName };
            m_tickedNamesKept += item->isSelected() ? 1 : 0;
        } else {
            const Names &names = found->second;
            const bool isFirst = names.first == item.get();
            const bool allTicked = names.ticked >= names.remaining;
            figure.mark = Figure::Mark::WithOtherNames;
            if (item->isSelected()) {
                // Example: three names, all listed. All ticked: the first carries the footprint,
                // the others 0. Two ticked: both show 0 and add to tickedNamesKept, while the
                // unticked one shows the footprint, as 2 + 1 reaches 3.
                figure.bytes = allTicked && isFirst ? footprint : 0;
                m_tickedNamesKept += allTicked ? 0 : 1;
            } else {
                // What ticking it would free: the file, when it is the last name unticked.
                figure.bytes = names.ticked + 1 >= names.remaining ? footprint : 0;
            }
            m_totalBytes += isFirst ? footprint : 0;
        }
        if (item->isSelected())
            m_selectedBytes += figure.bytes;
        m_figures.emplace(item.get(), figure);
    }
}

LargeFileFigures::Figure LargeFileFigures::of(const LargeFileItem &item) const
{
    const auto found = m_figures.find(&item);
    return found == m_figures.end() ? Figure {} : found->second;
}

LargeFileItemList sortedByFigure(LargeFileItemList items, const LargeFileFigures &figures)
{
    std::stable_sort(items.begin(), items.end(), [&figures](const auto &a, const auto &b) {
        return figures.of(*a).bytes > figures.of(*b).bytes;
    });
    return items;
}
