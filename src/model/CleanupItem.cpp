#include "model/CleanupItem.h"

#include <utility>

CleanupItem::CleanupItem(std::string name, std::string path, std::int64_t size,
    bool isDockerCommand, QString itemDescription, std::optional<EntryIdentity> identity)
    : m_name(std::move(name))
    , m_path(std::move(path))
    , m_size(size)
    , m_isDockerCommand(isDockerCommand)
    , m_itemDescription(std::move(itemDescription))
    , m_identity(identity)
{
}

void CleanupItem::setSize(std::int64_t size)
{
    if (size == m_size)
        return;
    m_size = size;
    emit sizeChanged();
}

void CleanupItem::setSelected(bool selected)
{
    if (selected == m_isSelected)
        return;
    m_isSelected = selected;
    emit isSelectedChanged();
}
