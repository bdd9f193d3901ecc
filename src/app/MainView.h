#pragma once

#include "app/AccessGate.h"

#include <QWidget>

#include <memory>

class AppServices;
class DiskAccessManager;
class FolderAccessManager;
class QVBoxLayout;
class ScannerViewModel;

// The root of one window: it owns the window's view model and root-disk grant holder (the
// folder-access manager and the hash cache are the process's), runs the first-appearance
// steps when it first comes on screen, and shows what the access gate decides: the plain canvas,
// the onboarding screen or the main layout. Each page is built anew when the gate changes to it.
// The skip flag lives as long as the window. GUI thread.
class MainView : public QWidget
{
    Q_OBJECT

public:
    // `services` is not owned and outlives the view.
    explicit MainView(AppServices &services, QWidget *parent = nullptr);
    ~MainView() override;

    DiskAccessManager &diskAccessManager() { return *m_diskAccessManager; }
    ScannerViewModel &viewModel() { return *m_viewModel; }
    // The process's one manager, handed to this window's view model.
    FolderAccessManager &folderAccessManager();
    bool accessChecked() const { return m_accessChecked; }
    bool onboardingSkipped() const { return m_onboardingSkipped; }
    GatePage currentPage() const { return m_page; }
    QWidget *currentPageWidget() const { return m_pageWidget; }

    // The first-appearance steps; runs once, on the first show.
    void prepareAccess();
    // "Continue Without Access": the main layout for the rest of the window's life.
    void skipOnboarding();

signals:
    void pageChanged(GatePage page);

protected:
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void updateGate();
    QWidget *buildPage(GatePage page);

    AppServices &m_services;
    std::unique_ptr<DiskAccessManager> m_diskAccessManager;
    std::unique_ptr<ScannerViewModel> m_viewModel; // reads m_diskAccessManager: declared after it
    bool m_accessChecked = false;
    bool m_onboardingSkipped = false;
    GatePage m_page = GatePage::Background;
    QVBoxLayout *m_layout; // owned by this widget
    QWidget *m_pageWidget = nullptr; // owned by this widget; null on the background
};
