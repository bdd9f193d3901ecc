// The adapter point between the two analysis sources and ScannerViewModel: the only file of this
// library that calls the view model's operations. Everything else reads ScannerViewModelState
// through the sources, so tests and the gallery drive the screens from a scripted state.
#include "ui/analysis/AnalysisSources.h"
#include "viewmodel/ScannerViewModel.h"

ViewModelDuplicatesSource::ViewModelDuplicatesSource(ScannerViewModel *viewModel, QObject *parent)
    : DuplicatesSource(viewModel, parent)
    , m_viewModel(viewModel)
{
}
void ViewModelDuplicatesSource::start()
{
    m_viewModel->startDuplicateScan();
}
void ViewModelDuplicatesSource::stop()
{
    m_viewModel->stopDuplicateScan();
}
void ViewModelDuplicatesSource::dismissCompletion()
{
    m_viewModel->dismissDuplicatesCompletion();
}

ViewModelDiskSource::ViewModelDiskSource(ScannerViewModel *viewModel, QObject *parent)
    : DiskSource(viewModel, parent)
    , m_viewModel(viewModel)
{
}
void ViewModelDiskSource::start()
{
    m_viewModel->startDiskAnalysis();
}
void ViewModelDiskSource::stop()
{
    m_viewModel->stopDiskAnalysis();
}
