#pragma once

#include "ui/caches/CachesSource.h"
#include "ui/common/FlowRouter.h"
#include "viewmodel/ScanFlowState.h"

#include <string>

class ScannerViewModel;
class ScanningView;

// The developer-caches section: shows one screen per state of the view model's cache flow
// (welcome, scanning, results, cleaning, completion) and builds it afresh on every state change,
// so each screen runs its appear sequence again; there is no transition of its own. While the
// state stays the same it hands the screen the new values (scan progress, cleaning progress).
// The screens read and drive the view model through the section's source; a replaced screen is
// retired by the ScreenSlot rule. GUI thread only.
class CachesFlowView : public SectionRouter<CachesSource, ScanningView>
{
    Q_OBJECT
public:
    // `viewModel` is not owned and outlives the section. The item rows show the user's home
    // folder as "~"; the second form takes that folder (tests, the gallery).
    explicit CachesFlowView(ScannerViewModel *viewModel, QWidget *parent = nullptr);
    CachesFlowView(
        ScannerViewModel *viewModel, std::string homeDirectory, QWidget *parent = nullptr);
    ~CachesFlowView() override;

    ScanFlowState::Case shownState() const { return shownFlowState()->kind(); }

protected:
    QWidget *welcomeScreen() override;
    ScanningView *newScanningScreen(std::function<void()> stop) override;
    void showScanValues(ScanningView &screen) override;
    QWidget *resultsScreen() override;

private:
    std::string m_home;
};
