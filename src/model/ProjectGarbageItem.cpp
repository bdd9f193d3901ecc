#include "model/ProjectGarbageItem.h"

#include <utility>

ProjectGarbageItem::ProjectGarbageItem(std::string projectName, std::string projectPath,
    std::string folderName, std::string folderPath, std::int64_t size,
    std::optional<EntryIdentity> identity)
    : m_projectName(std::move(projectName))
    , m_projectPath(std::move(projectPath))
    , m_folderName(std::move(folderName))
    , m_folderPath(std::move(folderPath))
    , m_size(size)
    , m_identity(identity)
{
}

void ProjectGarbageItem::setSize(std::int64_t size)
{
    if (size == m_size)
        return;
    m_size = size;
    emit sizeChanged();
}

void ProjectGarbageItem::setSelected(bool selected)
{
    if (selected == m_isSelected)
        return;
    m_isSelected = selected;
    emit isSelectedChanged();
}

void ProjectGarbageItem::setLastModified(std::optional<std::int64_t> lastModified)
{
    // Two absent dates are equal; absent and present differ.
    if (lastModified == m_lastModified)
        return;
    m_lastModified = lastModified;
    emit lastModifiedChanged();
}
