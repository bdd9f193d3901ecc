#pragma once

#include <functional>

class ScannerViewModel;

// The view-model operations the Duplicates and Disk Analyzer routers call, as closures. The
// routers read everything else from the view model's observed state (ScannerViewModelState);
// taking the operations this way lets tests and the gallery drive the screens from a scripted
// state. forViewModel() is the one place that binds them to the window's ScannerViewModel.
struct AnalysisActions
{
    std::function<void()> startDuplicateScan;
    std::function<void()> stopDuplicateScan;
    std::function<void()> dismissDuplicatesCompletion;
    std::function<void()> startDiskAnalysis;
    std::function<void()> stopDiskAnalysis;

    // `viewModel` is not owned and outlives every closure's caller.
    static AnalysisActions forViewModel(ScannerViewModel *viewModel);
};
