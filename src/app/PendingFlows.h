#pragma once

#include "app/MainAlerts.h"

#include <cstdint>

class ScannerViewModel;

// What the window needs of the view model's large-file and duplicate flows, which are not in
// the view model yet: their totals and selections read from the lists as the flows will define
// them, and no cleaning (no screen can ask for one until those sections exist). Once the flows
// are in, the callers use the view model's own members and this file goes. GUI thread.
namespace PendingFlows {
std::int64_t totalLargeFilesSize(const ScannerViewModel &viewModel);
std::int64_t totalWastedSize(const ScannerViewModel &viewModel);
CleanSelection largeFilesSelection(const ScannerViewModel &viewModel);
CleanSelection duplicatesSelection(const ScannerViewModel &viewModel);
// Deletes nothing: logs that the flow is missing.
void cleanSelectedLargeFiles(ScannerViewModel &viewModel);
void cleanSelectedDuplicates(ScannerViewModel &viewModel);
} // namespace PendingFlows
