#include "viewmodel/ListOrder.h"

#include "platform/PathText.h"

#include <QCollator>
#include <QLocale>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

namespace {

const std::string &sortName(const NodeModulesItem &item)
{
    return item.projectName();
}
const std::string &sortName(const ProjectGarbageItem &item)
{
    return item.projectName();
}
const std::string &sortName(const LargeFileItem &item)
{
    return item.name();
}

template <typename Item> void stableBySize(QList<std::shared_ptr<Item>> &items)
{
    std::stable_sort(items.begin(), items.end(),
        [](const auto &a, const auto &b) { return a->size() > b->size(); });
}

template <typename Item> void stableByName(QList<std::shared_ptr<Item>> &items)
{
    QCollator collator { QLocale() };
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // Decode each name once: the comparison runs n log n times.
    std::vector<std::pair<QString, std::shared_ptr<Item>>> keyed;
    keyed.reserve(static_cast<std::size_t>(items.size()));
    for (const auto &item : items)
        keyed.emplace_back(pathText(sortName(*item)), item);
    std::stable_sort(keyed.begin(), keyed.end(), [&collator](const auto &a, const auto &b) {
        return collator.compare(a.first, b.first) < 0;
    });
    for (qsizetype i = 0; i < items.size(); ++i)
        items[i] = keyed[static_cast<std::size_t>(i)].second;
}

template <typename Item> void stableByLastUsed(QList<std::shared_ptr<Item>> &items)
{
    // Later first; an absent date is the distant past, below every real one.
    std::stable_sort(items.begin(), items.end(), [](const auto &a, const auto &b) {
        const std::optional<std::int64_t> &left = a->lastModified();
        const std::optional<std::int64_t> &right = b->lastModified();
        if (!left)
            return false;
        return !right || *left > *right;
    });
}

template <typename Item>
QList<std::shared_ptr<Item>> sortedBy(
    QList<std::shared_ptr<Item>> items, NodeModulesSortOrder order)
{
    switch (order) {
    case NodeModulesSortOrder::size:
        stableBySize(items);
        break;
    case NodeModulesSortOrder::name:
        stableByName(items);
        break;
    case NodeModulesSortOrder::lastUsed:
        stableByLastUsed(items);
        break;
    }
    return items;
}

} // namespace

namespace ListOrder {

void sortBySize(NodeModulesItemList &items)
{
    stableBySize(items);
}
void sortBySize(ProjectGarbageItemList &items)
{
    stableBySize(items);
}
void sortBySize(LargeFileItemList &items)
{
    stableBySize(items);
}

void sortByTotalSize(CleanupCategoryList &categories)
{
    std::stable_sort(categories.begin(), categories.end(),
        [](const auto &a, const auto &b) { return a->totalSize() > b->totalSize(); });
}

NodeModulesItemList sorted(NodeModulesItemList items, NodeModulesSortOrder order)
{
    return sortedBy(std::move(items), order);
}

ProjectGarbageItemList sorted(ProjectGarbageItemList items, NodeModulesSortOrder order)
{
    return sortedBy(std::move(items), order);
}

LargeFileItemList sorted(LargeFileItemList items, NodeModulesSortOrder order)
{
    return sortedBy(std::move(items), order);
}

} // namespace ListOrder
