#pragma once

#include "app/ScreenParts.h"
#include "model/ExcludedPath.h"
#include "model/GrantedFolder.h"

#include <QColor>
#include <QList>
#include <QString>

#include <functional>
#include <string>

class IconTileButton;

// The mark after a granted folder's name: the bookmark's state at the last restore.
enum class FolderStatusMark {
    Stale, // "Stale" with a warning triangle, orange; wins over the other two
    Reachable, // a small green dot
    Unreachable, // "Unreachable" with a crossed circle, red
};

// How a granted folder's row looks: its icon, the icon's colours and its status mark.
struct FolderRowLook
{
    QString symbol;
    QList<QColor> colors;
    FolderStatusMark mark;
};

FolderRowLook folderRowLook(const GrantedFolder &folder);

// The folder an entry stands for. An exclusion of the whole disk is stored as the empty path.
std::string entryFolder(const std::string &storedPath);

// The path a row shows: `home` at the start of the entry's folder becomes "~", at a path
// boundary only.
QString shownEntryPath(const std::string &storedPath, const std::string &home);

// One entry of the Folder Access lists: a card with the entry's icon, its name (with a status
// mark for grants), its shown path shortened in the middle, and two icon buttons, reveal and
// remove, which run the screen's closures. The card's fill follows the pointer. Shows the copy
// it was built with; the screen builds rows anew when a list changes. GUI thread.
class EntryRow : public RoundedCard
{
    Q_OBJECT
public:
    IconTileButton *revealButton() const { return m_reveal; }
    IconTileButton *removeButton() const { return m_remove; }
    bool isHovered() const { return m_isHovered; }

protected:
    EntryRow(Border border, std::function<void()> onReveal, std::function<void()> onRemove,
        const QString &removeHelp, QWidget *parent);

    // Fills the row: `nameLine` is the name, with or without a status mark.
    void build(const QString &symbol, const QList<QColor> &colors, QWidget *nameLine,
        const QString &shownPath);

    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    void setHovered(bool hovered);

    IconTileButton *m_reveal; // owned by the Qt parent
    IconTileButton *m_remove; // owned by the Qt parent
    bool m_isHovered = false;
};

class FolderRow : public EntryRow
{
    Q_OBJECT
public:
    FolderRow(const GrantedFolder &folder, const std::string &home, std::function<void()> onReveal,
        std::function<void()> onRemove, QWidget *parent = nullptr);

    const GrantedFolder &folder() const { return m_folder; }

private:
    GrantedFolder m_folder;
};

class ExcludedRow : public EntryRow
{
    Q_OBJECT
public:
    ExcludedRow(const ExcludedPath &excludedPath, const std::string &home,
        std::function<void()> onReveal, std::function<void()> onRemove, QWidget *parent = nullptr);

    const ExcludedPath &excludedPath() const { return m_excludedPath; }

private:
    ExcludedPath m_excludedPath;
};
