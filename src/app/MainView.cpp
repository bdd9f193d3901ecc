#include "app/MainView.h"

#include "app/AppServices.h"
#include "app/FullDiskAccessView.h"
#include "app/MainLayout.h"
#include "model/DiskAccessManager.h"
#include "model/FolderAccessManager.h"
#include "platform/BuildInfo.h"
#include "ui/common/Motion.h"
#include "ui/common/Palette.h"
#include "viewmodel/ScannerViewModel.h"

#include <QGraphicsOpacityEffect>
#include <QPainter>
#include <QPointer>
#include <QShowEvent>
#include <QVBoxLayout>

MainView::MainView(AppServices &services, QWidget *parent)
    : QWidget(parent)
    , m_services(services)
    , m_diskAccessManager(std::make_unique<DiskAccessManager>(
          &services.settings(), &services.bookmarks(), &services.folderPicker()))
    , m_viewModel(std::make_unique<ScannerViewModel>(
          services.scannerServices(), &services.folderAccessManager()))
    , m_layout(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("mainView"));
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    // Every page keeps the main layout's smallest size, so the window does not jump when the
    // gate moves on, and onboarding is laid out to fit it.
    setMinimumSize(MainLayout::MinimumSize);
    connect(m_diskAccessManager.get(), &DiskAccessManager::hasAccessChanged, this,
        &MainView::updateGate);
}

MainView::~MainView()
{
    // Pages, also those waiting for deletion, hold pointers to the access manager: they go first.
    qDeleteAll(findChildren<QWidget *>(Qt::FindDirectChildrenOnly));
}

FolderAccessManager &MainView::folderAccessManager()
{
    return *m_viewModel->folderAccessManager();
}

void MainView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!m_accessChecked && !event->spontaneous())
        prepareAccess();
}

void MainView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Palette::appBackground());
}

void MainView::prepareAccess()
{
    if (m_accessChecked)
        return;
    m_viewModel->setDiskAccessManager(m_diskAccessManager.get());
    m_diskAccessManager->ensureAccess();
    m_viewModel->folderAccessManager()->restoreGrantedFolders();
    m_accessChecked = true;
    // Desktop notifications need no permission on Linux: there is nothing to ask for.
    updateGate();
}

void MainView::skipOnboarding()
{
    m_onboardingSkipped = true;
    updateGate();
}

void MainView::updateGate()
{
    const GatePage page
        = accessGatePage(m_accessChecked, m_onboardingSkipped, m_diskAccessManager->hasAccess());
    if (page == m_page && (m_pageWidget || page == GatePage::Background))
        return;
    m_page = page;
    if (m_pageWidget) {
        // The old page may be the sender of the click that changed the gate: it goes once the
        // click has returned.
        m_pageWidget->hide();
        m_layout->removeWidget(m_pageWidget);
        m_pageWidget->deleteLater();
    }
    m_pageWidget = buildPage(page);
    if (m_pageWidget) {
        m_layout->addWidget(m_pageWidget);
        // The new page fades in over the canvas.
        auto *fade = new QGraphicsOpacityEffect(m_pageWidget);
        fade->setOpacity(0);
        m_pageWidget->setGraphicsEffect(fade);
        QPointer<QWidget> pageWidget = m_pageWidget;
        QPointer<QGraphicsOpacityEffect> effect = fade;
        Motion::animate(m_pageWidget, QStringLiteral("gateFade"), Motion::easeInOut(0.3), 0, 1,
            [pageWidget, effect](double value) {
                if (!pageWidget || !effect)
                    return;
                if (value >= 1.0)
                    pageWidget->setGraphicsEffect(nullptr); // deletes the effect
                else
                    effect->setOpacity(value);
            });
    }
    emit pageChanged(page);
}

QWidget *MainView::buildPage(GatePage page)
{
    switch (page) {
    case GatePage::Background:
        return nullptr;
    case GatePage::Onboarding:
        // The gate follows the grant itself, so a successful grant needs no action of its own.
        return new FullDiskAccessView(
            *m_diskAccessManager, folderAccessManager(), m_services.analytics(), [] {},
            [this] { skipOnboarding(); }, this);
    case GatePage::MainLayout:
        return new MainLayout(m_viewModel.get(), m_diskAccessManager.get(),
            &m_services.fileManagerReveal(), this,
            { &m_services.settings(), BuildInfo::current().version, BuildInfo::current().build });
    }
    return nullptr;
}
