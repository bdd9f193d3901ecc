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
    : SectionRouter<Source, ToolScanningView>(
        std::make_unique<ViewModelSource>(viewModel), {}, parent)
    , m_reveal(reveal)
    , m_home(PathConstants::homeDirectory())
{
    this->showCurrentState();
}

template <typename Source, typename ViewModelSource, typename ResultsView, ToolSection Section>
SectionFlowView<Source, ViewModelSource, ResultsView, Section>::SectionFlowView(
    Source *source, FileManagerReveal *reveal, std::string home, QWidget *parent)
    : SectionRouter<Source, ToolScanningView>(source, {}, parent)
    , m_reveal(reveal)
    , m_home(std::move(home))
{
    this->showCurrentState();
}

template <typename Source, typename ViewModelSource, typename ResultsView, ToolSection Section>
SectionFlowView<Source, ViewModelSource, ResultsView, Section>::~SectionFlowView()
{
    // The screens hold the source: they go first.
    this->deleteScreens();
}

template <typename Source, typename ViewModelSource, typename ResultsView, ToolSection Section>
QString SectionFlowView<Source, ViewModelSource, ResultsView, Section>::welcomeSubtitle() const
{
    if constexpr (Section == ToolSection::LargeFiles)
        return largeFilesWelcomeSubtitle(this->source()->currentMinSizeMB());
    else
        return toolSectionLook(Section).welcomeSubtitle;
}

template <typename Source, typename ViewModelSource, typename ResultsView, ToolSection Section>
QWidget *SectionFlowView<Source, ViewModelSource, ResultsView, Section>::welcomeScreen()
{
    const ToolSectionLook &look = toolSectionLook(Section);
    return new WelcomeView(look.welcomeTitle, welcomeSubtitle(), look.welcomeButton,
        look.welcomeSymbol, look.colors, this->startAction(), this);
}

template <typename Source, typename ViewModelSource, typename ResultsView, ToolSection Section>
ToolScanningView *SectionFlowView<Source, ViewModelSource, ResultsView, Section>::newScanningScreen(
    std::function<void()> stop)
{
    return new ToolScanningView(Section, std::move(stop), this);
}

template <typename Source, typename ViewModelSource, typename ResultsView, ToolSection Section>
void SectionFlowView<Source, ViewModelSource, ResultsView, Section>::showScanValues(
    ToolScanningView &screen)
{
    screen.setFoundCount(this->source()->foundCount());
    screen.setProgress(this->source()->scanProgress());
}

template <typename Source, typename ViewModelSource, typename ResultsView, ToolSection Section>
QWidget *SectionFlowView<Source, ViewModelSource, ResultsView, Section>::resultsScreen()
{
    return new ResultsView(this->source(), m_reveal, m_home, this);
}

template class SectionFlowView<NodeModulesSource, ViewModelNodeModulesSource, NodeModulesView,
    ToolSection::NodeModules>;
template class SectionFlowView<ProjectSource, ViewModelProjectSource, ProjectScannerView,
    ToolSection::ProjectScanner>;
template class SectionFlowView<LargeFilesSource, ViewModelLargeFilesSource, LargeFilesView,
    ToolSection::LargeFiles>;
