#pragma once

#include "ui/analysis/AnalysisActions.h"
#include "ui/common/FlowSource.h"

class QTimer;
class ScannerViewModelState;

// The Duplicates and Disk Analyzer flows as their routers see them: each reads the view model's
// observed state (ScannerViewModelState) and calls AnalysisActions, passing the state's change
// signals on as the source's signal for that group. `state` is not owned and outlives the source.

class DuplicatesFlowSource final : public FlowSource
{
    Q_OBJECT
public:
    DuplicatesFlowSource(
        ScannerViewModelState *state, AnalysisActions actions, QObject *parent = nullptr);

    ScanFlowState state() const override;
    QString cleaningItemName() const override;
    double cleaningProgress() const override;
    void start() override;
    void stop() override;
    void dismissCompletion() override;

private:
    ScannerViewModelState *m_state; // not owned
    AnalysisActions m_actions;
    QTimer *m_pendingProgress; // owned by this object
};

// The analysis cleans nothing: it never reaches the cleaning or completion state.
class DiskFlowSource final : public FlowSource
{
    Q_OBJECT
public:
    DiskFlowSource(
        ScannerViewModelState *state, AnalysisActions actions, QObject *parent = nullptr);

    ScanFlowState state() const override;
    QString cleaningItemName() const override { return {}; }
    double cleaningProgress() const override { return 0; }
    void start() override;
    void stop() override;
    void dismissCompletion() override { }

private:
    ScannerViewModelState *m_state; // not owned
    AnalysisActions m_actions;
};
