#include "ui/analysis/AnalysisSources.h"

#include "viewmodel/ScannerViewModelState.h"

#include <QTimer>

namespace {

void call(const std::function<void()> &action)
{
    if (action)
        action();
}

} // namespace

DuplicatesFlowSource::DuplicatesFlowSource(
    ScannerViewModelState *state, AnalysisActions actions, QObject *parent)
    : FlowSource(parent)
    , m_state(state)
    , m_actions(std::move(actions))
    , m_pendingProgress(new QTimer(this))
{
    using VM = ScannerViewModelState;
    connect(state, &VM::dupStateChanged, this, &FlowSource::stateChanged);
    // The walk reports every file it sees; a burst of reports lays the screen out once.
    m_pendingProgress->setSingleShot(true);
    m_pendingProgress->setInterval(0);
    connect(m_pendingProgress, &QTimer::timeout, this, &FlowSource::scanProgressChanged);
    const auto schedule = [this] {
        if (!m_pendingProgress->isActive())
            m_pendingProgress->start();
    };
    connect(state, &VM::dupScanProgressChanged, this, schedule);
    connect(state, &VM::dupScanPhaseChanged, this, schedule);
    connect(state, &VM::dupFilesScannedChanged, this, schedule);
    connect(state, &VM::dupCleaningItemNameChanged, this, &FlowSource::cleaningChanged);
    connect(state, &VM::dupCleaningProgressChanged, this, &FlowSource::cleaningChanged);
}

ScanFlowState DuplicatesFlowSource::state() const
{
    return m_state->dupState();
}
QString DuplicatesFlowSource::cleaningItemName() const
{
    return m_state->dupCleaningItemName();
}
double DuplicatesFlowSource::cleaningProgress() const
{
    return m_state->dupCleaningProgress();
}
void DuplicatesFlowSource::start()
{
    call(m_actions.startDuplicateScan);
}
void DuplicatesFlowSource::stop()
{
    call(m_actions.stopDuplicateScan);
}
void DuplicatesFlowSource::dismissCompletion()
{
    call(m_actions.dismissDuplicatesCompletion);
}

DiskFlowSource::DiskFlowSource(
    ScannerViewModelState *state, AnalysisActions actions, QObject *parent)
    : FlowSource(parent)
    , m_state(state)
    , m_actions(std::move(actions))
{
    using VM = ScannerViewModelState;
    connect(state, &VM::diskStateChanged, this, &FlowSource::stateChanged);
    connect(state, &VM::diskScanProgressChanged, this, &FlowSource::scanProgressChanged);
    connect(state, &VM::diskScanLastCategoryChanged, this, &FlowSource::scanProgressChanged);
    connect(state, &VM::diskScanCurrentPathChanged, this, &FlowSource::scanProgressChanged);
}

ScanFlowState DiskFlowSource::state() const
{
    return m_state->diskState();
}
void DiskFlowSource::start()
{
    call(m_actions.startDiskAnalysis);
}
void DiskFlowSource::stop()
{
    call(m_actions.stopDiskAnalysis);
}
