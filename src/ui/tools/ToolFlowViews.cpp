#include "ui/tools/ToolFlowViews.h"

#include "model/PathConstants.h"
#include "ui/common/CleaningView.h"
#include "ui/common/CompletionView.h"
#include "ui/common/WelcomeView.h"
#include "ui/tools/LargeFilesView.h"
#include "ui/tools/NodeModulesView.h"
#include "ui/tools/ProjectScannerView.h"
#include "ui/tools/ToolScanningView.h"
#include "ui/tools/ToolSources.h"
#include "ui/tools/ToolTexts.h"
#include "ui/tools/ViewModelSources.h"

#include <QVBoxLayout>

ToolFlowRouter::ToolFlowRouter(
    ToolSection section, ToolFlowSource *source, ResultsFactory results, QWidget *parent)
    : QWidget(parent)
    , m_section(section)
    , m_source(source)
    , m_results(std::move(results))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    connect(source, &ToolFlowSource::stateChanged, this, &ToolFlowRouter::onStateChanged);
    connect(source, &ToolFlowSource::scanProgressChanged, this, &ToolFlowRouter::onScanProgress);
    connect(source, &ToolFlowSource::cleaningChanged, this, &ToolFlowRouter::onCleaningChanged);
}

QString ToolFlowRouter::welcomeSubtitle() const
{
    return toolSectionLook(m_section).welcomeSubtitle;
}

void ToolFlowRouter::showCurrentState()
{
    onStateChanged();
}

void ToolFlowRouter::onStateChanged()
{
    const ScanFlowState state = m_source->state();
    const int kind = static_cast<int>(state.kind());
    if (m_hasState && kind == m_stateKind && state.freed() == m_freed)
        return;
    m_hasState = true;
    m_stateKind = kind;
    m_freed = state.freed();

    retireScreen(m_screen);
    const ToolSectionLook &look = toolSectionLook(m_section);
    ToolFlowSource *source = m_source;
    const auto start = [source] { source->start(); };
    switch (state.kind()) {
    case ScanFlowState::Case::Idle:
        m_screen = new WelcomeView(look.welcomeTitle, welcomeSubtitle(), look.welcomeButton,
            look.welcomeSymbol, look.colors, start, this);
        break;
    case ScanFlowState::Case::Scanning: {
        auto *scanning = new ToolScanningView(
            m_section, [source] { source->stop(); }, this);
        m_screen = scanning;
        onScanProgress();
        break;
    }
    case ScanFlowState::Case::Results:
        m_screen = m_results(this);
        break;
    case ScanFlowState::Case::Cleaning:
        m_screen = new CleaningView(source->cleaningItemName(), source->cleaningProgress(), this);
        break;
    case ScanFlowState::Case::Complete:
        m_screen = new CompletionView(
            state.freed(), start, [source] { source->dismissCompletion(); }, this);
        break;
    }
    layout()->addWidget(m_screen);
    m_screen->show();
}

void ToolFlowRouter::deleteScreens()
{
    // Retired screens waiting for the event loop go too.
    qDeleteAll(findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly));
    m_screen = nullptr;
}

void ToolFlowRouter::onScanProgress()
{
    if (auto *scanning = qobject_cast<ToolScanningView *>(m_screen)) {
        scanning->setFoundCount(m_source->foundCount());
        scanning->setProgress(m_source->scanProgress());
    }
}

void ToolFlowRouter::onCleaningChanged()
{
    if (auto *cleaning = qobject_cast<CleaningView *>(m_screen)) {
        cleaning->setItemName(m_source->cleaningItemName());
        cleaning->setProgress(m_source->cleaningProgress());
    }
}

namespace {

// The results screen a router builds, with what it needs.
template <typename View, typename Source>
std::function<QWidget *(QWidget *)> resultsScreen(
    Source *source, FileManagerReveal *reveal, const std::string &home)
{
    return [source, reveal, home](
               QWidget *parent) -> QWidget * { return new View(source, reveal, home, parent); };
}

} // namespace

