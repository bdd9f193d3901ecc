#include "app/MainLayout.h"

#include "app/AlertPresenter.h"
#include "app/SectionDetail.h"
#include "app/Sidebar.h"
#include "app/SidebarBinding.h"
#include "model/FolderAccessManager.h"
#include "ui/common/AnimatedMeshBackground.h"
#include "viewmodel/ScannerViewModel.h"

#include <QHBoxLayout>
#include <QShowEvent>
#include <QVBoxLayout>

MainLayout::MainLayout(ScannerViewModel *viewModel, DiskAccessManager *diskAccess,
    FileManagerReveal *reveal, QWidget *parent, SectionServices services)
    : QWidget(parent)
    , m_viewModel(viewModel)
    , m_diskAccess(diskAccess)
    , m_reveal(reveal)
    , m_services(std::move(services))
    , m_sidebar(new Sidebar(this))
    , m_binding(new SidebarBinding(viewModel, m_sidebar, this))
    , m_detailArea(new AnimatedMeshBackground(this))
    , m_detailLayout(new QVBoxLayout(m_detailArea))
    , m_alerts(new AlertPresenter(viewModel, diskAccess, this))
{
    setObjectName(QStringLiteral("mainLayout"));
    setMinimumSize(MinimumSize);
    m_detailArea->setObjectName(QStringLiteral("detailArea"));
    m_detailLayout->setContentsMargins(0, 0, 0, 0);
    auto *split = new QHBoxLayout(this);
    split->setContentsMargins(0, 0, 0, 0);
    split->setSpacing(0);
    split->addWidget(m_sidebar);
    split->addWidget(m_detailArea, 1);

    connect(viewModel, &ScannerViewModelState::selectedSectionChanged, this,
        &MainLayout::rebuildDetail);
    rebuildDetail();
}

void MainLayout::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!event->spontaneous())
        m_viewModel->folderAccessManager()->restoreGrantedFolders();
}

void MainLayout::rebuildDetail()
{
    if (m_detail) {
        // The old screen may be the sender of the change (a button inside it): it goes once its
        // event has returned.
        m_detail->hide();
        m_detailLayout->removeWidget(m_detail);
        m_detail->deleteLater();
    }
    m_detail = buildSectionDetail(m_viewModel->selectedSection(), *m_viewModel, *m_diskAccess,
        m_reveal, m_services, m_detailArea);
    m_detailLayout->addWidget(m_detail);
    m_detail->show();
}
