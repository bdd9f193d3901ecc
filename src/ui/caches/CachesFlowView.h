#pragma once

#include "ui/common/ScreenSlot.h"
#include "viewmodel/ScanFlowState.h"

#include <QWidget>

#include <string>

class ScannerViewModel;

// The developer-caches section: shows one screen per state of the view model's cache flow
// (welcome, scanning, results, cleaning, completion) and builds it afresh on every state change,
// so each screen runs its appear sequence again; there is no transition of its own. While the
// state stays the same it hands the screen the new values (scan progress, cleaning progress).
// Screens call the flow's operations through closures; a replaced screen is retired by the
// ScreenSlot rule. GUI thread only.
class CachesFlowView : public QWidget
{
    Q_OBJECT
public:
    // `viewModel` is not owned and outlives the section. The item rows show the user's home
    // folder as "~"; the second form takes that folder (tests, the gallery).
    explicit CachesFlowView(ScannerViewModel *viewModel, QWidget *parent = nullptr);
    CachesFlowView(
        ScannerViewModel *viewModel, std::string homeDirectory, QWidget *parent = nullptr);

    // The screen of the current state.
    QWidget *currentScreen() const { return m_screens.current(); }
    ScanFlowState::Case shownState() const { return m_shown.kind(); }

private:
    void onStateChanged();
    QWidget *buildScreen(const ScanFlowState &state);

    ScannerViewModel *m_viewModel; // not owned; outlives the section
    std::string m_home;
    ScreenSlot m_screens;
    ScanFlowState m_shown;
};
