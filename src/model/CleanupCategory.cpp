#include "model/CleanupCategory.h"

#include <algorithm>
#include <utility>

CleanupCategory::CleanupCategory(QString name, QString icon, CleanupItemList items)
    : m_name(std::move(name))
    , m_icon(std::move(icon))
    , m_items(std::move(items))
{
    watchItems();
}

void CleanupCategory::setItems(CleanupItemList items)
{
    for (const auto &item : std::as_const(m_items))
        disconnect(item.get(), nullptr, this, nullptr);
    m_items = std::move(items);
    watchItems();
    emit itemsChanged();
    emit totalSizeChanged();
    emit allSelectedChanged();
}

std::int64_t CleanupCategory::totalSize() const
{
    std::int64_t total = 0;
    for (const auto &item : m_items)
        total += item->size();
    return total;
}

bool CleanupCategory::allSelected() const
{
    return std::all_of(
        m_items.cbegin(), m_items.cend(), [](const auto &item) { return item->isSelected(); });
}

void CleanupCategory::setAllSelected(bool selected)
{
    // A copy: an observer of one item may rewrite the list while we walk it.
    const CleanupItemList items = m_items;
    for (const auto &item : items)
        item->setSelected(selected);
}

// The derived values depend on every listed item, so their signals follow the items' own.
void CleanupCategory::watchItems()
{
    for (const auto &item : std::as_const(m_items)) {
        // Unique: an item listed twice still notifies once.
        connect(item.get(), &CleanupItem::sizeChanged, this, &CleanupCategory::totalSizeChanged,
            Qt::UniqueConnection);
        connect(item.get(), &CleanupItem::isSelectedChanged, this,
            &CleanupCategory::allSelectedChanged, Qt::UniqueConnection);
    }
}
