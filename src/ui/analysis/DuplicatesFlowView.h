#pragma once

#include "ui/analysis/AnalysisActions.h"
#include "ui/common/FlowRouter.h"

#include <QDateTime>

#include <functional>
#include <memory>
#include <string>

class DuplicatesFlowSource;
class FileManagerReveal;
class ScannerViewModel;
class ScannerViewModelState;

// The Duplicates section's screen: shows exactly one screen for the view model's dupState (the
// welcome screen, the scanning screen, the results, the cleaning screen or the completion screen)
// and feeds it from the view model's observed values. It keeps no state of its own and adds no
// transition: a new state replaces the screen (retired by the ScreenSlot rule). Every action goes
// to the view model. GUI thread.
class DuplicatesFlowView : public FlowRouter
{
    Q_OBJECT
public:
    // The program's form. `viewModel` and `reveal` are not owned and outlive the view.
    DuplicatesFlowView(
        ScannerViewModel *viewModel, FileManagerReveal *reveal, QWidget *parent = nullptr);
    // Reads `state`, calls `actions`; `home` shortens paths and `now` dates the copies.
    DuplicatesFlowView(ScannerViewModelState *state, AnalysisActions actions,
        FileManagerReveal *reveal, std::string home,
        std::function<QDateTime()> now = &QDateTime::currentDateTime, QWidget *parent = nullptr);
    ~DuplicatesFlowView() override;

    // The screen shown now (currentScreen) is a WelcomeView, DuplicatesScanningView,
    // DuplicatesView, CleaningView or CompletionView.

protected:
    QWidget *welcomeScreen() override;
    QWidget *scanningScreen() override;
    void showScanProgress(QWidget *scanningScreen) override;
    QWidget *resultsScreen() override;

private:
    DuplicatesFlowView(std::unique_ptr<DuplicatesFlowSource> source, ScannerViewModelState *state,
        FileManagerReveal *reveal, std::string home, std::function<QDateTime()> now,
        QWidget *parent);
    // What every "Find Duplicates" and "Scan Again" button calls.
    std::function<void()> startScan() const;

    std::unique_ptr<DuplicatesFlowSource> m_source; // what the router follows
    ScannerViewModelState *m_state; // not owned; the window's view model
    FileManagerReveal *m_reveal; // not owned; the window's file-manager reveal
    std::string m_home;
    std::function<QDateTime()> m_now;
};
