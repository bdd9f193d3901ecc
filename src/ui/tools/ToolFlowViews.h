#pragma once

#include "ui/tools/ToolSection.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <string>

class FileManagerReveal;
class LargeFilesSource;
class NodeModulesSource;
class ProjectSource;
class ScannerViewModel;
class ToolFlowSource;

// A tool section's router: shows exactly one screen for the section's flow state (welcome,
// scanning, results, cleaning, completion) and replaces it at once when the state changes, each
// screen playing its own appear animation. Within one state it passes new values on (found
// count, scan and cleaning progress) instead of rebuilding. It starts nothing by itself: every
// button calls the section's source. GUI thread only.
class ToolFlowRouter : public QWidget
{
    Q_OBJECT
public:
    QWidget *currentScreen() const { return m_screen; }
    // The welcome subtitle as the welcome screen is built with it now; large files builds it
    // from the minimum-size setting as it is at that moment.
    virtual QString welcomeSubtitle() const;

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
    void onCleaningChanged();

    ToolSection m_section;
    ToolFlowSource *m_source; // not owned here; owned by the subclass
    ResultsFactory m_results;
    QWidget *m_screen = nullptr; // owned by this widget
    bool m_hasState = false;
    int m_stateKind = -1;
    std::int64_t m_freed = 0;
};

// The three section routers the main window's detail area shows. Each is built with the
// window's view model and the file-manager reveal (neither owned; both outlive the router), or,
// for the gallery and tests, with a source of its own kind. `home` is the folder shown as "~"
// (the user's real home by default).
class NodeModulesFlowView final : public ToolFlowRouter
{
    Q_OBJECT
public:
    NodeModulesFlowView(
        ScannerViewModel *viewModel, FileManagerReveal *reveal, QWidget *parent = nullptr);
    NodeModulesFlowView(NodeModulesSource *source, FileManagerReveal *reveal, std::string home,
        QWidget *parent = nullptr);
    ~NodeModulesFlowView() override;

private:
    NodeModulesFlowView(std::unique_ptr<NodeModulesSource> owned, NodeModulesSource *source,
        FileManagerReveal *reveal, std::string home, QWidget *parent);

    std::unique_ptr<NodeModulesSource> m_owned;
};

class ProjectScannerFlowView final : public ToolFlowRouter
{
    Q_OBJECT
public:
    ProjectScannerFlowView(
        ScannerViewModel *viewModel, FileManagerReveal *reveal, QWidget *parent = nullptr);
    ProjectScannerFlowView(ProjectSource *source, FileManagerReveal *reveal, std::string home,
        QWidget *parent = nullptr);
    ~ProjectScannerFlowView() override;

private:
    ProjectScannerFlowView(std::unique_ptr<ProjectSource> owned, ProjectSource *source,
        FileManagerReveal *reveal, std::string home, QWidget *parent);

    std::unique_ptr<ProjectSource> m_owned;
};

class LargeFilesFlowView final : public ToolFlowRouter
{
    Q_OBJECT
public:
    LargeFilesFlowView(
        ScannerViewModel *viewModel, FileManagerReveal *reveal, QWidget *parent = nullptr);
    LargeFilesFlowView(LargeFilesSource *source, FileManagerReveal *reveal, std::string home,
        QWidget *parent = nullptr);
    ~LargeFilesFlowView() override;

    QString welcomeSubtitle() const override;

private:
    LargeFilesFlowView(std::unique_ptr<LargeFilesSource> owned, LargeFilesSource *source,
        FileManagerReveal *reveal, std::string home, QWidget *parent);

    std::unique_ptr<LargeFilesSource> m_owned;
    LargeFilesSource *m_source; // m_owned, or the caller's
};
