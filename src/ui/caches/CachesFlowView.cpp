#include "ui/caches/CachesFlowView.h"

#include "model/PathConstants.h"
#include "ui/caches/CachesPresentation.h"
#include "ui/caches/CachesSource.h"
#include "ui/caches/ResultsView.h"
#include "ui/caches/ScanningView.h"
#include "ui/common/WelcomeView.h"
#include "viewmodel/ScannerViewModel.h"

CachesFlowView::CachesFlowView(ScannerViewModel *viewModel, QWidget *parent)
    : CachesFlowView(viewModel, PathConstants::homeDirectory(), parent)
{
}

CachesFlowView::CachesFlowView(
    ScannerViewModel *viewModel, std::string homeDirectory, QWidget *parent)
    : CachesFlowView(std::make_unique<ViewModelCachesSource>(viewModel), viewModel,
        std::move(homeDirectory), parent)
{
}

CachesFlowView::CachesFlowView(std::unique_ptr<ViewModelCachesSource> source,
    ScannerViewModel *viewModel, std::string homeDirectory, QWidget *parent)
    : FlowRouter(source.get(), { viewModel }, parent)
    , m_source(std::move(source))
    , m_viewModel(viewModel)
    , m_home(std::move(homeDirectory))
{
    setObjectName(QStringLiteral("cachesFlowView"));
    showCurrentState();
}

CachesFlowView::~CachesFlowView()
{
    // The screens hold the source: they go first.
    deleteScreens();
}

QWidget *CachesFlowView::welcomeScreen()
{
    ScannerViewModel *vm = m_viewModel;
    return new WelcomeView(
        tr("Dev Caches"),
        tr("Scan for Android, Node.js, Docker, Homebrew, and other developer caches."),
        tr("Scan Caches"), CachesPresentation::sectionSymbol(), CachesPresentation::sectionColors(),
        [vm] { vm->startCacheScan(); }, this);
}

QWidget *CachesFlowView::scanningScreen()
{
    ScannerViewModel *vm = m_viewModel;
    return new ScanningView(
        vm->categoryNames(), vm->scannedSizeSoFar(), vm->pendingScanCategoryNames(),
        [vm] { vm->stopCacheScan(); }, CachesPresentation::sectionColors(), this);
}

void CachesFlowView::showScanProgress(QWidget *scanningScreen)
{
    // Each progress event changes some of the three values; the screen animates the change.
    if (auto *screen = qobject_cast<ScanningView *>(scanningScreen)) {
        screen->setCompletedCategories(m_viewModel->categoryNames());
        screen->setScannedSize(m_viewModel->scannedSizeSoFar());
        screen->setCurrentTarget(m_viewModel->pendingScanCategoryNames());
    }
}

QWidget *CachesFlowView::resultsScreen()
{
    return new ResultsView(m_viewModel, m_home, this);
}
