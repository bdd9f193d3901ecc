#include "viewmodel/ListOrder.h"

#include "platform/PathText.h"

#include <QCollator>
#include <QLocale>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <type_traits>
#include <utility>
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

const std::string &wholePath(const NodeModulesItem &item)
{
    return item.nodeModulesPath();
}
const std::string &wholePath(const ProjectGarbageItem &item)
{
    return item.folderPath();
}
const std::string &wholePath(const LargeFileItem &item)
{
    return item.path();
}

// Sorts `items` stably by a key taken from each record once, `before` ordering two keys. A list
// already in order is left as it is, shared with its source: the scan keeps its list in size
// order, so the default order costs one read of each record and no copy. Otherwise the keys and
// places go into one flat array, sorted with the place breaking ties (stable without a buffer),
// so the sort reads no record.
template <typename Item, typename Key, typename Before>
void stableByKey(QList<std::shared_ptr<Item>> &items, const Key &key, const Before &before)
{
    const QList<std::shared_ptr<Item>> &list = items; // reading does not detach the list
    const auto isOutOfOrder
        = [&key, &before](const auto &a, const auto &b) { return before(key(*b), key(*a)); };
    if (std::adjacent_find(list.cbegin(), list.cend(), isOutOfOrder) == list.cend())
        return;
    using KeyType = std::decay_t<decltype(key(*list.front()))>;
    std::vector<std::pair<KeyType, qsizetype>> keyed;
    keyed.reserve(static_cast<std::size_t>(list.size()));
    for (qsizetype i = 0; i < list.size(); ++i)
        keyed.emplace_back(key(*list[i]), i);
    std::sort(keyed.begin(), keyed.end(), [&before](const auto &a, const auto &b) {
        if (before(a.first, b.first))
            return true;
        return !before(b.first, a.first) && a.second < b.second;
    });
    QList<std::shared_ptr<Item>> result;
    result.reserve(list.size());
    for (const auto &entry : keyed)
        result.append(list[entry.second]);
    items = std::move(result);
}

template <typename Item> void stableBySize(QList<std::shared_ptr<Item>> &items)
{
    stableByKey(
        items, [](const Item &item) { return item.size(); },
        [](std::int64_t a, std::int64_t b) { return a > b; });
}

template <typename Item>
void insertedBySize(QList<std::shared_ptr<Item>> &items, std::shared_ptr<Item> item)
{
    const auto at = std::upper_bound(items.begin(), items.end(), item,
        [](const auto &a, const auto &b) { return a->size() > b->size(); });
    items.insert(at, std::move(item));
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
    // Equal names (sixty projects called "app") follow their whole paths, so the order is the
    // same on every scan whatever order the walk found them in.
    std::stable_sort(keyed.begin(), keyed.end(), [&collator](const auto &a, const auto &b) {
        const int byName = collator.compare(a.first, b.first);
        if (byName != 0)
            return byName < 0;
        return wholePath(*a.second) < wholePath(*b.second);
    });
    for (qsizetype i = 0; i < items.size(); ++i)
        items[i] = keyed[static_cast<std::size_t>(i)].second;
}

template <typename Item> void stableByLastUsed(QList<std::shared_ptr<Item>> &items)
{
    // Later first; an absent date is the distant past, below every real one.
    stableByKey(
        items, [](const Item &item) { return item.lastModified(); },
        [](const std::optional<std::int64_t> &left, const std::optional<std::int64_t> &right) {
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

void insertBySize(NodeModulesItemList &items, std::shared_ptr<NodeModulesItem> item)
{
    insertedBySize(items, std::move(item));
}
void insertBySize(ProjectGarbageItemList &items, std::shared_ptr<ProjectGarbageItem> item)
{
    insertedBySize(items, std::move(item));
}
void insertBySize(LargeFileItemList &items, std::shared_ptr<LargeFileItem> item)
{
    insertedBySize(items, std::move(item));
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
