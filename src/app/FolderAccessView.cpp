#include "app/FolderAccessView.h"

#include "app/FolderRows.h"
#include "app/ScreenParts.h"
#include "app/TextLabel.h"
#include "model/FolderAccessManager.h"
#include "platform/FileManagerReveal.h"
#include "platform/PathText.h"
#include "ui/common/ActionButtons.h"
#include "ui/common/DarkBottomBar.h"
#include "ui/common/Palette.h"
#include "ui/common/TransparentScrollArea.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// What a section shows when its list is empty: a gradient symbol and a sentence on a card.
QWidget *emptyStateBox(const QString &symbol, const QList<QColor> &colors, const QString &message,
    const QString &objectName, QWidget *parent)
{
    auto *box = new RoundedCard(RoundedCard::Border::Solid, parent);
    box->setObjectName(objectName);
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(16, 16, 16, 16);
    row->setSpacing(12);
    row->addWidget(new GradientSymbol(symbol, 16, colors, box), 0, Qt::AlignVCenter);
    QLabel *text = makeTextLabel(message, 13, QFont::Normal, Palette::textSecondary(), box);
    text->setWordWrap(true);
    row->addWidget(text, 1, Qt::AlignVCenter);
    return box;
}

// A section: its header, then a list layout that the view refills.
QVBoxLayout *addSection(QVBoxLayout *column, const QString &symbol, const QList<QColor> &colors,
    const QString &title, const QString &subtitle, const QString &objectName, QWidget *parent)
{
    auto *section = new QWidget(parent);
    section->setObjectName(objectName);
    auto *stack = new QVBoxLayout(section);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(12);
    stack->addLayout(sectionHeader(symbol, colors, title, subtitle, section));
    auto *list = new QVBoxLayout;
    list->setSpacing(12);
    stack->addLayout(list);
    column->addWidget(section);
    return list;
}

} // namespace

