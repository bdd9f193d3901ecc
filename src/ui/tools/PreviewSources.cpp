#include "ui/tools/PreviewSources.h"

#include "viewmodel/ListOrder.h"
#include "viewmodel/ScannerViewModel.h"

namespace {

constexpr std::int64_t SmallFolderLimit = 1'048'576;

template <typename List> List selectedOf(const List &items)
{
    List selected = items;
    selected.removeIf([](const auto &item) { return !item->isSelected(); });
    return selected;
}

template <typename List> std::int64_t sizeOf(const List &items)
{
    std::int64_t sum = 0;
    for (const auto &item : items)
        sum += item->size();
    return sum;
}

template <typename List> List withoutSmall(List items)
{
    items.removeIf([](const auto &item) { return item->size() < SmallFolderLimit; });
    return items;
}

// The flow setters all sections share.
template <typename Source> void setFlowState(Source &source, const ScanFlowState &state)
{
    if (source.flow.state == state)
        return;
    source.flow.state = state;
    emit source.stateChanged();
}

template <typename Source>
void setFlowCleaning(Source &source, const QString &name, double progress)
{
    source.flow.cleaningItemName = name;
    source.flow.cleaningProgress = progress;
    emit source.cleaningChanged();
}

} // namespace

PreviewNodeModulesSource::PreviewNodeModulesSource(QObject *parent)
    : NodeModulesSource(parent)
{
}
void PreviewNodeModulesSource::setState(const ScanFlowState &state)
{
    setFlowState(*this, state);
}
void PreviewNodeModulesSource::setItems(NodeModulesItemList items)
{
    m_items = std::move(items);
    emit itemsChanged();
}
void PreviewNodeModulesSource::setFoundCount(std::int64_t count)
{
    flow.foundCount = count;
    emit scanProgressChanged();
}
void PreviewNodeModulesSource::setCleaning(const QString &itemName, double progress)
{
    setFlowCleaning(*this, itemName, progress);
}
void PreviewNodeModulesSource::setStoppedEarly(bool stopped)
{
    flow.isStoppedEarly = stopped;
    emit itemsChanged();
}
void PreviewNodeModulesSource::setSortOrder(NodeModulesSortOrder order)
{
    if (order == flow.sortOrder)
        return;
    flow.sortOrder = order;
    emit optionsChanged();
}
NodeModulesItemList PreviewNodeModulesSource::visibleItems() const
{
    NodeModulesItemList items = m_items;
    if (m_hideSmall)
        items = withoutSmall(std::move(items));
    if (m_hideTooling)
        items.removeIf(
            [](const auto &item) { return ScannerViewModel::isToolingPath(item->projectPath()); });
    return ListOrder::sorted(std::move(items), flow.sortOrder);
}
NodeModulesItemList PreviewNodeModulesSource::selectedItems() const
{
    return selectedOf(m_items);
}
std::int64_t PreviewNodeModulesSource::selectedSize() const
{
    return sizeOf(selectedOf(m_items));
}
void PreviewNodeModulesSource::setHideSmall(bool hide)
{
    if (hide == m_hideSmall)
        return;
    m_hideSmall = hide;
    emit optionsChanged();
}
void PreviewNodeModulesSource::setHideTooling(bool hide)
{
    if (hide == m_hideTooling)
        return;
    m_hideTooling = hide;
    emit optionsChanged();
}

PreviewProjectSource::PreviewProjectSource(QObject *parent)
    : ProjectSource(parent)
{
}
void PreviewProjectSource::setState(const ScanFlowState &state)
{
    setFlowState(*this, state);
}
void PreviewProjectSource::setItems(ProjectGarbageItemList items)
{
    m_items = std::move(items);
    emit itemsChanged();
}
void PreviewProjectSource::setFoundCount(std::int64_t count)
{
    flow.foundCount = count;
    emit scanProgressChanged();
}
void PreviewProjectSource::setCleaning(const QString &itemName, double progress)
{
    setFlowCleaning(*this, itemName, progress);
}
void PreviewProjectSource::setStoppedEarly(bool stopped)
{
    flow.isStoppedEarly = stopped;
    emit itemsChanged();
}
void PreviewProjectSource::setSortOrder(NodeModulesSortOrder order)
{
    if (order == flow.sortOrder)
        return;
    flow.sortOrder = order;
    emit optionsChanged();
}
ProjectGarbageItemList PreviewProjectSource::visibleItems() const
{
    ProjectGarbageItemList items = m_hideSmall ? withoutSmall(m_items) : m_items;
    return ListOrder::sorted(std::move(items), flow.sortOrder);
}
ProjectGarbageItemList PreviewProjectSource::topItems() const
{
    ProjectGarbageItemList items = ListOrder::sorted(m_items, NodeModulesSortOrder::size);
    if (items.size() > 10)
        items.resize(10);
    return items;
}
ProjectGarbageItemList PreviewProjectSource::selectedItems() const
{
    return selectedOf(m_items);
}
std::int64_t PreviewProjectSource::selectedSize() const
{
    return sizeOf(selectedOf(m_items));
}
void PreviewProjectSource::setHideSmall(bool hide)
{
    if (hide == m_hideSmall)
        return;
    m_hideSmall = hide;
    emit optionsChanged();
}

PreviewLargeFilesSource::PreviewLargeFilesSource(QObject *parent)
    : LargeFilesSource(parent)
{
}
void PreviewLargeFilesSource::setState(const ScanFlowState &state)
{
    setFlowState(*this, state);
}
void PreviewLargeFilesSource::setItems(LargeFileItemList items)
{
    m_items = std::move(items);
    emit itemsChanged();
}
void PreviewLargeFilesSource::setFoundCount(std::int64_t count)
{
    flow.foundCount = count;
    emit scanProgressChanged();
}
void PreviewLargeFilesSource::setScanProgress(double progress)
{
    flow.scanProgress = progress;
    emit scanProgressChanged();
}
void PreviewLargeFilesSource::setCleaning(const QString &itemName, double progress)
{
    setFlowCleaning(*this, itemName, progress);
}
void PreviewLargeFilesSource::setStoppedEarly(bool stopped)
{
    flow.isStoppedEarly = stopped;
    emit itemsChanged();
}
void PreviewLargeFilesSource::setSortOrder(NodeModulesSortOrder order)
{
    if (order == flow.sortOrder)
        return;
    flow.sortOrder = order;
    emit optionsChanged();
}
LargeFileItemList PreviewLargeFilesSource::sortedItems() const
{
    return ListOrder::sorted(m_items, flow.sortOrder);
}
std::int64_t PreviewLargeFilesSource::totalSize() const
{
    return sizeOf(m_items);
}
LargeFileItemList PreviewLargeFilesSource::selectedItems() const
{
    return selectedOf(m_items);
}
std::int64_t PreviewLargeFilesSource::selectedSize() const
{
    return sizeOf(selectedOf(m_items));
}
