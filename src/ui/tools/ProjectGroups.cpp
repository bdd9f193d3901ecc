#include "ui/tools/ProjectGroups.h"

#include "platform/PathComponents.h"

#include "platform/PathText.h"

#include <algorithm>
#include <array>
#include <functional>
#include <limits>
#include <string_view>

namespace {

// How many folders ahead of the one being grouped its record is read and its table slot fetched:
// enough to cover a trip to memory.
constexpr std::size_t LookAhead = 16;

// A card's last folder size so far, or this once its folders came out of size order (no size is
// this small).
constexpr std::int64_t OutOfOrder = std::numeric_limits<std::int64_t>::min();

struct FolderKey
{
    std::uint32_t hash; // of the project path
    std::int64_t size;
};

// Open addressing in one flat table of cards: a slot holds its project's 32-bit hash and its
// card's index + 1 (0 is a free slot), so a probe reads a record only when the hashes agree, and
// the table grows from the slots alone. It grows with the cards, not with the folders: on a long
// list, fresh memory costs more than the probes.
class CardTable
{
public:
    CardTable()
        : m_slots(64)
    {
    }

    const std::uint64_t *slotAddress(std::uint32_t hash) const
    {
        return &m_slots[hash & (m_slots.size() - 1)];
    }

    // The card of the folder hashed to `hash` for which `isSame` holds, or a new card made by
    // `add` (which returns its index).
    template <typename Same, typename Add>
    std::uint32_t find(std::uint32_t hash, const Same &isSame, const Add &add)
    {
        const std::size_t mask = m_slots.size() - 1;
        for (std::size_t slot = hash & mask;; slot = (slot + 1) & mask) {
            const std::uint64_t entry = m_slots[slot];
            if (entry == 0) {
                const std::uint32_t card = add();
                m_slots[slot] = (std::uint64_t(hash) << 32) | (card + 1);
                if (3 * (std::size_t(card) + 1) > 2 * m_slots.size())
                    grow();
                return card;
            }
            const auto card = static_cast<std::uint32_t>(entry) - 1;
            if ((entry >> 32) == hash && isSame(card))
                return card;
        }
    }

private:
    void grow()
    {
        std::vector<std::uint64_t> grown(2 * m_slots.size());
        const std::size_t mask = grown.size() - 1;
        for (const std::uint64_t entry : m_slots) {
            if (entry == 0)
                continue;
            std::size_t slot = (entry >> 32) & mask;
            while (grown[slot] != 0)
                slot = (slot + 1) & mask;
            grown[slot] = entry;
        }
        m_slots = std::move(grown);
    }

    std::vector<std::uint64_t> m_slots;
};

} // namespace

QString lastPathComponent(const std::string &path)
{
    return pathText(PathComponents::last(path));
}

const std::shared_ptr<ProjectGarbageItem> &ProjectGroups::folder(
    const ProjectGroup &group, qsizetype index) const
{
    return m_visible.at(m_order.at(static_cast<std::size_t>(group.first + index)));
}

ProjectGroups projectGroups(const ProjectGarbageItemList &visible)
{
    ProjectGroups result;
    result.m_visible = visible;
    const auto count = static_cast<std::size_t>(visible.size());

    // One pass in list order reads each record once. A ring of the next folders' keys lets
    // their table slots be fetched ahead: at a million folders the table is past the caches.
    std::array<FolderKey, LookAhead> ahead {};
    const auto readAhead = [&visible, &ahead](std::size_t i) {
        const ProjectGarbageItem &item = *visible[static_cast<qsizetype>(i)];
        const std::size_t hash = std::hash<std::string_view> {}(item.projectPath());
        ahead[i % LookAhead] = { static_cast<std::uint32_t>(hash ^ (hash >> 32)), item.size() };
    };
    for (std::size_t i = 0; i < std::min(count, LookAhead); ++i)
        readAhead(i);
    std::vector<ProjectGroup> &cards = result.m_groups; // in order of first appearance for now
    std::vector<std::int64_t> lastSizes; // per card: its last folder's size, or OutOfOrder
    std::vector<std::uint32_t> cardOf(count);
    CardTable table;
    for (std::size_t i = 0; i < count; ++i) {
        const FolderKey key = ahead[i % LookAhead];
        if (i + LookAhead < count) {
            readAhead(i + LookAhead);
            __builtin_prefetch(table.slotAddress(ahead[(i + LookAhead) % LookAhead].hash));
        }
        const ProjectGarbageItem &item = *visible[static_cast<qsizetype>(i)];
        const std::uint32_t card = table.find(
            key.hash,
            [&cards, &item](
                std::uint32_t c) { return cards[c].projectPath() == item.projectPath(); },
            [&cards, &lastSizes, &key, &item] {
                cards.push_back({ &item, static_cast<int>(cards.size()), 0, 0 });
                lastSizes.push_back(key.size);
                return static_cast<std::uint32_t>(cards.size() - 1);
            });
        cardOf[i] = card;
        ProjectGroup &group = cards[card];
        ++group.count;
        group.totalSize += key.size;
        std::int64_t &lastSize = lastSizes[card];
        if (lastSize != OutOfOrder)
            lastSize = key.size <= lastSize ? key.size : OutOfOrder;
    }

    // Largest project first; equal totals in order of first appearance (`first` still holds it).
    std::sort(cards.begin(), cards.end(), [](const ProjectGroup &a, const ProjectGroup &b) {
        return a.totalSize != b.totalSize ? a.totalSize > b.totalSize : a.first < b.first;
    });
    std::vector<std::uint32_t> placeOf(cards.size()); // by order of first appearance
    std::vector<std::size_t> unsorted; // cards whose folders came out of size order
    int place = 0;
    for (std::size_t g = 0; g < cards.size(); ++g) {
        ProjectGroup &group = cards[g];
        const auto appearance = static_cast<std::size_t>(group.first);
        if (lastSizes[appearance] == OutOfOrder)
            unsorted.push_back(g);
        placeOf[appearance] = static_cast<std::uint32_t>(place);
        group.first = place;
        place += group.count;
    }
    // Each card's folders in list order, then largest first with equal sizes keeping that order.
    result.m_order.resize(count);
    for (std::size_t i = 0; i < count; ++i)
        result.m_order[placeOf[cardOf[i]]++] = static_cast<std::uint32_t>(i);
    const auto larger = [&visible](std::uint32_t a, std::uint32_t b) {
        return visible[a]->size() > visible[b]->size();
    };
    for (const std::size_t g : unsorted) {
        const auto first = result.m_order.begin() + cards[g].first;
        const auto last = first + cards[g].count;
        // Most cards hold a handful of folders: an insertion sort (stable) needs no buffer,
        // where std::stable_sort would allocate one per card.
        if (cards[g].count <= 16) {
            for (auto i = first + 1; i < last; ++i) {
                for (auto j = i; j > first && larger(*j, *(j - 1)); --j)
                    std::iter_swap(j, j - 1);
            }
        } else {
            std::stable_sort(first, last, larger);
        }
    }
    return result;
}

ProjectGarbageItemList biggestOffenders(const ProjectGarbageItemList &topItems)
{
    return topItems.mid(0, std::min<qsizetype>(5, topItems.size()));
}
