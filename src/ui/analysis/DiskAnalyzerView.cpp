#include "ui/analysis/DiskAnalyzerView.h"

#include "ui/analysis/DiskCategoryColors.h"
#include "ui/analysis/DiskDashboardView.h"
#include "ui/analysis/DiskScanningView.h"
#include "ui/analysis/ViewModelCategoryHighlight.h"
#include "ui/common/ScanStoppedEmptyLayout.h"
#include "ui/common/WelcomeView.h"
#include "viewmodel/ScannerViewModelState.h"

DiskAnalyzerView::DiskAnalyzerView(ScannerViewModelState *state, AnalysisActions actions,
    FileManagerReveal *reveal, std::string home, QWidget *parent)
    : QWidget(parent)
    , m_state(state)
    , m_actions(std::move(actions))
    , m_reveal(reveal)
    , m_home(std::move(home))
    , m_highlight(new ViewModelCategoryHighlight(state, this))
    , m_screens(this, { state, m_highlight })
{
    setObjectName(QStringLiteral("diskAnalyzerView"));
    connect(m_state, &ScannerViewModelState::diskStateChanged, this, &DiskAnalyzerView::showState);
    // Every result is a new one (the value always notifies): the dashboard is built anew.
    connect(m_state, &ScannerViewModelState::diskSpaceInfoChanged, this, [this] {
        if (m_screen == Screen::Dashboard)
            m_screen = Screen::Nothing;
        showState();
    });
    showState();
}

void DiskAnalyzerView::showState()
{
    const ScanFlowState state = m_state->diskState();
    Screen screen = Screen::Nothing;
    if (state.isIdle())
        screen = Screen::Welcome;
    else if (state.isScanning())
        screen = Screen::Scanning;
    else if (state.isResults())
        screen = m_state->diskSpaceInfo() ? Screen::Dashboard : Screen::Stopped;
    if (m_screens.current() && screen == m_screen)
        return;
    m_screen = screen;
    m_screens.replace(buildScreen(screen));
}

QWidget *DiskAnalyzerView::buildScreen(Screen screen)
{
    const auto call = [](const std::function<void()> &action) {
        return [action] {
            if (action)
                action();
        };
    };
    switch (screen) {
    case Screen::Welcome:
        return new WelcomeView(QStringLiteral("Disk Space Analyzer"),
            QStringLiteral("Visualize how your disk space is being used across applications, "
                           "caches, and developer tools."),
            QStringLiteral("Analyze Disk"), QStringLiteral("chart.pie.fill"), analyzerGradient(),
            call(m_actions.startDiskAnalysis));
    case Screen::Scanning: {
        auto *view = new DiskScanningView(m_home, call(m_actions.stopDiskAnalysis));
        const auto feed = [this, view] {
            view->setProgress(m_state->diskScanProgress());
            view->setLastCategory(m_state->diskScanLastCategory());
            view->setCurrentPath(m_state->diskScanCurrentPath());
        };
        feed();
        connect(m_state, &ScannerViewModelState::diskScanProgressChanged, view, feed);
        connect(m_state, &ScannerViewModelState::diskScanLastCategoryChanged, view, feed);
        connect(m_state, &ScannerViewModelState::diskScanCurrentPathChanged, view, feed);
        return view;
    }
    case Screen::Dashboard:
        return new DiskDashboardView(*m_state->diskSpaceInfo(), m_highlight, m_reveal, m_home,
            call(m_actions.startDiskAnalysis));
    case Screen::Stopped:
        return new ScanStoppedEmptyLayout(QStringLiteral("chart.pie.fill"), analyzerGradient(),
            QStringLiteral("Run a full analysis to see your disk breakdown"),
            QStringLiteral("Analyze Disk"), QStringLiteral("chart.pie.fill"),
            call(m_actions.startDiskAnalysis));
    case Screen::Nothing:
        break;
    }
    return new QWidget;
}
