#include "ui/analysis/AnalysisSources.h"

#include "ui/analysis/ViewModelCategoryHighlight.h"

#include <QTimer>

namespace {

using VM = ScannerViewModelState;

} // namespace

DuplicatesSource::DuplicatesSource(ScannerViewModelState *viewModel, QObject *parent)
    : ObservedFlowSource(viewModel,
        { .state = &VM::dupState,
            .stateChanged = &VM::dupStateChanged,
            .cleaningItemName = &VM::dupCleaningItemName,
            .cleaningItemNameChanged = &VM::dupCleaningItemNameChanged,
            .cleaningProgress = &VM::dupCleaningProgress,
            .cleaningProgressChanged = &VM::dupCleaningProgressChanged,
            .setShowCleanConfirmation = &VM::setShowDuplicatesCleanConfirmation },
        parent)
    , m_pendingProgress(new QTimer(this))
{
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
    connect(viewModel, &VM::duplicateGroupsChanged, this, &DuplicatesSource::groupsChanged);
    connect(
        viewModel, &VM::dupScanStoppedEarlyChanged, this, &DuplicatesSource::stoppedEarlyChanged);
}

double DuplicatesSource::scanProgress() const
{
    return observed()->dupScanProgress();
}
QString DuplicatesSource::scanPhase() const
{
    return observed()->dupScanPhase();
}
std::int64_t DuplicatesSource::filesScanned() const
{
    return observed()->dupFilesScanned();
}
DuplicateFileGroupList DuplicatesSource::groups() const
{
    return observed()->duplicateGroups();
}
bool DuplicatesSource::isStoppedEarly() const
{
    return observed()->dupScanStoppedEarly();
}

DiskSource::DiskSource(ScannerViewModelState *viewModel, QObject *parent)
    : ObservedFlowSource(
        viewModel, { .state = &VM::diskState, .stateChanged = &VM::diskStateChanged }, parent)
    , m_highlight(new ViewModelCategoryHighlight(viewModel, this))
{
    connect(viewModel, &VM::diskScanProgressChanged, this, &FlowSource::scanProgressChanged);
    connect(viewModel, &VM::diskScanLastCategoryChanged, this, &FlowSource::scanProgressChanged);
    connect(viewModel, &VM::diskScanCurrentPathChanged, this, &FlowSource::scanProgressChanged);
    connect(viewModel, &VM::diskSpaceInfoChanged, this, &DiskSource::resultChanged);
}

double DiskSource::scanProgress() const
{
    return observed()->diskScanProgress();
}
QString DiskSource::scanLastCategory() const
{
    return observed()->diskScanLastCategory();
}
QString DiskSource::scanCurrentPath() const
{
    return observed()->diskScanCurrentPath();
}
OptionalDiskSpaceInfo DiskSource::result() const
{
    return observed()->diskSpaceInfo();
}
