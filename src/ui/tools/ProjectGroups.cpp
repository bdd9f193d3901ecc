#include "ui/tools/ProjectGroups.h"

#include "platform/PathText.h"

#include <algorithm>
#include <string_view>
#include <unordered_map>

QString lastPathComponent(const std::string &path)
{
    std::string trimmed = path;
    while (trimmed.size() > 1 && trimmed.back() == '/')
        trimmed.pop_back();
    const std::size_t slash = trimmed.rfind('/');
    if (slash == std::string::npos || trimmed.size() == 1)
        return pathText(trimmed);
    return pathText(trimmed.substr(slash + 1));
}

std::vector<ProjectGroup> projectGroups(const ProjectGarbageItemList &visible)
{
    // First pass: each item's card, and each card's size, so every list is allocated once.
    // Keys view the items' own paths: the items outlive the grouping.
    std::unordered_map<std::string_view, std::size_t> indexOf;
    indexOf.reserve(static_cast<std::size_t>(visible.size()));
    std::vector<std::size_t> cardOf;
    cardOf.reserve(static_cast<std::size_t>(visible.size()));
    std::vector<qsizetype> counts;
    for (const auto &item : visible) {
        const auto [it, isNew] = indexOf.try_emplace(item->projectPath(), counts.size());
        if (isNew)
            counts.push_back(0);
        ++counts[it->second];
        cardOf.push_back(it->second);
    }
    std::vector<ProjectGroup> groups(counts.size());
    for (std::size_t g = 0; g < groups.size(); ++g)
        groups[g].items.reserve(counts[g]);
    for (qsizetype i = 0; i < visible.size(); ++i) {
        const auto &item = visible[i];
        ProjectGroup &group = groups[cardOf[static_cast<std::size_t>(i)]];
        group.items.append(item);
        group.totalSize += item->size();
    }
    const auto larger = [](const auto &a, const auto &b) { return a->size() > b->size(); };
    for (ProjectGroup &group : groups) {
        // Most cards hold a handful of folders: an insertion sort (stable) needs no buffer,
        // where std::stable_sort would allocate one per card.
        if (group.items.size() <= 16) {
            for (qsizetype i = 1; i < group.items.size(); ++i) {
                for (qsizetype j = i; j > 0 && larger(group.items[j], group.items[j - 1]); --j)
                    std::swap(group.items[j], group.items[j - 1]);
            }
        } else {
            std::stable_sort(group.items.begin(), group.items.end(), larger);
        }
    }
    std::stable_sort(groups.begin(), groups.end(),
        [](const ProjectGroup &a, const ProjectGroup &b) { return a.totalSize > b.totalSize; });
    return groups;
}

ProjectGarbageItemList biggestOffenders(const ProjectGarbageItemList &topItems)
{
    return topItems.mid(0, std::min<qsizetype>(5, topItems.size()));
}
