#include "ui/caches/CachesFlowView.h"

#include "model/PathConstants.h"
#include "ui/caches/CachesPresentation.h"
#include "ui/caches/ResultsView.h"
#include "ui/caches/ScanningView.h"
#include "ui/common/CleaningView.h"
#include "ui/common/CompletionView.h"
#include "ui/common/WelcomeView.h"
#include "viewmodel/ScannerViewModel.h"

CachesFlowView::CachesFlowView(ScannerViewModel *viewModel, QWidget *parent)
    : CachesFlowView(viewModel, PathConstants::homeDirectory(), parent)
{
}

CachesFlowView::CachesFlowView(
    ScannerViewModel *viewModel, std::string homeDirectory, QWidget *parent)
    : QWidget(parent)
    , m_viewModel(viewModel)
    , m_home(std::move(homeDirectory))
    , m_screens(this, { viewModel })
{
    setObjectName(QStringLiteral("cachesFlowView"));
    connect(m_viewModel, &ScannerViewModelState::cacheStateChanged, this,
        &CachesFlowView::onStateChanged);
    m_shown = m_viewModel->cacheState();
    m_screens.replace(buildScreen(m_shown));
}

void CachesFlowView::onStateChanged()
{
    const ScanFlowState state = m_viewModel->cacheState();
    if (state == m_shown && m_screens.current())
        return;
    m_shown = state;
    m_screens.replace(buildScreen(state));
}

QWidget *CachesFlowView::buildScreen(const ScanFlowState &state)
{
    ScannerViewModel *vm = m_viewModel;
    switch (state.kind()) {
    case ScanFlowState::Case::Idle:
        return new WelcomeView(
            tr("Dev Caches"),
            tr("Scan for Xcode, Node.js, Docker, Homebrew, and other developer caches."),
            tr("Scan Caches"), CachesPresentation::sectionSymbol(),
            CachesPresentation::sectionColors(), [vm] { vm->startCacheScan(); }, this);
    case ScanFlowState::Case::Scanning: {
        auto *screen = new ScanningView(
            vm->categoryNames(), vm->scannedSizeSoFar(), vm->pendingScanCategoryNames(),
            [vm] { vm->stopCacheScan(); }, CachesPresentation::sectionColors(), this);
        // Each progress event changes some of the three values; the screen animates the change.
        auto refresh = [vm, screen] {
            screen->setCompletedCategories(vm->categoryNames());
            screen->setScannedSize(vm->scannedSizeSoFar());
            screen->setCurrentTarget(vm->pendingScanCategoryNames());
        };
        connect(vm, &ScannerViewModelState::categoriesChanged, screen, refresh);
        connect(vm, &ScannerViewModelState::scannedSizeSoFarChanged, screen, refresh);
        connect(vm, &ScannerViewModelState::allScanCategoryNamesChanged, screen, refresh);
        connect(vm, &ScannerViewModelState::doneScanCategoryNamesChanged, screen, refresh);
        return screen;
    }
    case ScanFlowState::Case::Results:
        return new ResultsView(vm, m_home, this);
    case ScanFlowState::Case::Cleaning: {
        auto *screen = new CleaningView(vm->cleaningItemName(), vm->cleaningProgress(), this);
        connect(vm, &ScannerViewModelState::cleaningItemNameChanged, screen,
            [vm, screen] { screen->setItemName(vm->cleaningItemName()); });
        connect(vm, &ScannerViewModelState::cleaningProgressChanged, screen,
            [vm, screen] { screen->setProgress(vm->cleaningProgress()); });
        return screen;
    }
    case ScanFlowState::Case::Complete:
        return new CompletionView(
            state.freed(), [vm] { vm->startCacheScan(); }, [vm] { vm->dismissCacheCompletion(); },
            this);
    }
    return new QWidget(this);
}
