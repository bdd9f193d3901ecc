#include "ui/tools/ToolFlowViews.h"

#include "model/PathConstants.h"
#include "ui/common/WelcomeView.h"
#include "ui/tools/LargeFilesView.h"
#include "ui/tools/NodeModulesView.h"
#include "ui/tools/ProjectScannerView.h"
#include "ui/tools/ToolScanningView.h"
#include "ui/tools/ToolSources.h"
#include "ui/tools/ToolTexts.h"
#include "ui/tools/ViewModelSources.h"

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
    : FlowRouter(owned ? owned.get() : source, {}, parent)
    , m_owned(std::move(owned))
    , m_source(m_owned ? m_owned.get() : source)
    , m_reveal(reveal)
    , m_home(std::move(home))
{
    showCurrentState();
}

template <typename Source, typename ViewModelSource, typename ResultsView, ToolSection Section>
SectionFlowView<Source, ViewModelSource, ResultsView, Section>::~SectionFlowView()
{
    // The screens hold the source: they go first.
    deleteScreens();
}

template <typename Source, typename ViewModelSource, typename ResultsView, ToolSection Section>
QString SectionFlowView<Source, ViewModelSource, ResultsView, Section>::welcomeSubtitle() const
{
    if constexpr (Section == ToolSection::LargeFiles)
        return largeFilesWelcomeSubtitle(m_source->currentMinSizeMB());
    else
        return toolSectionLook(Section).welcomeSubtitle;
}

template <typename Source, typename ViewModelSource, typename ResultsView, ToolSection Section>
QWidget *SectionFlowView<Source, ViewModelSource, ResultsView, Section>::welcomeScreen()
{
    const ToolSectionLook &look = toolSectionLook(Section);
    Source *source = m_source;
    return new WelcomeView(
        look.welcomeTitle, welcomeSubtitle(), look.welcomeButton, look.welcomeSymbol, look.colors,
        [source] { source->start(); }, this);
}

template <typename Source, typename ViewModelSource, typename ResultsView, ToolSection Section>
QWidget *SectionFlowView<Source, ViewModelSource, ResultsView, Section>::scanningScreen()
{
    Source *source = m_source;
    auto *scanning = new ToolScanningView(
        Section, [source] { source->stop(); }, this);
    showScanProgress(scanning);
    return scanning;
}

template <typename Source, typename ViewModelSource, typename ResultsView, ToolSection Section>
void SectionFlowView<Source, ViewModelSource, ResultsView, Section>::showScanProgress(
    QWidget *scanningScreen)
{
    if (auto *scanning = qobject_cast<ToolScanningView *>(scanningScreen)) {
        scanning->setFoundCount(m_source->foundCount());
        scanning->setProgress(m_source->scanProgress());
    }
}

template <typename Source, typename ViewModelSource, typename ResultsView, ToolSection Section>
QWidget *SectionFlowView<Source, ViewModelSource, ResultsView, Section>::resultsScreen()
{
    return new ResultsView(m_source, m_reveal, m_home, this);
}

template class SectionFlowView<NodeModulesSource, ViewModelNodeModulesSource, NodeModulesView,
    ToolSection::NodeModules>;
template class SectionFlowView<ProjectSource, ViewModelProjectSource, ProjectScannerView,
    ToolSection::ProjectScanner>;
template class SectionFlowView<LargeFilesSource, ViewModelLargeFilesSource, LargeFilesView,
    ToolSection::LargeFiles>;
