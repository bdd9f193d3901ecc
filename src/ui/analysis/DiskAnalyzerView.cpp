#include "ui/analysis/DiskAnalyzerView.h"

#include "ui/analysis/AnalysisSources.h"
#include "ui/analysis/DiskCategoryColors.h"
#include "ui/analysis/DiskDashboardView.h"
#include "ui/analysis/DiskScanningView.h"
#include "ui/analysis/ViewModelCategoryHighlight.h"
#include "ui/common/ScanStoppedEmptyLayout.h"
#include "ui/common/WelcomeView.h"
#include "viewmodel/ScannerViewModelState.h"

DiskAnalyzerView::DiskAnalyzerView(ScannerViewModelState *state, AnalysisActions actions,
    FileManagerReveal *reveal, std::string home, QWidget *parent)
    : DiskAnalyzerView(std::make_unique<DiskFlowSource>(state, std::move(actions)),
        new ViewModelCategoryHighlight(state), state, reveal, std::move(home), parent)
{
}

DiskAnalyzerView::DiskAnalyzerView(std::unique_ptr<DiskFlowSource> source,
    CategoryHighlight *highlight, ScannerViewModelState *state, FileManagerReveal *reveal,
    std::string home, QWidget *parent)
    : FlowRouter(source.get(), { state, highlight }, parent)
    , m_source(std::move(source))
    , m_state(state)
    , m_reveal(reveal)
    , m_home(std::move(home))
    , m_highlight(highlight)
{
    m_highlight->setParent(this);
    setObjectName(QStringLiteral("diskAnalyzerView"));
    // Every result is a new one (the value always notifies): the dashboard is built anew, and a
    // result arriving after a stop replaces the stopped layout.
    connect(m_state, &ScannerViewModelState::diskSpaceInfoChanged, this, [this] {
        const Screen shown = screen();
        if (shown == Screen::Dashboard || (shown == Screen::Stopped && m_state->diskSpaceInfo()))
            showResultsAnew();
    });
    showCurrentState();
}

DiskAnalyzerView::~DiskAnalyzerView()
{
    // The screens hold the source: they go first.
    deleteScreens();
}

DiskAnalyzerView::Screen DiskAnalyzerView::screen() const
{
    QWidget *current = currentScreen();
    if (qobject_cast<WelcomeView *>(current))
        return Screen::Welcome;
    if (qobject_cast<DiskScanningView *>(current))
        return Screen::Scanning;
    if (qobject_cast<DiskDashboardView *>(current))
        return Screen::Dashboard;
    if (qobject_cast<ScanStoppedEmptyLayout *>(current))
        return Screen::Stopped;
    return Screen::Nothing;
}

std::function<void()> DiskAnalyzerView::startAnalysis() const
{
    DiskFlowSource *source = m_source.get();
    return [source] { source->start(); };
}

QWidget *DiskAnalyzerView::welcomeScreen()
{
    return new WelcomeView(QStringLiteral("Disk Space Analyzer"),
        QStringLiteral("Visualize how your disk space is being used across applications, "
                       "caches, and developer tools."),
        QStringLiteral("Analyze Disk"), QStringLiteral("chart.pie.fill"), analyzerGradient(),
        startAnalysis());
}

QWidget *DiskAnalyzerView::scanningScreen()
{
    DiskFlowSource *source = m_source.get();
    auto *view = new DiskScanningView(m_home, [source] { source->stop(); });
    showScanProgress(view);
    return view;
}

void DiskAnalyzerView::showScanProgress(QWidget *scanningScreen)
{
    if (auto *view = qobject_cast<DiskScanningView *>(scanningScreen)) {
        view->setProgress(m_state->diskScanProgress());
        view->setLastCategory(m_state->diskScanLastCategory());
        view->setCurrentPath(m_state->diskScanCurrentPath());
    }
}

QWidget *DiskAnalyzerView::resultsScreen()
{
    // Results without one: the analysis was stopped.
    if (!m_state->diskSpaceInfo()) {
        return new ScanStoppedEmptyLayout(QStringLiteral("chart.pie.fill"), analyzerGradient(),
            QStringLiteral("Run a full analysis to see your disk breakdown"),
            QStringLiteral("Analyze Disk"), QStringLiteral("chart.pie.fill"), startAnalysis());
    }
    return new DiskDashboardView(
        *m_state->diskSpaceInfo(), m_highlight, m_reveal, m_home, startAnalysis());
}
