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

ToolFlowRouter::ToolFlowRouter(
    ToolSection section, ToolFlowSource *source, ResultsFactory results, QWidget *parent)
    : QWidget(parent)
    , m_section(section)
    , m_source(source)
    , m_results(std::move(results))
    , m_screens(this, { source })
{
    connect(source, &ToolFlowSource::stateChanged, this, &ToolFlowRouter::onStateChanged);
    connect(source, &ToolFlowSource::scanProgressChanged, this, &ToolFlowRouter::onScanProgress);
    connect(source, &ToolFlowSource::cleaningChanged, this, &ToolFlowRouter::onCleaningChanged);
}

QString ToolFlowRouter::welcomeSubtitle() const
{
    if (const auto *files = qobject_cast<const LargeFilesSource *>(m_source))
        return largeFilesWelcomeSubtitle(files->currentMinSizeMB());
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

    const ToolSectionLook &look = toolSectionLook(m_section);
    ToolFlowSource *source = m_source;
    const auto start = [source] { source->start(); };
    switch (state.kind()) {
    case ScanFlowState::Case::Idle:
        m_screens.replace(new WelcomeView(look.welcomeTitle, welcomeSubtitle(), look.welcomeButton,
            look.welcomeSymbol, look.colors, start, this));
        break;
    case ScanFlowState::Case::Scanning: {
        auto *scanning = new ToolScanningView(
            m_section, [source] { source->stop(); }, this);
        showScanProgress(scanning);
        m_screens.replace(scanning);
        break;
    }
    case ScanFlowState::Case::Results:
        m_screens.replace(m_results(this));
        break;
    case ScanFlowState::Case::Cleaning:
        m_screens.replace(
            new CleaningView(source->cleaningItemName(), source->cleaningProgress(), this));
        break;
    case ScanFlowState::Case::Complete:
        m_screens.replace(new CompletionView(
            state.freed(), start, [source] { source->dismissCompletion(); }, this));
        break;
    }
}

void ToolFlowRouter::deleteScreens()
{
    m_screens.deleteAll();
}

void ToolFlowRouter::onScanProgress()
{
    if (auto *scanning = qobject_cast<ToolScanningView *>(m_screens.current()))
        showScanProgress(scanning);
}

void ToolFlowRouter::showScanProgress(ToolScanningView *screen)
{
    screen->setFoundCount(m_source->foundCount());
    screen->setProgress(m_source->scanProgress());
}

void ToolFlowRouter::onCleaningChanged()
{
    if (auto *cleaning = qobject_cast<CleaningView *>(m_screens.current())) {
        cleaning->setItemName(m_source->cleaningItemName());
        cleaning->setProgress(m_source->cleaningProgress());
    }
}

template <typename Source, typename ViewModelSource, typename ResultsView, ToolSection Section>
SectionFlowView<Source, ViewModelSource, ResultsView, Section>::SectionFlowView(
    ScannerViewModel *viewModel, FileManagerReveal *reveal, QWidget *parent)
    : SectionFlowView(std::make_unique<ViewModelSource>(viewModel), nullptr, reveal,
        PathConstants::homeDirectory(), parent)
{
}

template <typename Source, typename ViewModelSource, typename ResultsView, ToolSection Section>
SectionFlowView<Source, ViewModelSource, ResultsView, Section>::SectionFlowView(
    Source *source, FileManagerReveal *reveal, std::string home, QWidget *parent)
    : SectionFlowView(nullptr, source, reveal, std::move(home), parent)
{
}

template <typename Source, typename ViewModelSource, typename ResultsView, ToolSection Section>
SectionFlowView<Source, ViewModelSource, ResultsView, Section>::SectionFlowView(
    std::unique_ptr<Source> owned, Source *source, FileManagerReveal *reveal, std::string home,
    QWidget *parent)
    : ToolFlowRouter(
        Section, owned ? owned.get() : source,
        [results = owned ? owned.get() : source, reveal, home](QWidget *screenParent) -> QWidget * {
            return new ResultsView(results, reveal, home, screenParent);
        },
        parent)
    , m_owned(std::move(owned))
{
    showCurrentState();
}

template <typename Source, typename ViewModelSource, typename ResultsView, ToolSection Section>
SectionFlowView<Source, ViewModelSource, ResultsView, Section>::~SectionFlowView()
{
    // The screens hold the source: they go first.
    deleteScreens();
}

template class SectionFlowView<NodeModulesSource, ViewModelNodeModulesSource, NodeModulesView,
    ToolSection::NodeModules>;
template class SectionFlowView<ProjectSource, ViewModelProjectSource, ProjectScannerView,
    ToolSection::ProjectScanner>;
template class SectionFlowView<LargeFilesSource, ViewModelLargeFilesSource, LargeFilesView,
    ToolSection::LargeFiles>;
