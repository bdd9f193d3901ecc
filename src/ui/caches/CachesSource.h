#pragma once

#include "model/CleanupItem.h"
#include "ui/common/FlowSource.h"
#include "ui/common/ViewModelFlowSource.h"
#include "viewmodel/ListOrder.h"

#include <QStringList>

#include <cstdint>

// What the developer-caches screens read of the window's view model and call on it, besides the
// flow: the scan's progress, the categories found and the selection. GUI thread only.
class CachesSource : public FlowSource
{
    Q_OBJECT
public:
    // The scanning screen: the finished categories (largest first), the size found so far and
    // the categories still being scanned.
    virtual QStringList categoryNames() const = 0;
    virtual std::int64_t scannedSizeSoFar() const = 0;
    virtual QString pendingScanCategoryNames() const = 0;

    virtual CleanupCategoryList categories() const = 0;
    // True after the user stopped the last scan.
    virtual bool isStoppedEarly() const = 0;
    // What the last scan could not measure, one line each.
    virtual QStringList unmeasuredNotes() const = 0;
    // The selected items and their size: what "Clean Selected" cleans.
    virtual CleanupItemList selectedItems() const = 0;
    virtual std::int64_t selectedSize() const = 0;

signals:
    void itemsChanged(); // the categories, the stopped flag or the notes

protected:
    using FlowSource::FlowSource;
};

// The developer-caches source over the window's view model: each member reads or calls the view
// model's member of the same meaning, and each of the view model's change signals is passed on
// as the source's signal for that group. `viewModel` is not owned and outlives the source.
class ViewModelCachesSource final : public ViewModelFlowSource<CachesSource>
{
    Q_OBJECT
public:
    explicit ViewModelCachesSource(ScannerViewModel *viewModel, QObject *parent = nullptr);

    QStringList categoryNames() const override;
    std::int64_t scannedSizeSoFar() const override;
    QString pendingScanCategoryNames() const override;
    CleanupCategoryList categories() const override;
    bool isStoppedEarly() const override;
    QStringList unmeasuredNotes() const override;
    CleanupItemList selectedItems() const override;
    std::int64_t selectedSize() const override;
};
