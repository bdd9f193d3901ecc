#pragma once

#include "app/SectionServices.h"

#include <QWidget>

class AlertPresenter;
class AnimatedMeshBackground;
class DiskAccessManager;
class FileManagerReveal;
class QVBoxLayout;
class ScannerViewModel;
class Sidebar;
class SidebarBinding;

// The main layout of a window: the 300-point sidebar beside the detail area, which shows the
// selected section's screen over the animated background and rebuilds it on every change of
// section; the six alerts hang here. Each time it comes on screen the granted folders are restored
// again. At least 800 x 540. GUI thread; the view model, the disk access and the reveal (which may
// be null) are not owned and outlive the layout.
class MainLayout : public QWidget
{
    Q_OBJECT

public:
    static constexpr QSize MinimumSize { 800, 540 };

    MainLayout(ScannerViewModel *viewModel, DiskAccessManager *diskAccess,
        FileManagerReveal *reveal = nullptr, QWidget *parent = nullptr,
        SectionServices services = {});

    Sidebar *sidebar() const { return m_sidebar; }
    SidebarBinding *sidebarBinding() const { return m_binding; }
    AlertPresenter *alerts() const { return m_alerts; }
    QWidget *detail() const { return m_detail; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void rebuildDetail();

    ScannerViewModel *m_viewModel; // not owned
    DiskAccessManager *m_diskAccess; // not owned
    FileManagerReveal *m_reveal; // not owned; may be null
    SectionServices m_services;
    Sidebar *m_sidebar; // owned by the Qt parent
    SidebarBinding *m_binding; // owned by the Qt parent
    AnimatedMeshBackground *m_detailArea; // owned by the Qt parent
    QVBoxLayout *m_detailLayout; // owned by m_detailArea
    QWidget *m_detail = nullptr; // owned by the Qt parent
    AlertPresenter *m_alerts; // owned by the Qt parent
};
