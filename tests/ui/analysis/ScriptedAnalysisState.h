#pragma once

#include "viewmodel/ScannerViewModelState.h"

// The view model's observed state with the flows' writes opened up, so tests script what the
// duplicate and disk flows would set.
class ScriptedAnalysisState : public ScannerViewModelState
{
public:
    void setDupState(const ScanFlowState &state) { m_dupState.set(state); }
    void setDuplicateGroups(const DuplicateFileGroupList &groups) { m_duplicateGroups.set(groups); }
    void setDupScanPhase(const QString &phase) { m_dupScanPhase.set(phase); }
    void setDupFilesScanned(std::int64_t count) { m_dupFilesScanned.set(count); }
    void setDupScanProgress(double progress) { m_dupScanProgress.set(progress); }
    void setDupScanStoppedEarly(bool stopped) { m_dupScanStoppedEarly.set(stopped); }
    void setDupCleaningItemName(const QString &name) { m_dupCleaningItemName.set(name); }
    void setDupCleaningProgress(double progress) { m_dupCleaningProgress.set(progress); }
    void setDiskState(const ScanFlowState &state) { m_diskState.set(state); }
    void setDiskSpaceInfo(const OptionalDiskSpaceInfo &info) { m_diskSpaceInfo.set(info); }
    void setDiskScanProgress(double progress) { m_diskScanProgress.set(progress); }
    void setDiskScanLastCategory(const QString &name) { m_diskScanLastCategory.set(name); }
    void setDiskScanCurrentPath(const QString &path) { m_diskScanCurrentPath.set(path); }
};
