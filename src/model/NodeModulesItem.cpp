/*
 * Holds one scanned node_modules folder: the constructor moves in the fixed fields, and each
 * setter stores its value and emits its signal only when the value differs.
 */
#include "model/NodeModulesItem.h"

#include <utility>

// lastModified is not a parameter: it starts absent and is set afterwards through setLastModified,
// which then emits its signal.
NodeModulesItem::NodeModulesItem(std::string projectName, std::string projectPath,
    std::string nodeModulesPath, std::int64_t size, std::optional<EntryIdentity> identity,
    bool isGlobalInstall, bool isToolInstall)
    : m_projectName(std::move(projectName))
    , m_projectPath(std::move(projectPath))
    , m_nodeModulesPath(std::move(nodeModulesPath))
    , m_size(size)
    , m_identity(identity)
    , m_isGlobalInstall(isGlobalInstall)
    , m_isToolInstall(isToolInstall)
{
}

// A rescan that measures the same size returns here without emitting sizeChanged.
void NodeModulesItem::setSize(std::int64_t size)
{
    if (size == m_size)
        return;
    m_size = size;
    emit sizeChanged();
}

void NodeModulesItem::setSelected(bool selected)
{
    if (selected == m_isSelected)
        return;
    m_isSelected = selected;
    emit isSelectedChanged();
}

void NodeModulesItem::setLastModified(std::optional<std::int64_t> lastModified)
{
    // Two absent dates are equal; absent and present differ.
    if (lastModified == m_lastModified)
        return;
    m_lastModified = lastModified;
    emit lastModifiedChanged();
}
