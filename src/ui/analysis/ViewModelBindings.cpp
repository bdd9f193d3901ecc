// The adapter point between the two routers and ScannerViewModel: the only file of this library
// that calls the view model's operations. Everything else reads ScannerViewModelState and calls
// AnalysisActions, so tests and the gallery drive the screens from a scripted state without it.
#include "model/PathConstants.h"
#include "ui/analysis/AnalysisActions.h"
#include "ui/analysis/DiskAnalyzerView.h"
#include "ui/analysis/DuplicatesFlowView.h"
#include "viewmodel/ScannerViewModel.h"

AnalysisActions AnalysisActions::forViewModel(ScannerViewModel *viewModel)
{
    return AnalysisActions {
        [viewModel] { viewModel->startDuplicateScan(); },
        [viewModel] { viewModel->stopDuplicateScan(); },
        [viewModel] { viewModel->dismissDuplicatesCompletion(); },
        [viewModel] { viewModel->startDiskAnalysis(); },
        [viewModel] { viewModel->stopDiskAnalysis(); },
    };
}

DuplicatesFlowView::DuplicatesFlowView(
    ScannerViewModel *viewModel, FileManagerReveal *reveal, QWidget *parent)
    : DuplicatesFlowView(viewModel, AnalysisActions::forViewModel(viewModel), reveal,
        PathConstants::homeDirectory(), &QDateTime::currentDateTime, parent)
{
}

DiskAnalyzerView::DiskAnalyzerView(
    ScannerViewModel *viewModel, FileManagerReveal *reveal, QWidget *parent)
    : DiskAnalyzerView(viewModel, AnalysisActions::forViewModel(viewModel), reveal,
        PathConstants::homeDirectory(), parent)
{
}
