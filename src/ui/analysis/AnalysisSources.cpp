#include "ui/analysis/AnalysisSources.h"

#include "ui/analysis/ViewModelCategoryHighlight.h"

#include <QTimer>

DuplicatesSource::DuplicatesSource(ScannerViewModelState *viewModel, QObject *parent)
    : FlowSource(parent)
    , m_state(viewModel)
    , m_pendingProgress(new QTimer(this))
{
    using VM = ScannerViewModelState;
    connect(viewModel, &VM::dupStateChanged, this, &FlowSource::stateChanged);
    // The walk reports every file it sees; a burst of reports lays the screen out once.
    m_pendingProgress->setSingleShot(true);
    m_pendingProgress->setInterval(0);
    connect(m_pendingProgress, &QTimer::timeout, this, &FlowSource::scanProgressChanged);
    const auto schedule = [this] {
        if (!m_pendingProgress->isActive())
            m_pendingProgress->start();
    };
    connect(viewModel, &VM::dupScanProgressChanged, this, schedule);
    connect(viewModel, &VM::dupScanPhaseChanged, this, schedule);
    connect(viewModel, &VM::dupFilesScannedChanged, this, schedule);
    connect(viewModel, &VM::dupCleaningItemNameChanged, this, &FlowSource::cleaningChanged);
    connect(viewModel, &VM::dupCleaningProgressChanged, this, &FlowSource::cleaningChanged);
    connect(viewModel, &VM::duplicateGroupsChanged, this, &DuplicatesSource::groupsChanged);
    connect(
        viewModel, &VM::dupScanStoppedEarlyChanged, this, &DuplicatesSource::stoppedEarlyChanged);
}

ScanFlowState DuplicatesSource::state() const
{
    return m_state->dupState();
}
QString DuplicatesSource::cleaningItemName() const
{
    return m_state->dupCleaningItemName();
}
double DuplicatesSource::cleaningProgress() const
{
    return m_state->dupCleaningProgress();
}
void DuplicatesSource::requestCleanConfirmation()
{
    m_state->setShowDuplicatesCleanConfirmation(true);
}
double DuplicatesSource::scanProgress() const
{
    return m_state->dupScanProgress();
}
QString DuplicatesSource::scanPhase() const
{
    return m_state->dupScanPhase();
}
std::int64_t DuplicatesSource::filesScanned() const
{
    return m_state->dupFilesScanned();
}
DuplicateFileGroupList DuplicatesSource::groups() const
{
    return m_state->duplicateGroups();
}
bool DuplicatesSource::isStoppedEarly() const
{
    return m_state->dupScanStoppedEarly();
}

DiskSource::DiskSource(ScannerViewModelState *viewModel, QObject *parent)
    : FlowSource(parent)
    , m_state(viewModel)
    , m_highlight(new ViewModelCategoryHighlight(viewModel, this))
{
    using VM = ScannerViewModelState;
    connect(viewModel, &VM::diskStateChanged, this, &FlowSource::stateChanged);
    connect(viewModel, &VM::diskScanProgressChanged, this, &FlowSource::scanProgressChanged);
    connect(viewModel, &VM::diskScanLastCategoryChanged, this, &FlowSource::scanProgressChanged);
    connect(viewModel, &VM::diskScanCurrentPathChanged, this, &FlowSource::scanProgressChanged);
    connect(viewModel, &VM::diskSpaceInfoChanged, this, &DiskSource::resultChanged);
}

ScanFlowState DiskSource::state() const
{
    return m_state->diskState();
}
double DiskSource::scanProgress() const
{
    return m_state->diskScanProgress();
}
QString DiskSource::scanLastCategory() const
{
    return m_state->diskScanLastCategory();
}
QString DiskSource::scanCurrentPath() const
{
    return m_state->diskScanCurrentPath();
}
OptionalDiskSpaceInfo DiskSource::result() const
{
    return m_state->diskSpaceInfo();
}