// ---- node_modules ----

NodeModulesFlowView::NodeModulesFlowView(
    ScannerViewModel *viewModel, FileManagerReveal *reveal, QWidget *parent)
    : NodeModulesFlowView(std::make_unique<ViewModelNodeModulesSource>(viewModel), nullptr, reveal,
        PathConstants::homeDirectory(), parent)
{
}

NodeModulesFlowView::NodeModulesFlowView(
    NodeModulesSource *source, FileManagerReveal *reveal, std::string home, QWidget *parent)
    : NodeModulesFlowView(nullptr, source, reveal, std::move(home), parent)
{
}

NodeModulesFlowView::NodeModulesFlowView(std::unique_ptr<NodeModulesSource> owned,
    NodeModulesSource *source, FileManagerReveal *reveal, std::string home, QWidget *parent)
    : ToolFlowRouter(ToolSection::NodeModules, owned ? owned.get() : source,
        resultsScreen<NodeModulesView>(owned ? owned.get() : source, reveal, home), parent)
    , m_owned(std::move(owned))
{
    showCurrentState();
}

NodeModulesFlowView::~NodeModulesFlowView()
{
    // The screens hold the source: they go first.
    deleteScreens();
}

// ---- project folders ----

ProjectScannerFlowView::ProjectScannerFlowView(
    ScannerViewModel *viewModel, FileManagerReveal *reveal, QWidget *parent)
    : ProjectScannerFlowView(std::make_unique<ViewModelProjectSource>(viewModel), nullptr, reveal,
        PathConstants::homeDirectory(), parent)
{
}

ProjectScannerFlowView::ProjectScannerFlowView(
    ProjectSource *source, FileManagerReveal *reveal, std::string home, QWidget *parent)
    : ProjectScannerFlowView(nullptr, source, reveal, std::move(home), parent)
{
}

ProjectScannerFlowView::ProjectScannerFlowView(std::unique_ptr<ProjectSource> owned,
    ProjectSource *source, FileManagerReveal *reveal, std::string home, QWidget *parent)
    : ToolFlowRouter(ToolSection::ProjectScanner, owned ? owned.get() : source,
        resultsScreen<ProjectScannerView>(owned ? owned.get() : source, reveal, home), parent)
    , m_owned(std::move(owned))
{
    showCurrentState();
}

ProjectScannerFlowView::~ProjectScannerFlowView()
{
    deleteScreens();
}

// ---- large files ----

LargeFilesFlowView::LargeFilesFlowView(
    ScannerViewModel *viewModel, FileManagerReveal *reveal, QWidget *parent)
    : LargeFilesFlowView(std::make_unique<ViewModelLargeFilesSource>(viewModel), nullptr, reveal,
        PathConstants::homeDirectory(), parent)
{
}

LargeFilesFlowView::LargeFilesFlowView(
    LargeFilesSource *source, FileManagerReveal *reveal, std::string home, QWidget *parent)
    : LargeFilesFlowView(nullptr, source, reveal, std::move(home), parent)
{
}

LargeFilesFlowView::LargeFilesFlowView(std::unique_ptr<LargeFilesSource> owned,
    LargeFilesSource *source, FileManagerReveal *reveal, std::string home, QWidget *parent)
    : ToolFlowRouter(ToolSection::LargeFiles, owned ? owned.get() : source,
        resultsScreen<LargeFilesView>(owned ? owned.get() : source, reveal, home), parent)
    , m_owned(std::move(owned))
    , m_source(m_owned ? m_owned.get() : source)
{
    showCurrentState();
}

LargeFilesFlowView::~LargeFilesFlowView()
{
    deleteScreens();
}

QString LargeFilesFlowView::welcomeSubtitle() const
{
    return largeFilesWelcomeSubtitle(m_source->currentMinSizeMB());
}
