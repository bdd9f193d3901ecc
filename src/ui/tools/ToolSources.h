#pragma once

#include "model/LargeFileItem.h"
#include "model/NodeModulesItem.h"
#include "model/ProjectGarbageItem.h"
#include "ui/common/FlowSource.h"
#include "viewmodel/LargeFileFigures.h"
#include "viewmodel/NodeModulesSortOrder.h"

#include <QString>

#include <cstdint>

// What the screens of one tool section read of the window's view model and call on it: its flow,
// its lists and their options. The screens see the view model only through these, so one screen
// serves the real window (the ViewModel* sources) and the gallery and tests (the Preview*
// sources). Every member reads the view model at the moment it is called; the signals say which
// group of members may have changed (scanProgressChanged: the found count or the scan fraction).
// GUI thread only.
class ToolFlowSource : public FlowSource
{
    Q_OBJECT
public:
    virtual std::int64_t foundCount() const = 0;
    // The scan's fraction 0 to 1 (large files only; the others report -1).
    virtual double scanProgress() const = 0;
    // True after the user stopped the section's last scan.
    virtual bool isStoppedEarly() const = 0;

    virtual NodeModulesSortOrder sortOrder() const = 0;
    virtual void setSortOrder(NodeModulesSortOrder order) = 0;

signals:
    void itemsChanged(); // the found list or the stopped flag
    void optionsChanged(); // the sort order or a filter switch

protected:
    using FlowSource::FlowSource;
};

class NodeModulesSource : public ToolFlowSource
{
    Q_OBJECT
public:
    // Every folder found, hidden ones included.
    virtual NodeModulesItemList items() const = 0;
    // The folders the switches leave, in the picker's order.
    virtual NodeModulesItemList visibleItems() const = 0;
    // The shown folders that are selected, and their size: what "Delete Selected" deletes.
    virtual NodeModulesItemList selectedItems() const = 0;
    virtual std::int64_t selectedSize() const = 0;
    virtual bool hideSmall() const = 0;
    virtual void setHideSmall(bool hide) = 0;
    virtual bool hideTooling() const = 0;
    virtual void setHideTooling(bool hide) = 0;
    // The folder holds a Node.js tool's global packages, not a project's dependencies.
    virtual bool isGlobalInstall(const NodeModulesItem &item) const = 0;
    // The folder is what an editor or tool installed in its own folder (not a global install).
    virtual bool isToolInstall(const NodeModulesItem &item) const = 0;

protected:
    using ToolFlowSource::ToolFlowSource;
};

class ProjectSource : public ToolFlowSource
{
    Q_OBJECT
public:
    virtual ProjectGarbageItemList items() const = 0;
    virtual ProjectGarbageItemList visibleItems() const = 0;
    // The ten largest shown folders.
    virtual ProjectGarbageItemList topItems() const = 0;
    // The shown folders that are selected: what "Clean Selected" cleans.
    virtual ProjectGarbageItemList selectedItems() const = 0;
    virtual std::int64_t selectedSize() const = 0;
    virtual bool hideSmall() const = 0;
    virtual void setHideSmall(bool hide) = 0;

protected:
    using ToolFlowSource::ToolFlowSource;
};

class LargeFilesSource : public ToolFlowSource
{
    Q_OBJECT
public:
    virtual LargeFileItemList items() const = 0;
    virtual LargeFileItemList sortedItems() const = 0;
    virtual std::int64_t totalSize() const = 0;
    virtual LargeFileItemList selectedItems() const = 0;
    virtual std::int64_t selectedSize() const = 0;
    // What each listed file frees, as its row shows it.
    virtual LargeFileFigures figures() const = 0;
    // The minimum-size setting now, in MiB: what the next scan will use.
    virtual std::int64_t currentMinSizeMB() const = 0;
    // The minimum size the listed scan used, in MiB: what the list was made with.
    virtual std::int64_t listedMinSizeMB() const = 0;

protected:
    using ToolFlowSource::ToolFlowSource;
};
