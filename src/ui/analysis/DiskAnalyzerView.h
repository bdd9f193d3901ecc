#pragma once

#include "ui/analysis/AnalysisSources.h"
#include "ui/common/FlowRouter.h"

#include <string>

class CategoryHighlight;
class DiskScanningView;
class FileManagerReveal;
class ScannerViewModel;

// The Disk Analyzer section's screen: by the view model's diskState, the welcome screen, the
// analysis's progress screen, the dashboard of the last result, or (results without one: the
// analysis was stopped) the stopped layout. It keeps no state of its own; the one thing it writes
// is the shared hovered category, through the source's highlight. A replaced screen is retired by
// the ScreenSlot rule. GUI thread.
class DiskAnalyzerView : public SectionRouter<DiskSource, DiskScanningView>
{
    Q_OBJECT
public:
    // The program's form. `viewModel` and `reveal` are not owned and outlive the view.
    DiskAnalyzerView(
        ScannerViewModel *viewModel, FileManagerReveal *reveal, QWidget *parent = nullptr);
    // Follows `source` (not owned; outlives the view); `home` shortens the paths it shows.
    DiskAnalyzerView(
        DiskSource *source, FileManagerReveal *reveal, std::string home, QWidget *parent = nullptr);
    ~DiskAnalyzerView() override;

    enum class Screen { Welcome, Scanning, Dashboard, Stopped, Nothing };
    Screen screen() const;
    CategoryHighlight *highlight() const { return source()->highlight(); }

protected:
    QWidget *welcomeScreen() override;
    DiskScanningView *newScanningScreen(std::function<void()> stop) override;
    void showScanValues(DiskScanningView &screen) override;
    QWidget *resultsScreen() override;

private:
    DiskAnalyzerView(
        std::unique_ptr<DiskSource> &&owned, FileManagerReveal *reveal, QWidget *parent);
    // What both forms do once their members are set.
    void setUp();
    // Every result is a new one: the dashboard is built anew, and a result arriving after a stop
    // replaces the stopped layout.
    void onResultChanged();

    FileManagerReveal *m_reveal; // not owned; the window's file-manager reveal
    std::string m_home;
};
