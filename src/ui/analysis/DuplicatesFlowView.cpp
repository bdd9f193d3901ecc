#include "ui/analysis/DuplicatesFlowView.h"

#include "ui/analysis/DuplicatesScanningView.h"
#include "ui/analysis/DuplicatesView.h"
#include "ui/common/CleaningView.h"
#include "ui/common/CompletionView.h"
#include "ui/common/Palette.h"
#include "ui/common/WelcomeView.h"
#include "viewmodel/ScannerViewModelState.h"

#include <QTimer>

DuplicatesFlowView::DuplicatesFlowView(ScannerViewModelState *state, AnalysisActions actions,
    FileManagerReveal *reveal, std::string home, std::function<QDateTime()> now, QWidget *parent)
    : QWidget(parent)
    , m_state(state)
    , m_actions(std::move(actions))
    , m_reveal(reveal)
    , m_home(std::move(home))
    , m_now(std::move(now))
    , m_screens(this, { state })
{
    setObjectName(QStringLiteral("duplicatesFlowView"));
    connect(m_state, &ScannerViewModelState::dupStateChanged, this, &DuplicatesFlowView::showState);
    showState();
}

void DuplicatesFlowView::showState()
{
    const ScanFlowState state = m_state->dupState();
    if (m_screens.current() && state == m_shown)
        return;
    m_shown = state;
    m_screens.replace(buildScreen(state));
}

QWidget *DuplicatesFlowView::buildScreen(const ScanFlowState &state)
{
    const QList<QColor> tealMint { systemColor(SystemColor::Teal), systemColor(SystemColor::Mint) };
    const auto call = [](const std::function<void()> &action) {
        return [action] {
            if (action)
                action();
        };
    };
    switch (state.kind()) {
    case ScanFlowState::Case::Idle:
        return new WelcomeView(QStringLiteral("Duplicates"),
            QStringLiteral(
                "Find duplicate files wasting disk space by comparing file content hashes."),
            QStringLiteral("Find Duplicates"), QStringLiteral("doc.on.doc.fill"), tealMint,
            call(m_actions.startDuplicateScan));
    case ScanFlowState::Case::Scanning: {
        auto *view = new DuplicatesScanningView(call(m_actions.stopDuplicateScan));
        const auto feed = [this, view] {
            view->setProgress(m_state->dupScanProgress());
            view->setPhase(m_state->dupScanPhase());
            view->setFilesScanned(m_state->dupFilesScanned());
        };
        feed();
        // The walk reports every file it sees; a burst of reports lays the screen out once.
        auto *pending = new QTimer(view);
        pending->setSingleShot(true);
        pending->setInterval(0);
        connect(pending, &QTimer::timeout, view, feed);
        const auto schedule = [pending] {
            if (!pending->isActive())
                pending->start();
        };
        connect(m_state, &ScannerViewModelState::dupScanProgressChanged, view, schedule);
        connect(m_state, &ScannerViewModelState::dupScanPhaseChanged, view, schedule);
        connect(m_state, &ScannerViewModelState::dupFilesScannedChanged, view, schedule);
        return view;
    }
    case ScanFlowState::Case::Results: {
        ScannerViewModelState *model = m_state;
        auto *view
            = new DuplicatesView(DuplicatesView::Actions { call(m_actions.startDuplicateScan),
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
    case ScanFlowState::Case::Cleaning: {
        auto *view
            = new CleaningView(m_state->dupCleaningItemName(), m_state->dupCleaningProgress());
        connect(m_state, &ScannerViewModelState::dupCleaningItemNameChanged, view,
            [this, view] { view->setItemName(m_state->dupCleaningItemName()); });
        connect(m_state, &ScannerViewModelState::dupCleaningProgressChanged, view,
            [this, view] { view->setProgress(m_state->dupCleaningProgress()); });
        return view;
    }
    case ScanFlowState::Case::Complete:
        return new CompletionView(state.freed(), call(m_actions.startDuplicateScan),
            call(m_actions.dismissDuplicatesCompletion));
    }
    return new QWidget;
}
