#pragma once

#include "ui/analysis/AnalysisSources.h"
#include "ui/common/FlowRouter.h"

#include <QDateTime>

#include <functional>
#include <string>

class DuplicatesScanningView;
class FileManagerReveal;
class ScannerViewModel;

// The Duplicates section's screen: shows exactly one screen for the view model's dupState (the
// welcome screen, the scanning screen, the results, the cleaning screen or the completion screen)
// and feeds it from the source's values. It keeps no state of its own and adds no transition: a
// new state replaces the screen (retired by the ScreenSlot rule). Every action goes to the
// source. GUI thread.
class DuplicatesFlowView : public SectionRouter<DuplicatesSource, DuplicatesScanningView>
{
    Q_OBJECT
public:
    // The program's form. `viewModel` and `reveal` are not owned and outlive the view.
    DuplicatesFlowView(
        ScannerViewModel *viewModel, FileManagerReveal *reveal, QWidget *parent = nullptr);
    // Follows `source` (not owned; outlives the view); `home` shortens paths and `now` dates the
    // copies.
    DuplicatesFlowView(DuplicatesSource *source, FileManagerReveal *reveal, std::string home,
        std::function<QDateTime()> now = &QDateTime::currentDateTime, QWidget *parent = nullptr);
    ~DuplicatesFlowView() override;

    // The screen shown now (currentScreen) is a WelcomeView, DuplicatesScanningView,
    // DuplicatesView, CleaningView or CompletionView.

protected:
    QWidget *welcomeScreen() override;
    DuplicatesScanningView *newScanningScreen(std::function<void()> stop) override;
    void showScanValues(DuplicatesScanningView &screen) override;
    QWidget *resultsScreen() override;

private:
    FileManagerReveal *m_reveal; // not owned; the window's file-manager reveal
    std::string m_home;
    std::function<QDateTime()> m_now;
};
