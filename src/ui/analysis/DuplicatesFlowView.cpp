#include "ui/analysis/DuplicatesFlowView.h"

#include "ui/analysis/AnalysisSources.h"
#include "ui/analysis/DuplicatesScanningView.h"
#include "ui/analysis/DuplicatesView.h"
#include "ui/common/Palette.h"
#include "ui/common/WelcomeView.h"
#include "viewmodel/ScannerViewModelState.h"

DuplicatesFlowView::DuplicatesFlowView(ScannerViewModelState *state, AnalysisActions actions,
    FileManagerReveal *reveal, std::string home, std::function<QDateTime()> now, QWidget *parent)
    : DuplicatesFlowView(std::make_unique<DuplicatesFlowSource>(state, std::move(actions)), state,
        reveal, std::move(home), std::move(now), parent)
{
}

DuplicatesFlowView::DuplicatesFlowView(std::unique_ptr<DuplicatesFlowSource> source,
    ScannerViewModelState *state, FileManagerReveal *reveal, std::string home,
    std::function<QDateTime()> now, QWidget *parent)
    : FlowRouter(source.get(), { state }, parent)
    , m_source(std::move(source))
    , m_state(state)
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

std::function<void()> DuplicatesFlowView::startScan() const
{
    DuplicatesFlowSource *source = m_source.get();
    return [source] { source->start(); };
}

QWidget *DuplicatesFlowView::welcomeScreen()
{
    const QList<QColor> tealMint { systemColor(SystemColor::Teal), systemColor(SystemColor::Mint) };
    return new WelcomeView(QStringLiteral("Duplicates"),
        QStringLiteral("Find duplicate files wasting disk space by comparing file content hashes."),
        QStringLiteral("Find Duplicates"), QStringLiteral("doc.on.doc.fill"), tealMint,
        startScan());
}

QWidget *DuplicatesFlowView::scanningScreen()
{
    DuplicatesFlowSource *source = m_source.get();
    auto *view = new DuplicatesScanningView([source] { source->stop(); });
    showScanProgress(view);
    return view;
}

void DuplicatesFlowView::showScanProgress(QWidget *scanningScreen)
{
    if (auto *view = qobject_cast<DuplicatesScanningView *>(scanningScreen)) {
        view->setProgress(m_state->dupScanProgress());
        view->setPhase(m_state->dupScanPhase());
        view->setFilesScanned(m_state->dupFilesScanned());
    }
}

QWidget *DuplicatesFlowView::resultsScreen()
{
    ScannerViewModelState *model = m_state;
    auto *view
        = new DuplicatesView(DuplicatesView::Actions { startScan(),
                                 [model] { model->setShowDuplicatesCleanConfirmation(true); } },
            m_reveal, m_home, m_now);
    view->setStoppedEarly(m_state->dupScanStoppedEarly());
    view->setGroups(m_state->duplicateGroups());
    connect(m_state, &ScannerViewModelState::duplicateGroupsChanged, view,
        [this, view] { view->setGroups(m_state->duplicateGroups()); });
    connect(m_state, &ScannerViewModelState::dupScanStoppedEarlyChanged, view,
        [this, view] { view->setStoppedEarly(m_state->dupScanStoppedEarly()); });
    return view;
}
