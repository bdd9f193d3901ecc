#include "model/DuplicateFileGroup.h"

#include <algorithm>
#include <utility>

DuplicateFileGroup::DuplicateFileGroup(
    std::string hash, std::int64_t fileSize, DuplicateFileItemList items)
    : m_hash(std::move(hash))
    , m_fileSize(fileSize)
    , m_items(std::move(items))
{
    watchItems();
}

void DuplicateFileGroup::setItems(DuplicateFileItemList items)
{
    for (const auto &item : std::as_const(m_items))
        disconnect(item.get(), nullptr, this, nullptr);
    m_items = std::move(items);
    watchItems();
    emit itemsChanged();
    emit wastedSizeChanged();
    emit displayNameChanged();
}

std::int64_t DuplicateFileGroup::wastedSize() const
{
    // The kept copy is never waste, whatever is selected: the cleaner always leaves one.
    const auto count = static_cast<std::int64_t>(m_items.size());
    return m_fileSize * std::max<std::int64_t>(count - 1, 0);
}

std::string DuplicateFileGroup::displayName() const
{
    return m_items.isEmpty() ? std::string("Unknown") : m_items.first()->name();
}

// wastedSize counts selected copies, so its signal follows every listed item's selection.
void DuplicateFileGroup::watchItems()
{
    for (const auto &item : std::as_const(m_items))
        connect(item.get(), &DuplicateFileItem::isSelectedChanged, this,
            &DuplicateFileGroup::wastedSizeChanged, Qt::UniqueConnection);
}
