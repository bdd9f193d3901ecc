#pragma once

#include "ui/common/FlowRouter.h"
#include "ui/tools/ToolSection.h"

#include <QString>

#include <memory>
#include <string>

class FileManagerReveal;
class LargeFilesSource;
class LargeFilesView;
class NodeModulesSource;
class NodeModulesView;
class ProjectScannerView;
class ProjectSource;
class ScannerViewModel;
class ToolScanningView;
class ViewModelLargeFilesSource;
class ViewModelNodeModulesSource;
class ViewModelProjectSource;

// The router of one tool section: its kind of source, the source over the view model and its
// results screen. Built with the window's view model and the file-manager reveal (neither owned;
// both outlive the router), or, for the gallery and tests, with a source of the section's kind
// (not owned) and the folder to show as "~". Instantiated for the three sections below only.
template <typename Source, typename ViewModelSource, typename ResultsView, ToolSection Section>
class SectionFlowView : public SectionRouter<Source, ToolScanningView>
{
public:
    SectionFlowView(
        ScannerViewModel *viewModel, FileManagerReveal *reveal, QWidget *parent = nullptr);
    SectionFlowView(
        Source *source, FileManagerReveal *reveal, std::string home, QWidget *parent = nullptr);
    ~SectionFlowView() override;

    // The welcome subtitle as the welcome screen is built with it now; large files builds it
    // from the minimum-size setting as it is at that moment.
    QString welcomeSubtitle() const;

protected:
    QWidget *welcomeScreen() override;
    ToolScanningView *newScanningScreen(std::function<void()> stop) override;
    void showScanValues(ToolScanningView &screen) override;
    QWidget *resultsScreen() override;

private:
    FileManagerReveal *m_reveal; // not owned; may be null
    std::string m_home;
};

// The three routers the main window's detail area shows.
class NodeModulesFlowView final
    : public SectionFlowView<NodeModulesSource, ViewModelNodeModulesSource, NodeModulesView,
          ToolSection::NodeModules>
{
    Q_OBJECT
public:
    using SectionFlowView::SectionFlowView;
};

class ProjectScannerFlowView final : public SectionFlowView<ProjectSource, ViewModelProjectSource,
                                         ProjectScannerView, ToolSection::ProjectScanner>
{
    Q_OBJECT
public:
    using SectionFlowView::SectionFlowView;
};

class LargeFilesFlowView final : public SectionFlowView<LargeFilesSource, ViewModelLargeFilesSource,
                                     LargeFilesView, ToolSection::LargeFiles>
{
    Q_OBJECT
public:
    using SectionFlowView::SectionFlowView;
};
