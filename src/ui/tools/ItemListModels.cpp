/*
 * Serves the large-file and node_modules lists to the row list. The base class answers Qt's row
 * count and its display and check roles. Each subclass holds the records and builds an ItemRowData
 * from a record each time a row is asked for. Setting items resets the whole model; toggling flips
 * the shared record in place and emits no model signal itself.
 */
#include "ui/tools/ItemListModels.h"

#include "platform/PathComponents.h"

#include "platform/HomePath.h"
#include "platform/PathText.h"
#include "ui/tools/ToolTexts.h"

// For example, "a/b.txt" gives the parent of the path, while "b.txt" gives an empty string.
std::string parentFolder(const std::string &path)
{
    // A bare name has no folder to show.
    return path.find('/') == std::string::npos ? std::string() : PathComponents::parent(path);
}

ItemRowModel::ItemRowModel(std::string home, QObject *parent)
    : QAbstractListModel(parent)
    , m_home(std::move(home))
{
}

int ItemRowModel::rowCount(const QModelIndex &parent) const
{
    // The list is flat, so an index with a valid parent has no rows under it.
    return parent.isValid() ? 0 : m_count;
}

QVariant ItemRowModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_count)
        return {};
    if (role == Qt::DisplayRole)
        return rowData(index.row()).title;
    if (role == Qt::CheckStateRole)
        return rowData(index.row()).isSelected ? Qt::Checked : Qt::Unchecked;
    return {};
}

// Setters call this between beginResetModel and endResetModel, so views see the new count only as
// part of the reset.
void ItemRowModel::resetCount(int count)
{
    m_count = count;
}

LargeFileListModel::LargeFileListModel(std::string home, QObject *parent)
    : ItemRowModel(std::move(home), parent)
{
}

QString withOtherNamesMark()
{
    return QStringLiteral("FREED ONLY WITH ITS OTHER NAMES");
}

QString keptByAnotherNameMark()
{
    return QStringLiteral("KEPT BY ANOTHER NAME");
}

void LargeFileListModel::setItems(LargeFileItemList items)
{
    beginResetModel();
    m_items = std::move(items);
    resetCount(static_cast<int>(m_items.size()));
    endResetModel();
}

// The size shown is the figure from m_figures, not the record's own size. So a row's size and mark
// follow whatever figures were set last.
ItemRowData LargeFileListModel::rowData(int row) const
{
    const LargeFileItem &item = *m_items.at(row);
    const QString name = pathText(item.name());
    const LargeFileFigures::Figure figure = m_figures.of(item);
    QString mark;
    if (figure.mark == LargeFileFigures::Figure::Mark::WithOtherNames)
        mark = withOtherNamesMark();
    else if (figure.mark == LargeFileFigures::Figure::Mark::KeptByAnotherName)
        mark = keptByAnotherNameMark();
    // The location is the name's parent folder with the home folder abbreviated. The symbol is
    // chosen from the name's lower-cased extension.
    return { name, abbreviateHome(parentFolder(item.path()), m_home), figure.bytes,
        item.lastModified(), item.isSelected(), largeFileIconName(lowerExtension(name)), mark };
}

void LargeFileListModel::toggle(int row)
{
    LargeFileItem &item = *m_items.at(row);
    item.setSelected(!item.isSelected());
}

std::string LargeFileListModel::revealPath(int row) const
{
    return m_items.at(row)->path();
}

NodeModulesListModel::NodeModulesListModel(std::string home, QObject *parent)
    : ItemRowModel(std::move(home), parent)
{
}

void NodeModulesListModel::setItems(NodeModulesItemList items)
{
    beginResetModel();
    m_items = std::move(items);
    resetCount(static_cast<int>(m_items.size()));
    endResetModel();
}

ItemRowData NodeModulesListModel::rowData(int row) const
{
    const NodeModulesItem &item = *m_items.at(row);
    QString mark;
    // Either test may be unset. When both match, the global install mark wins.
    if (m_isGlobalInstall && m_isGlobalInstall(item))
        mark = globalInstallMark();
    else if (m_isToolInstall && m_isToolInstall(item))
        mark = toolInstallMark();
    return { pathText(item.projectName()), abbreviateHome(item.projectPath(), m_home), item.size(),
        item.lastModified(), item.isSelected(), QStringLiteral("folder.fill"), mark };
}

void NodeModulesListModel::toggle(int row)
{
    NodeModulesItem &item = *m_items.at(row);
    item.setSelected(!item.isSelected());
}

std::string NodeModulesListModel::revealPath(int row) const
{
    // Reveal opens the node_modules folder itself, while the row's location shows the project's
    // path.
    return m_items.at(row)->nodeModulesPath();
}
