#pragma once

#include "ui/analysis/AnalysisActions.h"
#include "ui/common/FlowRouter.h"

#include <functional>
#include <memory>
#include <string>

class CategoryHighlight;
class DiskFlowSource;
class FileManagerReveal;
class ScannerViewModel;
class ScannerViewModelState;

// The Disk Analyzer section's screen: by the view model's diskState, the welcome screen, the
// analysis's progress screen, the dashboard of the last result, or (results without one: the
// analysis was stopped) the stopped layout. It keeps no state of its own; the one thing it writes
// is the shared hovered category, through the view model's diskHoveredCategory. A replaced screen
// is retired by the ScreenSlot rule. GUI thread.
class DiskAnalyzerView : public FlowRouter
{
    Q_OBJECT
public:
    // The program's form. `viewModel` and `reveal` are not owned and outlive the view.
    DiskAnalyzerView(
        ScannerViewModel *viewModel, FileManagerReveal *reveal, QWidget *parent = nullptr);
    // Reads `state`, calls `actions`; `home` shortens the paths it shows.
    DiskAnalyzerView(ScannerViewModelState *state, AnalysisActions actions,
        FileManagerReveal *reveal, std::string home, QWidget *parent = nullptr);
    ~DiskAnalyzerView() override;

    enum class Screen { Welcome, Scanning, Dashboard, Stopped, Nothing };
    Screen screen() const;
    CategoryHighlight *highlight() const { return m_highlight; }

protected:
    QWidget *welcomeScreen() override;
    QWidget *scanningScreen() override;
    void showScanProgress(QWidget *scanningScreen) override;
    QWidget *resultsScreen() override;

private:
    DiskAnalyzerView(std::unique_ptr<DiskFlowSource> source, CategoryHighlight *highlight,
        ScannerViewModelState *state, FileManagerReveal *reveal, std::string home, QWidget *parent);
    // What every "Analyze Disk" button calls.
    std::function<void()> startAnalysis() const;

    std::unique_ptr<DiskFlowSource> m_source; // what the router follows
    ScannerViewModelState *m_state; // not owned; the window's view model
    FileManagerReveal *m_reveal; // not owned; the window's file-manager reveal
    std::string m_home;
    CategoryHighlight *m_highlight; // owned by this widget
};
