#pragma once

#include "ui/common/ViewModelFlowSource.h"
#include "ui/tools/ToolSources.h"

// The tool sections' sources over the window's view model: each member reads or calls the view
// model's member of the same meaning, and each of the view model's change signals is passed on
// as the source's signal for that group. `viewModel` is not owned and outlives the source.

class ViewModelNodeModulesSource final : public ViewModelFlowSource<NodeModulesSource>
{
    Q_OBJECT
public:
    explicit ViewModelNodeModulesSource(ScannerViewModel *viewModel, QObject *parent = nullptr);

    std::int64_t foundCount() const override;
    double scanProgress() const override { return -1; }
    bool isStoppedEarly() const override;
    NodeModulesSortOrder sortOrder() const override;
    void setSortOrder(NodeModulesSortOrder order) override;

    NodeModulesItemList items() const override;
    NodeModulesItemList visibleItems() const override;
    NodeModulesItemList selectedItems() const override;
    std::int64_t selectedSize() const override;
    bool hideSmall() const override;
    void setHideSmall(bool hide) override;
    bool hideTooling() const override;
    void setHideTooling(bool hide) override;
    bool isGlobalInstall(const NodeModulesItem &item) const override;
    bool isToolInstall(const NodeModulesItem &item) const override;
};

class ViewModelProjectSource final : public ViewModelFlowSource<ProjectSource>
{
    Q_OBJECT
public:
    explicit ViewModelProjectSource(ScannerViewModel *viewModel, QObject *parent = nullptr);

    std::int64_t foundCount() const override;
    double scanProgress() const override { return -1; }
    bool isStoppedEarly() const override;
    NodeModulesSortOrder sortOrder() const override;
    void setSortOrder(NodeModulesSortOrder order) override;

    ProjectGarbageItemList items() const override;
    ProjectGarbageItemList visibleItems() const override;
    ProjectGarbageItemList topItems() const override;
    ProjectGarbageItemList selectedItems() const override;
    std::int64_t selectedSize() const override;
    bool hideSmall() const override;
    void setHideSmall(bool hide) override;
};

class ViewModelLargeFilesSource final : public ViewModelFlowSource<LargeFilesSource>
{
    Q_OBJECT
public:
    explicit ViewModelLargeFilesSource(ScannerViewModel *viewModel, QObject *parent = nullptr);

    std::int64_t foundCount() const override;
    double scanProgress() const override;
    bool isStoppedEarly() const override;
    NodeModulesSortOrder sortOrder() const override;
    void setSortOrder(NodeModulesSortOrder order) override;

    LargeFileItemList items() const override;
    LargeFileItemList sortedItems() const override;
    std::int64_t totalSize() const override;
    LargeFileItemList selectedItems() const override;
    std::int64_t selectedSize() const override;
    LargeFileFigures figures() const override;
    std::int64_t currentMinSizeMB() const override;
    std::int64_t listedMinSizeMB() const override;
};
