#pragma once

#include "ui/tools/ToolSources.h"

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

class PreviewNodeModulesSource final : public NodeModulesSource
{
    Q_OBJECT
public:
    explicit PreviewNodeModulesSource(QObject *parent = nullptr);

    PreviewFlow flow;
    // Sets a flow value and sends the signal of its group.
    void setState(const ScanFlowState &state);
    void setItems(NodeModulesItemList items);
    void setFoundCount(std::int64_t count);
    void setCleaning(const QString &itemName, double progress);
    void setStoppedEarly(bool stopped);

    ScanFlowState state() const override { return flow.state; }
    std::int64_t foundCount() const override { return flow.foundCount; }
    double scanProgress() const override { return -1; }
    QString cleaningItemName() const override { return flow.cleaningItemName; }
    double cleaningProgress() const override { return flow.cleaningProgress; }
    bool isStoppedEarly() const override { return flow.isStoppedEarly; }
    void start() override { ++flow.starts; }
    void stop() override { ++flow.stops; }
    void dismissCompletion() override { ++flow.dismissals; }
    void requestCleanConfirmation() override { ++flow.cleanRequests; }
    NodeModulesSortOrder sortOrder() const override { return flow.sortOrder; }
    void setSortOrder(NodeModulesSortOrder order) override;

    NodeModulesItemList items() const override { return m_items; }
    NodeModulesItemList visibleItems() const override;
    NodeModulesItemList selectedItems() const override;
    std::int64_t selectedSize() const override;
    bool hideSmall() const override { return m_hideSmall; }
    void setHideSmall(bool hide) override;
    bool hideTooling() const override { return m_hideTooling; }
    void setHideTooling(bool hide) override;

private:
    NodeModulesItemList m_items;
    bool m_hideSmall = true;
    bool m_hideTooling = true;
};

class PreviewProjectSource final : public ProjectSource
{
    Q_OBJECT
public:
    explicit PreviewProjectSource(QObject *parent = nullptr);

    PreviewFlow flow;
    void setState(const ScanFlowState &state);
    void setItems(ProjectGarbageItemList items);
    void setFoundCount(std::int64_t count);
    void setCleaning(const QString &itemName, double progress);
    void setStoppedEarly(bool stopped);

    ScanFlowState state() const override { return flow.state; }
    std::int64_t foundCount() const override { return flow.foundCount; }
    double scanProgress() const override { return -1; }
    QString cleaningItemName() const override { return flow.cleaningItemName; }
    double cleaningProgress() const override { return flow.cleaningProgress; }
    bool isStoppedEarly() const override { return flow.isStoppedEarly; }
    void start() override { ++flow.starts; }
    void stop() override { ++flow.stops; }
    void dismissCompletion() override { ++flow.dismissals; }
    void requestCleanConfirmation() override { ++flow.cleanRequests; }
    NodeModulesSortOrder sortOrder() const override { return flow.sortOrder; }
    void setSortOrder(NodeModulesSortOrder order) override;

    ProjectGarbageItemList items() const override { return m_items; }
    ProjectGarbageItemList visibleItems() const override;
    ProjectGarbageItemList topItems() const override;
    ProjectGarbageItemList selectedItems() const override;
    std::int64_t selectedSize() const override;
    bool hideSmall() const override { return m_hideSmall; }
    void setHideSmall(bool hide) override;

private:
    ProjectGarbageItemList m_items;
    bool m_hideSmall = true;
};

class PreviewLargeFilesSource final : public LargeFilesSource
{
    Q_OBJECT
public:
    explicit PreviewLargeFilesSource(QObject *parent = nullptr);

    PreviewFlow flow;
    std::int64_t currentMinSize = 100;
    std::int64_t listedMinSize = 100;
    void setState(const ScanFlowState &state);
    void setItems(LargeFileItemList items);
    void setFoundCount(std::int64_t count);
    void setScanProgress(double progress);
    void setCleaning(const QString &itemName, double progress);
    void setStoppedEarly(bool stopped);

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
    void setSortOrder(NodeModulesSortOrder order) override;

    LargeFileItemList items() const override { return m_items; }
    LargeFileItemList sortedItems() const override;
    std::int64_t totalSize() const override;
    LargeFileItemList selectedItems() const override;
    std::int64_t selectedSize() const override;
    std::int64_t currentMinSizeMB() const override { return currentMinSize; }
    std::int64_t listedMinSizeMB() const override { return listedMinSize; }

private:
    LargeFileItemList m_items;
};
