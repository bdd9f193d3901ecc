#include "app/AlertPresenter.h"

#include "app/AppAppearance.h"
#include "model/DiskAccessManager.h"
#include "model/FolderAccessManager.h"
#include "platform/HomeDirectory.h"
#include "platform/HomePath.h"
#include "ui/analysis/DuplicateSelection.h"
#include "viewmodel/ScannerViewModel.h"

#include <QAbstractButton>
#include <QHash>
#include <QMessageBox>
#include <QPushButton>
#include <QWidget>

#include <algorithm>

namespace {

QMessageBox::ButtonRole roleOf(AlertButtonRole role)
{
    switch (role) {
    case AlertButtonRole::Cancel:
        return QMessageBox::RejectRole;
    case AlertButtonRole::Destructive:
        return QMessageBox::DestructiveRole;
    case AlertButtonRole::Plain:
        return QMessageBox::AcceptRole;
    }
    return QMessageBox::AcceptRole;
}

} // namespace

AlertPresenter::AlertPresenter(
    ScannerViewModel *viewModel, DiskAccessManager *diskAccess, QWidget *host)
    : QObject(host)
    , m_viewModel(viewModel)
    , m_diskAccess(diskAccess)
    , m_host(host)
{
    using VM = ScannerViewModelState;
    for (auto signal :
        { &VM::showCleanConfirmationChanged, &VM::showNodeModulesCleanConfirmationChanged,
            &VM::showProjectCleanConfirmationChanged, &VM::showLargeFilesCleanConfirmationChanged,
            &VM::showDuplicatesCleanConfirmationChanged, &VM::showNoAccessAlertChanged })
        connect(viewModel, signal, this, [this] {
            if (m_shown && !isRaised(*m_shown)) {
                // Lowered from elsewhere: the box goes, no button ran.
                m_shown.reset();
                if (m_box) {
                    m_box->hide();
                    m_box->deleteLater();
                }
                m_box.clear();
            }
            scheduleNext();
        });
    // Flags raised while the onboarding screen showed appear now.
    scheduleNext();
}

QMessageBox *AlertPresenter::buildBox(
    const AlertContent &content, QWidget *parent, QHash<QAbstractButton *, AlertAction> *actions)
{
    auto *box = new QMessageBox(parent);
    box->setObjectName(QStringLiteral("mainAlert"));
    box->setWindowModality(Qt::WindowModal);
    box->setIcon(QMessageBox::Warning);
    box->setTextFormat(Qt::PlainText);
    box->setWindowTitle(content.title);
    box->setText(content.title);
    box->setInformativeText(content.message);
    QAbstractButton *escape = nullptr;
    for (const AlertButton &button : content.buttons) {
        QPushButton *pushButton = box->addButton(button.title, roleOf(button.role));
        if (actions)
            actions->insert(pushButton, button.action);
        if (button.role == AlertButtonRole::Cancel) {
            escape = pushButton;
            box->setDefaultButton(pushButton);
        }
    }
    box->setEscapeButton(escape);
    AppAppearance::styleMessageBox(*box);
    return box;
}

AlertPresenter::~AlertPresenter()
{
    delete m_box.data();
}

QMessageBox *AlertPresenter::box() const
{
    return m_box.data();
}

QAbstractButton *AlertPresenter::button(const QString &title) const
{
    if (!m_box)
        return nullptr;
    const auto buttons = m_box->buttons();
    for (QAbstractButton *candidate : buttons) {
        if (candidate->text() == title)
            return candidate;
    }
    return nullptr;
}

bool AlertPresenter::isRaised(MainAlert alert) const
{
    switch (alert) {
    case MainAlert::CleanCaches:
        return m_viewModel->showCleanConfirmation();
    case MainAlert::CleanNodeModules:
        return m_viewModel->showNodeModulesCleanConfirmation();
    case MainAlert::CleanProjects:
        return m_viewModel->showProjectCleanConfirmation();
    case MainAlert::CleanLargeFiles:
        return m_viewModel->showLargeFilesCleanConfirmation();
    case MainAlert::CleanDuplicates:
        return m_viewModel->showDuplicatesCleanConfirmation();
    case MainAlert::NoDiskAccess:
        return m_viewModel->showNoAccessAlert();
    }
    return false;
}

void AlertPresenter::lower(MainAlert alert)
{
    switch (alert) {
    case MainAlert::CleanCaches:
        return m_viewModel->setShowCleanConfirmation(false);
    case MainAlert::CleanNodeModules:
        return m_viewModel->setShowNodeModulesCleanConfirmation(false);
    case MainAlert::CleanProjects:
        return m_viewModel->setShowProjectCleanConfirmation(false);
    case MainAlert::CleanLargeFiles:
        return m_viewModel->setShowLargeFilesCleanConfirmation(false);
    case MainAlert::CleanDuplicates:
        return m_viewModel->setShowDuplicatesCleanConfirmation(false);
    case MainAlert::NoDiskAccess:
        return m_viewModel->setShowNoAccessAlert(false);
    }
}

