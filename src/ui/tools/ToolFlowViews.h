#pragma once

#include "ui/common/ScreenSlot.h"
#include "ui/tools/ToolSection.h"

#include <QWidget>

#include <functional>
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
class ToolFlowSource;
class ToolScanningView;
class ViewModelLargeFilesSource;
class ViewModelNodeModulesSource;
class ViewModelProjectSource;

// A tool section's router: shows exactly one screen for the section's flow state (welcome,
// scanning, results, cleaning, completion) and replaces it at once when the state changes, each
// screen playing its own appear animation. Within one state it passes new values on (found
// count, scan and cleaning progress) instead of rebuilding. It starts nothing by itself: every
// button calls the section's source. GUI thread only.
class ToolFlowRouter : public QWidget
{
    Q_OBJECT
public:
    QWidget *currentScreen() const { return m_screens.current(); }
    // The welcome subtitle as the welcome screen is built with it now; large files builds it
    // from the minimum-size setting as it is at that moment.
    QString welcomeSubtitle() const;

protected:
    using ResultsFactory = std::function<QWidget *(QWidget *parent)>;

    // `source` must outlive the router (the subclasses own it).
    ToolFlowRouter(
        ToolSection section, ToolFlowSource *source, ResultsFactory results, QWidget *parent);
    // Shows the screen of the current state; subclasses call it once their source is set.
    void showCurrentState();
    // Deletes every screen now; subclasses call it before their source goes.
    void deleteScreens();

private:
    void onStateChanged();
    void onScanProgress();
    void showScanProgress(ToolScanningView *screen);
    void onCleaningChanged();

    ToolSection m_section;
    ToolFlowSource *m_source; // not owned here; owned by the subclass
    ResultsFactory m_results;
    ScreenSlot m_screens;
    bool m_hasState = false;
    int m_stateKind = -1;
    std::int64_t m_freed = 0;
};

// The router of one section: its kind of source, the source over the view model and its
// results screen. Built with the window's view model and the file-manager reveal (neither owned;
// both outlive the router), or, for the gallery and tests, with a source of the section's kind
// (not owned) and the folder to show as "~". Instantiated for the three sections below only.
template <typename Source, typename ViewModelSource, typename ResultsView, ToolSection Section>
class SectionFlowView : public ToolFlowRouter
{
public:
    SectionFlowView(
        ScannerViewModel *viewModel, FileManagerReveal *reveal, QWidget *parent = nullptr);
    SectionFlowView(
        Source *source, FileManagerReveal *reveal, std::string home, QWidget *parent = nullptr);
    ~SectionFlowView() override;

private:
    SectionFlowView(std::unique_ptr<Source> owned, Source *source, FileManagerReveal *reveal,
        std::string home, QWidget *parent);

    std::unique_ptr<Source> m_owned;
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
