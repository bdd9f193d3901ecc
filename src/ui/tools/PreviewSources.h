#pragma once

#include "ui/tools/ToolSources.h"

#include <set>
#include <string>

// In-memory sources for the gallery and the tests: they hold a flow state, a list and its
// options, compute the visible, sorted and selected lists as the view model does (the same
// filters and list orders), and record the calls the screens make. Setters notify like the view
// model: an equal value notifies nobody, a list always notifies. GUI thread only.

// The part every section shares: flow values, options and the record of calls.
struct PreviewFlow
{
    ScanFlowState state;
    std::int64_t foundCount = 0;
    double scanProgress = 0;
    QString cleaningItemName;
    double cleaningProgress = 0;
    bool isStoppedEarly = false;
    NodeModulesSortOrder sortOrder = NodeModulesSortOrder::size;
    int starts = 0;
    int stops = 0;
    int dismissals = 0;
    int cleanRequests = 0;
};

// The flow members of a preview source over any section's source interface `Base`, with `List`
// the section's record list.
template <typename Base, typename List> class PreviewFlowSource : public Base
{
public:
    PreviewFlow flow;

    // Each setter stores its value and sends the signal of its group.
    void setState(const ScanFlowState &state)
    {
        if (flow.state == state)
            return;
        flow.state = state;
        emit this->stateChanged();
    }
    void setItems(List items)
    {
        m_items = std::move(items);
        emit this->itemsChanged();
    }
    void setFoundCount(std::int64_t count)
    {
        flow.foundCount = count;
        emit this->scanProgressChanged();
    }
    void setScanProgress(double progress)
    {
        flow.scanProgress = progress;
        emit this->scanProgressChanged();
    }
    void setCleaning(const QString &itemName, double progress)
    {
        flow.cleaningItemName = itemName;
        flow.cleaningProgress = progress;
        emit this->cleaningChanged();
    }
    void setStoppedEarly(bool stopped)
    {
        flow.isStoppedEarly = stopped;
        emit this->itemsChanged();
    }

    ScanFlowState state() const override { return flow.state; }
    std::int64_t foundCount() const override { return flow.foundCount; }
    double scanProgress() const override { return flow.scanProgress; }
    QString cleaningItemName() const override { return flow.cleaningItemName; }
    double cleaningProgress() const override { return flow.cleaningProgress; }
    bool isStoppedEarly() const override { return flow.isStoppedEarly; }
    void start() override { ++flow.starts; }
    void stop() override { ++flow.stops; }
    void dismissCompletion() override { ++flow.dismissals; }
    void requestCleanConfirmation() override { ++flow.cleanRequests; }
    NodeModulesSortOrder sortOrder() const override { return flow.sortOrder; }
    void setSortOrder(NodeModulesSortOrder order) override { setOption(flow.sortOrder, order); }

    List items() const override { return m_items; }
    List selectedItems() const override
    {
        List selected = m_items;
        selected.removeIf([](const auto &item) { return !item->isSelected(); });
        return selected;
    }
    std::int64_t selectedSize() const override
    {
        std::int64_t sum = 0;
        for (const auto &item : m_items)
            sum += item->isSelected() ? item->size() : 0;
        return sum;
    }

protected:
    using Base::Base;

    template <typename T> void setOption(T &option, T value)
    {
        if (option == value)
            return;
        option = value;
        emit this->optionsChanged();
    }

    List m_items;
};

class PreviewNodeModulesSource final
    : public PreviewFlowSource<NodeModulesSource, NodeModulesItemList>
{
    Q_OBJECT
public:
    explicit PreviewNodeModulesSource(QObject *parent = nullptr);

    NodeModulesItemList visibleItems() const override;
    NodeModulesItemList selectedItems() const override;
    std::int64_t selectedSize() const override;
    bool hideSmall() const override { return m_hideSmall; }
    void setHideSmall(bool hide) override { setOption(m_hideSmall, hide); }
    bool hideTooling() const override { return m_hideTooling; }
    void setHideTooling(bool hide) override { setOption(m_hideTooling, hide); }
    bool isGlobalInstall(const NodeModulesItem &item) const override
    {
        return globalInstalls.count(item.nodeModulesPath()) > 0;
    }
    bool isToolInstall(const NodeModulesItem &item) const override
    {
        return !isGlobalInstall(item) && toolInstalls.count(item.nodeModulesPath()) > 0;
    }

    // The node_modules paths shown as global installs (and hidden with the tooling folders).
    std::set<std::string> globalInstalls;
    // The node_modules paths shown as editors' or tools' own installs (hidden likewise).
    std::set<std::string> toolInstalls;

private:
    bool m_hideSmall = true;
    bool m_hideTooling = true;
};

class PreviewProjectSource final : public PreviewFlowSource<ProjectSource, ProjectGarbageItemList>
{
    Q_OBJECT
public:
    explicit PreviewProjectSource(QObject *parent = nullptr);

    ProjectGarbageItemList visibleItems() const override;
    ProjectGarbageItemList topItems() const override;
    ProjectGarbageItemList selectedItems() const override;
    std::int64_t selectedSize() const override;
    bool hideSmall() const override { return m_hideSmall; }
    void setHideSmall(bool hide) override { setOption(m_hideSmall, hide); }

private:
    bool m_hideSmall = true;
};

class PreviewLargeFilesSource final : public PreviewFlowSource<LargeFilesSource, LargeFileItemList>
{
    Q_OBJECT
public:
    explicit PreviewLargeFilesSource(QObject *parent = nullptr);

    std::int64_t currentMinSize = 100;
    std::int64_t listedMinSize = 100;
    // Names of the listed files that a cleaning removed.
    LargeFileFigures::RemovedNames removedNames;

    LargeFileItemList sortedItems() const override;
    // What deleting the files frees, by the view model's rule.
    std::int64_t totalSize() const override;
    std::int64_t selectedSize() const override;
    LargeFileFigures figures() const override;
    std::int64_t currentMinSizeMB() const override { return currentMinSize; }
    std::int64_t listedMinSizeMB() const override { return listedMinSize; }
};