FolderAccessView::FolderAccessView(
    FolderAccessManager &manager, FileManagerReveal &reveal, std::string home, QWidget *parent)
    : QWidget(parent)
    , m_manager(manager)
    , m_reveal(reveal)
    , m_home(std::move(home))
{
    setObjectName(QStringLiteral("folderAccessView"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    auto *content = new QWidget;
    QScrollArea *scroll = transparentScrollArea(content, this);
    scroll->setObjectName(QStringLiteral("folderAccessScroll"));
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(20);
    m_grantedList = addSection(column, QStringLiteral("folder.badge.plus"),
        { Palette::accentAmber(), systemColor(SystemColor::Orange) },
        QStringLiteral("Granted Folders"),
        QStringLiteral("Directories Quillbay can scan and clean"),
        QStringLiteral("grantedFoldersSection"), content);
    m_excludedList = addSection(column, QStringLiteral("minus.circle.fill"),
        { Palette::textSecondary(), Palette::textTertiary() },
        QStringLiteral("Excluded Directories"),
        QStringLiteral("These directories will be skipped during all scans"),
        QStringLiteral("excludedDirectoriesSection"), content);
    column->addStretch(1);
    outer->addWidget(scroll, 1);

    m_bar = new DarkBottomBar(this);
    DarkBottomBar *bar = m_bar;
    m_counts = makeTextLabel(QString(), 13, QFont::Medium, Palette::textSecondary(), bar);
    m_counts->setObjectName(QStringLiteral("folderAccessCounts"));
    auto *exclude = new SecondaryActionButton(QStringLiteral("Exclude Directory"),
        QStringLiteral("minus.circle"), [this] { m_manager.excludeDirectories(); });
    exclude->setObjectName(QStringLiteral("excludeDirectoryButton"));
    auto *grant = new PrimaryActionButton(QStringLiteral("Grant Folder Access"),
        QStringLiteral("folder.badge.plus"),
        { Palette::accentAmber(), systemColor(SystemColor::Orange) },
        PrimaryActionButton::Style::Normal, [this] { m_manager.grantFolders(); });
    grant->setObjectName(QStringLiteral("grantFolderAccessButton"));
    bar->addWidget(m_counts);
    bar->addStretch();
    bar->addWidget(exclude);
    bar->addWidget(grant);
    outer->addWidget(bar);

    connect(&m_manager, &FolderAccessManager::grantedFoldersChanged, this, [this] {
        showGrantedFolders();
        showCounts();
    });
    connect(&m_manager, &FolderAccessManager::excludedPathsChanged, this, [this] {
        showExcludedPaths();
        showCounts();
    });
    showGrantedFolders();
    showExcludedPaths();
    showCounts();
}

FolderAccessView::~FolderAccessView()
{
    // A confirmation still open must not call back into a view that is going.
    if (m_confirmation) {
        m_confirmation->disconnect();
        delete m_confirmation.data();
    }
}

QString FolderAccessView::countsText(std::size_t granted, std::size_t excluded)
{
    return QString::number(granted) + QStringLiteral(" granted, ") + QString::number(excluded)
        + QStringLiteral(" excluded");
}

QString FolderAccessView::removeFolderMessage(const GrantedFolder &folder)
{
    return QStringLiteral("Quillbay will no longer be able to access \"")
        + pathText(folder.displayName)
        + QStringLiteral("\".\nYou can re-grant access at any time.");
}

QString FolderAccessView::removeExclusionMessage(const ExcludedPath &excludedPath)
{
    return QStringLiteral("\"") + pathText(excludedPath.displayName)
        + QStringLiteral("\" will be included in future scans again.");
}

void FolderAccessView::showGrantedFolders()
{
    clearLayout(m_grantedList);
    QWidget *section = m_grantedList->parentWidget();
    const auto &folders = m_manager.grantedFolders();
    if (folders.empty()) {
        m_grantedList->addWidget(emptyStateBox(QStringLiteral("folder.badge.plus"),
            { Palette::accentAmber(), systemColor(SystemColor::Orange) },
            QStringLiteral("No folders granted yet. Grant access to directories you want to scan."),
            QStringLiteral("grantedFoldersEmpty"), section));
        return;
    }
    for (const GrantedFolder &folder : folders) {
        m_grantedList->addWidget(new FolderRow(
            folder, m_home, [this, path = folder.path] { m_reveal.openFolder(entryFolder(path)); },
            [this, folder] { askToRemoveFolder(folder); }, section));
    }
}

void FolderAccessView::showExcludedPaths()
{
    clearLayout(m_excludedList);
    QWidget *section = m_excludedList->parentWidget();
    const auto &paths = m_manager.excludedPaths();
    if (paths.empty()) {
        m_excludedList->addWidget(emptyStateBox(QStringLiteral("checkmark.circle"),
            { Palette::accentGreen(), systemColor(SystemColor::Mint) },
            QStringLiteral("No exclusions. All granted directories will be fully scanned."),
            QStringLiteral("excludedDirectoriesEmpty"), section));
        return;
    }
    for (const ExcludedPath &excluded : paths) {
        m_excludedList->addWidget(new ExcludedRow(
            excluded, m_home,
            [this, path = excluded.path] { m_reveal.openFolder(entryFolder(path)); },
            [this, excluded] { askToRemoveExclusion(excluded); }, section));
    }
}

void FolderAccessView::showCounts()
{
    // One line, whole: where the buttons leave it too little room, the bar gives the counts a row
    // of their own.
    m_counts->setText(
        countsText(m_manager.grantedFolders().size(), m_manager.excludedPaths().size()));
    m_bar->itemsChanged();
}

void FolderAccessView::askToRemoveFolder(const GrantedFolder &folder)
{
    if (m_confirmation)
        return;
    m_folderToRemove = folder;
    m_confirmation = openConfirmation(this, QStringLiteral("Remove Folder Access?"),
        removeFolderMessage(folder), QStringLiteral("Remove"),
        [this](bool confirmed) { finishFolderRemoval(confirmed); });
}

void FolderAccessView::askToRemoveExclusion(const ExcludedPath &excludedPath)
{
    if (m_confirmation)
        return;
    m_exclusionToRemove = excludedPath;
    m_confirmation = openConfirmation(this, QStringLiteral("Remove Exclusion?"),
        removeExclusionMessage(excludedPath), QStringLiteral("Remove"),
        [this](bool confirmed) { finishExclusionRemoval(confirmed); });
}

void FolderAccessView::finishFolderRemoval(bool confirmed)
{
    const std::optional<GrantedFolder> pending = std::move(m_folderToRemove);
    m_folderToRemove.reset();
    m_confirmation.clear();
    if (confirmed && pending)
        m_manager.removeGrantedFolder(pending->id);
}

void FolderAccessView::finishExclusionRemoval(bool confirmed)
{
    const std::optional<ExcludedPath> pending = std::move(m_exclusionToRemove);
    m_exclusionToRemove.reset();
    m_confirmation.clear();
    if (confirmed && pending)
        m_manager.removeExcludedPath(pending->id);
}
