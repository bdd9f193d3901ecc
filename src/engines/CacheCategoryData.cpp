/*
 * Converts between the plain cache-scan values and their record objects. buildCategory turns each
 * item value into a record through buildItem, keeping the values' order, and itemData reads a
 * record's fields back into a value, so both directions carry the same six fields.
 */
#include "engines/CacheCategoryData.h"

#include "model/CleanupCategory.h"
#include "model/CleanupItem.h"
#include "model/Record.h"

std::int64_t CacheCategoryData::totalSize() const
{
    // Starts at zero, so a category with no items totals 0.
    std::int64_t total = 0;
    for (const CacheItemData &item : items)
        total += item.size;
    return total;
}

namespace CacheRecords {

std::shared_ptr<CleanupItem> buildItem(const CacheItemData &data)
{
    return makeRecord<CleanupItem>(
        data.name, data.path, data.size, data.isDockerCommand, data.itemDescription, data.identity);
}

std::shared_ptr<CleanupCategory> buildCategory(const CacheCategoryData &data)
{
    CleanupItemList items;
    // Reserving the final count first means adding the records never reallocates the list.
    items.reserve(static_cast<qsizetype>(data.items.size()));
    for (const CacheItemData &item : data.items)
        items.push_back(buildItem(item));
    return makeRecord<CleanupCategory>(
        QString::fromStdString(data.name), QString::fromStdString(data.icon), std::move(items));
}

CacheItemData itemData(const CleanupItem &item)
{
    return { item.name(), item.path(), item.size(), item.isDockerCommand(), item.itemDescription(),
        item.identity() };
}

} // namespace CacheRecords