CleanSelection AlertPresenter::selection(MainAlert alert) const
{
    const auto count = [](const auto &list) { return static_cast<std::int64_t>(list.size()); };
    switch (alert) {
    case MainAlert::CleanCaches: {
        CleanSelection selection { 0, m_viewModel->selectedCacheSize() };
        for (const auto &item : m_viewModel->selectedCacheItems()) {
            if (auto content = PathConstants::nonCacheContent(item->name(), item->path()))
                selection.nonCache.push_back(*content);
        }
        return selection;
    }
    case MainAlert::CleanNodeModules: {
        const NodeModulesItemList selected = m_viewModel->selectedNodeModulesItems();
        // The restore line stays unless every selected folder is an install (and with none).
        CleanSelection nodeModules { count(selected), m_viewModel->selectedNodeModulesSize(),
            selected.isEmpty() };
        // A tool's folder that is no global install (an editor's, by its folder or its place) is
        // named as an editor's or tool's install: no project's install brings it back.
        for (const auto &item : selected) {
            const QString shown = abbreviateHome(item->nodeModulesPath(), HomeDirectory::path());
            if (m_viewModel->isGlobalInstall(*item))
                nodeModules.globalInstalls << shown;
            else if (m_viewModel->isToolingItem(*item))
                nodeModules.toolInstalls << shown;
            else
                nodeModules.isRestorable = true;
        }
        return nodeModules;
    }
    case MainAlert::CleanProjects:
        return { count(m_viewModel->selectedProjectGarbageItems()),
            m_viewModel->selectedProjectGarbageSize() };
    case MainAlert::CleanLargeFiles:
        return { count(m_viewModel->selectedLargeFileItems()),
            m_viewModel->selectedLargeFilesSize() };
    case MainAlert::CleanDuplicates:
        return { count(m_viewModel->selectedDuplicateItems()),
            m_viewModel->selectedDuplicatesSize() };
    case MainAlert::NoDiskAccess:
        break;
    }
    return {};
}

void AlertPresenter::scheduleNext()
{
    if (m_isNextScheduled || m_shown)
        return;
    m_isNextScheduled = true;
    QMetaObject::invokeMethod(this, &AlertPresenter::showNext, Qt::QueuedConnection);
}

void AlertPresenter::showNext()
{
    m_isNextScheduled = false;
    if (m_shown)
        return;
    std::array<bool, 6> raised {};
    for (std::size_t i = 0; i < raised.size(); ++i)
        raised[i] = isRaised(MainAlerts::order()[i]);
    const std::optional<MainAlert> next = MainAlerts::firstRaised(raised);
    if (!next)
        return;

    // Built now, from the selection as it stands: a message is never cached.
    QHash<QAbstractButton *, AlertAction> actions;
    AlertContent content = MainAlerts::content(*next, selection(*next));
    // A group selected whole keeps its first copy, so the duplicates text counts what the run
    // really deletes and says how many copies stay.
    if (*next == MainAlert::CleanDuplicates)
        content.message = duplicatesConfirmationMessage(m_viewModel->duplicateGroups());
    QMessageBox *box = buildBox(content, m_host, &actions);
    // However the box closes; without a button (none was clicked) it counts as Cancel.
    connect(box, &QDialog::finished, this, [this, box, actions] {
        if (m_box == box && m_shown)
            finish(actions.value(box->clickedButton(), AlertAction::None));
    });
    m_shown = next;
    m_box = box;
    box->open();
    emit alertShown(*next);
}

void AlertPresenter::finish(AlertAction action)
{
    if (!m_shown)
        return;
    const MainAlert alert = *m_shown;
    m_shown.reset();
    if (m_box) {
        m_box->hide();
        m_box->deleteLater();
    }
    m_box.clear();

    // The flag first, then the action: the action may raise another flag (a clean without access
    // raises "No Disk Access"), which then shows next.
    lower(alert);
    switch (action) {
    case AlertAction::None:
        break;
    case AlertAction::RunClean:
        runClean(alert);
        break;
    case AlertAction::GrantDiskAccess:
        if (m_diskAccess->requestAccess())
            m_viewModel->folderAccessManager()->restoreGrantedFolders();
        break;
    case AlertAction::ShowFolderAccess:
        m_viewModel->setSelectedSection(SidebarSection::folderAccess);
        break;
    }
    scheduleNext();
}

void AlertPresenter::runClean(MainAlert alert)
{
    switch (alert) {
    case MainAlert::CleanCaches:
        return m_viewModel->cleanSelectedCaches();
    case MainAlert::CleanNodeModules:
        return m_viewModel->cleanSelectedNodeModules();
    case MainAlert::CleanProjects:
        return m_viewModel->cleanSelectedProjectGarbage();
    case MainAlert::CleanLargeFiles:
        return m_viewModel->cleanSelectedLargeFiles();
    case MainAlert::CleanDuplicates:
        return m_viewModel->cleanSelectedDuplicates();
    case MainAlert::NoDiskAccess:
        break;
    }
}
