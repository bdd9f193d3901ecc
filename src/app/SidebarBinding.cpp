#include "app/SidebarBinding.h"

#include "app/Sidebar.h"
#include "model/CleanupCategory.h"
#include "model/DuplicateFileGroup.h"
#include "model/FolderAccessManager.h"
#include "viewmodel/ScannerViewModel.h"

#include <utility>

SidebarBinding::SidebarBinding(ScannerViewModel *viewModel, Sidebar *sidebar, QObject *parent)
    : QObject(parent)
    , m_viewModel(viewModel)
    , m_sidebar(sidebar)
{
    m_pending.setSingleShot(true);
    m_pending.setInterval(0);
    connect(&m_pending, &QTimer::timeout, this, &SidebarBinding::refresh);

    using VM = ScannerViewModelState;
    for (auto signal :
        { &VM::cacheStateChanged, &VM::nmStateChanged, &VM::projStateChanged,
            &VM::largeFilesStateChanged, &VM::dupStateChanged, &VM::diskStateChanged,
            &VM::diskSpaceInfoChanged, &VM::largeFileItemsChanged, &VM::nmHideSmallChanged,
            &VM::nmHideToolingChanged, &VM::projHideSmallChanged, &VM::lastCleanedCachePathsChanged,
            &VM::lastCleanedNmPathsChanged, &VM::lastCleanedProjPathsChanged,
            &VM::lastCleanedLargeFilePathsChanged, &VM::lastCleanedDupPathsChanged })
        connect(viewModel, signal, this, &SidebarBinding::scheduleRefresh);
    // A new list brings new items whose sizes must be watched. The watch is renewed once per
    // burst, in the refresh: a scan that adds items one by one would otherwise remake every
    // item's connection on each addition, quadratic over the scan.
    for (auto signal : { &VM::categoriesChanged, &VM::nodeModulesItemsChanged,
             &VM::projectGarbageItemsChanged, &VM::duplicateGroupsChanged })
        connect(viewModel, signal, this, [this] {
            m_itemsChanged = true;
            scheduleRefresh();
        });
    if (FolderAccessManager *folders = viewModel->folderAccessManager())
        connect(folders, &FolderAccessManager::grantedFoldersChanged, this,
            &SidebarBinding::scheduleRefresh);

    connect(viewModel, &VM::selectedSectionChanged, this,
        [this] { m_sidebar->setSelectedSection(m_viewModel->selectedSection()); });
    connect(sidebar, &Sidebar::sectionChosen, viewModel,
        [viewModel](SidebarSection section) { viewModel->setSelectedSection(section); });

    m_sidebar->setSelectedSection(viewModel->selectedSection());
    m_itemsChanged = true;
    refresh();
}

void SidebarBinding::scheduleRefresh()
{
    if (!m_pending.isActive())
        m_pending.start();
}

void SidebarBinding::refresh()
{
    m_pending.stop();
    if (std::exchange(m_itemsChanged, false))
        watchItems();
    m_sidebar->setFacts(SidebarBadges::factsOf(*m_viewModel));
}

void SidebarBinding::watchItems()
{
    for (const QMetaObject::Connection &connection : std::as_const(m_itemConnections))
        disconnect(connection);
    m_itemConnections.clear();
    const auto watch = [this](const auto *sender, auto signal) {
        m_itemConnections.append(connect(sender, signal, this, &SidebarBinding::scheduleRefresh));
    };
    for (const auto &category : m_viewModel->categories()) {
        watch(category.get(), &CleanupCategory::totalSizeChanged);
        watch(category.get(), &CleanupCategory::itemsChanged);
    }
    for (const auto &item : m_viewModel->nodeModulesItems())
        watch(item.get(), &NodeModulesItem::sizeChanged);
    for (const auto &item : m_viewModel->projectGarbageItems())
        watch(item.get(), &ProjectGarbageItem::sizeChanged);
    for (const auto &group : m_viewModel->duplicateGroups())
        watch(group.get(), &DuplicateFileGroup::wastedSizeChanged);
}
