/*
 * Runs the Duplicates section through SectionRouter: the router picks the screen for the source's
 * state and calls back here to build the welcome, scanning and results screens and to feed the
 * scanning screen. The program's constructor wraps the view model in a ViewModelDuplicatesSource
 * handed to the router as a unique_ptr, and uses the real home directory and clock. The second
 * takes any source plus a home path and clock, which reach every results screen built later.
 */
#include "ui/analysis/DuplicatesFlowView.h"

#include "model/PathConstants.h"
#include "ui/analysis/DuplicatesScanningView.h"
#include "ui/analysis/DuplicatesView.h"
#include "ui/common/Palette.h"
#include "ui/common/WelcomeView.h"

DuplicatesFlowView::DuplicatesFlowView(
    ScannerViewModel *viewModel, FileManagerReveal *reveal, QWidget *parent)
    : SectionRouter(std::make_unique<ViewModelDuplicatesSource>(viewModel), {}, parent)
    , m_reveal(reveal)
    , m_home(PathConstants::homeDirectory())
    , m_now(&QDateTime::currentDateTime)
{
    setObjectName(QStringLiteral("duplicatesFlowView"));
    // Called last, once m_reveal, m_home and m_now are set, since the screen builders read them.
    showCurrentState();
}

DuplicatesFlowView::DuplicatesFlowView(DuplicatesSource *source, FileManagerReveal *reveal,
    std::string home, std::function<QDateTime()> now, QWidget *parent)
    : SectionRouter(source, {}, parent)
    , m_reveal(reveal)
    , m_home(std::move(home))
    , m_now(std::move(now))
{
    setObjectName(QStringLiteral("duplicatesFlowView"));
    showCurrentState();
}

DuplicatesFlowView::~DuplicatesFlowView()
{
    // The screens hold the source: they go first.
    deleteScreens();
}

QWidget *DuplicatesFlowView::welcomeScreen()
{
    const QList<QColor> tealMint { systemColor(SystemColor::Teal), systemColor(SystemColor::Mint) };
    return new WelcomeView(QStringLiteral("Duplicates"),
        QStringLiteral("Find duplicate files wasting disk space by comparing file content hashes."),
        QStringLiteral("Find Duplicates"), QStringLiteral("doc.on.doc.fill"), tealMint,
        startAction());
}

DuplicatesScanningView *DuplicatesFlowView::newScanningScreen(std::function<void()> stop)
{
    return new DuplicatesScanningView(std::move(stop));
}

void DuplicatesFlowView::showScanValues(DuplicatesScanningView &screen)
{
    // A negative progress leaves the ring spinning without a percentage, and an empty phase hides
    // the phase line.
    screen.setProgress(source()->scanProgress());
    screen.setPhase(source()->scanPhase());
    screen.setFilesScanned(source()->filesScanned());
}

QWidget *DuplicatesFlowView::resultsScreen()
{
    DuplicatesSource *source = this->source();
    auto *view = new DuplicatesView(
        DuplicatesView::Actions { startAction(), requestCleanAction() }, m_reveal, m_home, m_now);
    view->setStoppedEarly(source->isStoppedEarly());
    // Later group and stopped-early changes go to this view; with the view as connection context,
    // the connections end when the view is deleted.
    view->setGroups(source->groups());
    connect(source, &DuplicatesSource::groupsChanged, view,
        [source, view] { view->setGroups(source->groups()); });
    connect(source, &DuplicatesSource::stoppedEarlyChanged, view,
        [source, view] { view->setStoppedEarly(source->isStoppedEarly()); });
    return view;
}
