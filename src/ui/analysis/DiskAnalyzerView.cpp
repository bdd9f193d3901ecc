#include "ui/analysis/DiskAnalyzerView.h"

#include "model/PathConstants.h"
#include "ui/analysis/CategoryHighlight.h"
#include "ui/analysis/DiskCategoryColors.h"
#include "ui/analysis/DiskDashboardView.h"
#include "ui/analysis/DiskScanningView.h"
#include "ui/common/ScanStoppedEmptyLayout.h"
#include "ui/common/WelcomeView.h"

DiskAnalyzerView::DiskAnalyzerView(
    ScannerViewModel *viewModel, FileManagerReveal *reveal, QWidget *parent)
    : DiskAnalyzerView(std::make_unique<ViewModelDiskSource>(viewModel), reveal, parent)
{
}

DiskAnalyzerView::DiskAnalyzerView(
    std::unique_ptr<DiskSource> &&owned, FileManagerReveal *reveal, QWidget *parent)
    : SectionRouter(std::move(owned), { owned->highlight() }, parent)
    , m_reveal(reveal)
    , m_home(PathConstants::homeDirectory())
{
    setUp();
}

DiskAnalyzerView::DiskAnalyzerView(
    DiskSource *source, FileManagerReveal *reveal, std::string home, QWidget *parent)
    : SectionRouter(source, { source->highlight() }, parent)
    , m_reveal(reveal)
    , m_home(std::move(home))
{
    setUp();
}

void DiskAnalyzerView::setUp()
{
    setObjectName(QStringLiteral("diskAnalyzerView"));
    connect(source(), &DiskSource::resultChanged, this, &DiskAnalyzerView::onResultChanged);
    showCurrentState();
}

DiskAnalyzerView::~DiskAnalyzerView()
{
    // The screens hold the source: they go first.
    deleteScreens();
}

void DiskAnalyzerView::onResultChanged()
{
    const Screen shown = screen();
    if (shown == Screen::Dashboard || (shown == Screen::Stopped && source()->result()))
        showResultsAnew();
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

QWidget *DiskAnalyzerView::welcomeScreen()
{
    return new WelcomeView(QStringLiteral("Disk Space Analyzer"),
        QStringLiteral("Visualize how your disk space is being used across applications, "
                       "caches, and developer tools."),
        QStringLiteral("Analyze Disk"), QStringLiteral("chart.pie.fill"), analyzerGradient(),
        startAction());
}

DiskScanningView *DiskAnalyzerView::newScanningScreen(std::function<void()> stop)
{
    return new DiskScanningView(m_home, std::move(stop));
}

void DiskAnalyzerView::showScanValues(DiskScanningView &screen)
{
    screen.setProgress(source()->scanProgress());
    screen.setLastCategory(source()->scanLastCategory());
    screen.setCurrentPath(source()->scanCurrentPath());
}

QWidget *DiskAnalyzerView::resultsScreen()
{
    const OptionalDiskSpaceInfo result = source()->result();
    // Results without one: the analysis was stopped.
    if (!result) {
        return new ScanStoppedEmptyLayout(QStringLiteral("chart.pie.fill"), analyzerGradient(),
            QStringLiteral("Run a full analysis to see your disk breakdown"),
            QStringLiteral("Analyze Disk"), QStringLiteral("chart.pie.fill"), startAction());
    }
    return new DiskDashboardView(*result, highlight(), m_reveal, m_home, startAction());
}
