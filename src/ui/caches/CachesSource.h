#pragma once

#include "ui/common/FlowSource.h"

class ScannerViewModel;

// The developer-caches flow over the window's view model, as its router sees it: each member
// reads or calls the view model's member of the same meaning, and each of the view model's
// change signals is passed on as the source's signal for that group. `viewModel` is not owned
// and outlives the source.
class ViewModelCachesSource final : public FlowSource
{
    Q_OBJECT
public:
    explicit ViewModelCachesSource(ScannerViewModel *viewModel, QObject *parent = nullptr);

    ScanFlowState state() const override;
    QString cleaningItemName() const override;
    double cleaningProgress() const override;
    void start() override;
    void stop() override;
    void dismissCompletion() override;

private:
    ScannerViewModel *m_viewModel; // not owned
};
