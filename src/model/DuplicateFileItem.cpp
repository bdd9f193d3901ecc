#include "model/DuplicateFileItem.h"

#include <utility>

DuplicateFileItem::DuplicateFileItem(std::string name, std::string path, std::int64_t size,
    std::optional<std::int64_t> lastModified, FileIdentity identity, FileFootprint footprint)
    : m_name(std::move(name))
    , m_path(std::move(path))
    , m_size(size)
    , m_lastModified(lastModified)
    , m_identity(identity)
    , m_footprint(footprint)
{
}

void DuplicateFileItem::setSelected(bool selected)
{
    if (selected == m_isSelected)
        return;
    m_isSelected = selected;
    emit isSelectedChanged();
}
