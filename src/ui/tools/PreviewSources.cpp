#include "ui/tools/PreviewSources.h"

#include "viewmodel/ListOrder.h"
#include "viewmodel/ScannerViewModel.h"

namespace {

constexpr std::int64_t SmallFolderLimit = 1'048'576;

template <typename List> List withoutSmall(List items)
{
    items.removeIf([](const auto &item) { return item->size() < SmallFolderLimit; });
    return items;
}

} // namespace

PreviewNodeModulesSource::PreviewNodeModulesSource(QObject *parent)
    : PreviewFlowSource(parent)
{
    flow.scanProgress = -1; // the node_modules scan reports no fraction
}

NodeModulesItemList PreviewNodeModulesSource::visibleItems() const
{
    NodeModulesItemList items = m_hideSmall ? withoutSmall(m_items) : m_items;
    if (m_hideTooling) {
        items.removeIf([this](const auto &item) {
            return ScannerViewModel::isToolingPath(item->projectPath()) || isGlobalInstall(*item)
                || isToolInstall(*item);
        });
    }
    return ListOrder::sorted(std::move(items), flow.sortOrder);
}

NodeModulesItemList PreviewNodeModulesSource::selectedItems() const
{
    NodeModulesItemList selected = visibleItems();
    selected.removeIf([](const auto &item) { return !item->isSelected(); });
    return selected;
}

std::int64_t PreviewNodeModulesSource::selectedSize() const
{
    std::int64_t sum = 0;
    for (const auto &item : selectedItems())
        sum += item->size();
    return sum;
}

PreviewProjectSource::PreviewProjectSource(QObject *parent)
    : PreviewFlowSource(parent)
{
    flow.scanProgress = -1; // the project scan reports no fraction
}

ProjectGarbageItemList PreviewProjectSource::visibleItems() const
{
    return ListOrder::sorted(m_hideSmall ? withoutSmall(m_items) : m_items, flow.sortOrder);
}

ProjectGarbageItemList PreviewProjectSource::topItems() const
{
    ProjectGarbageItemList items = ListOrder::sorted(
        m_hideSmall ? withoutSmall(m_items) : m_items, NodeModulesSortOrder::size);
    if (items.size() > 10)
        items.resize(10);
    return items;
}

ProjectGarbageItemList PreviewProjectSource::selectedItems() const
{
    ProjectGarbageItemList selected = m_hideSmall ? withoutSmall(m_items) : m_items;
    selected.removeIf([](const auto &item) { return !item->isSelected(); });
    return selected;
}

std::int64_t PreviewProjectSource::selectedSize() const
{
    std::int64_t sum = 0;
    for (const auto &item : selectedItems())
        sum += item->size();
    return sum;
}

PreviewLargeFilesSource::PreviewLargeFilesSource(QObject *parent)
    : PreviewFlowSource(parent)
{
}

LargeFileItemList PreviewLargeFilesSource::sortedItems() const
{
    if (flow.sortOrder == NodeModulesSortOrder::size)
        return sortedByFigure(m_items, figures());
    return ListOrder::sorted(m_items, flow.sortOrder);
}

std::int64_t PreviewLargeFilesSource::totalSize() const
{
    return figures().totalBytes();
}

std::int64_t PreviewLargeFilesSource::selectedSize() const
{
    return figures().selectedBytes();
}

LargeFileFigures PreviewLargeFilesSource::figures() const
{
    return LargeFileFigures(m_items, removedNames);
}
