#pragma once

#include "model/LargeFileItem.h"
#include "model/NodeModulesItem.h"
#include "viewmodel/LargeFileFigures.h"

#include <QAbstractListModel>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// What one large-file or node_modules row shows, read from its record when the row is painted.
struct ItemRowData
{
    QString title;
    QString location; // in home form
    std::int64_t size = 0;
    std::optional<std::int64_t> lastModified; // whole seconds since 1970
    bool isSelected = false;
    QString symbol;
    QString mark; // a few upper-case words shown in a capsule after the title; empty: none
};

// The rows of a large-file or node_modules list: a snapshot of the list the screen shows, in its
// order, holding the shared records. Setting a list resets the model in one step; the records'
// own changes (size, date, selection) reach the screen through a RecordWatcher, and the rows read
// the records when they are painted. GUI thread only.
class ItemRowModel : public QAbstractListModel
{
    Q_OBJECT
public:
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    // Qt::DisplayRole: the row's title; Qt::CheckStateRole: its selection.
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    virtual ItemRowData rowData(int row) const = 0;
    // Flips the record's selection.
    virtual void toggle(int row) = 0;
    // The path the row's reveal button shows in the file manager.
    virtual std::string revealPath(int row) const = 0;

protected:
    explicit ItemRowModel(std::string home, QObject *parent);
    void resetCount(int count);

    std::string m_home;

private:
    int m_count = 0;
};

// A row's size is its figure, what ticking it frees, as the view model works it out
// (LargeFileFigures): the screen sets the figures again whenever the ticks or the list change. A
// name of a file whose other names are all listed is marked as freeing space only with them; a
// name whose file has a name outside the list is marked as kept by another name.
class LargeFileListModel final : public ItemRowModel
{
    Q_OBJECT
public:
    // `home` is the folder shown as "~".
    explicit LargeFileListModel(std::string home, QObject *parent = nullptr);

    void setItems(LargeFileItemList items);
    const LargeFileItemList &items() const { return m_items; }
    // Read when the rows are painted next.
    void setFigures(LargeFileFigures figures) { m_figures = std::move(figures); }
    const LargeFileFigures &figures() const { return m_figures; }

    ItemRowData rowData(int row) const override;
    void toggle(int row) override;
    std::string revealPath(int row) const override;

private:
    LargeFileItemList m_items;
    LargeFileFigures m_figures;
};

// The marks of a large file with several names: at a name whose other names are all listed, and
// at a name whose file has a name outside the list.
QString withOtherNamesMark();
QString keptByAnotherNameMark();

class NodeModulesListModel final : public ItemRowModel
{
    Q_OBJECT
public:
    // Whether a folder is a tool's global install, whose row carries a mark saying so.
    using GlobalInstallTest = std::function<bool(const NodeModulesItem &)>;

    explicit NodeModulesListModel(std::string home, QObject *parent = nullptr);
    void setGlobalInstallTest(GlobalInstallTest test) { m_isGlobalInstall = std::move(test); }
    // Whether a folder is an editor's or tool's own install, whose row carries a mark of its own.
    void setToolInstallTest(GlobalInstallTest test) { m_isToolInstall = std::move(test); }

    void setItems(NodeModulesItemList items);
    const NodeModulesItemList &items() const { return m_items; }

    ItemRowData rowData(int row) const override;
    void toggle(int row) override;
    std::string revealPath(int row) const override;

private:
    NodeModulesItemList m_items;
    GlobalInstallTest m_isGlobalInstall;
    GlobalInstallTest m_isToolInstall;
};

// The folder that holds `path`: the path without its last component ("/" for a file at the root).
std::string parentFolder(const std::string &path);
