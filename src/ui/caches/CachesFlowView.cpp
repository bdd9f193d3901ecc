#include "ui/caches/CachesFlowView.h"

#include "model/PathConstants.h"
#include "ui/caches/CachesPresentation.h"
#include "ui/caches/ResultsView.h"
#include "ui/caches/ScanningView.h"
#include "ui/common/WelcomeView.h"

CachesFlowView::CachesFlowView(ScannerViewModel *viewModel, QWidget *parent)
    : CachesFlowView(viewModel, PathConstants::homeDirectory(), parent)
{
}

CachesFlowView::CachesFlowView(
    ScannerViewModel *viewModel, std::string homeDirectory, QWidget *parent)
    : SectionRouter(std::make_unique<ViewModelCachesSource>(viewModel), {}, parent)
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
    return new WelcomeView(tr("Dev Caches"),
        tr("Scan for Android, Node.js, Docker, Homebrew, and other developer caches."),
        tr("Scan Caches"), CachesPresentation::sectionSymbol(), CachesPresentation::sectionColors(),
        startAction(), this);
}

ScanningView *CachesFlowView::newScanningScreen(std::function<void()> stop)
{
    return new ScanningView(source()->categoryNames(), source()->scannedSizeSoFar(),
        source()->pendingScanCategoryNames(), std::move(stop), CachesPresentation::sectionColors(),
        this);
}

void CachesFlowView::showScanValues(ScanningView &screen)
{
    // Each progress event changes some of the three values; the screen animates the change.
    screen.setCompletedCategories(source()->categoryNames());
    screen.setScannedSize(source()->scannedSizeSoFar());
    screen.setCurrentTarget(source()->pendingScanCategoryNames());
}

QWidget *CachesFlowView::resultsScreen()
{
    return new ResultsView(source(), m_home, this);
}
