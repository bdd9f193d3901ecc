#pragma once

#include "model/ExcludedPath.h"
#include "model/GrantedFolder.h"

#include <QObject>
#include <QUuid>

#include <string>
#include <vector>

class Bookmark;
class FolderPicker;
class SettingsStore;

// The folders the user granted and the directories excluded from every scan, saved in the
// settings store ("grantedFolderBookmarks", "excludedScanPaths") the moment either list changes.
// Shows the two folder dialogs, bookmarks the chosen folders and renews their bookmarks at
// restore. It computes no scan roots: the view model reads both lists at each scan start.
// GUI thread; one per window. Failures are logged (lcFolderAccess) and leave the lists as they
// were; a damaged saved element is logged and skipped, never costing the good ones.
class FolderAccessManager : public QObject
{
    Q_OBJECT

public:
    // Both lists start empty and nothing is read; the creator calls restoreExcludedPaths.
    FolderAccessManager(SettingsStore *settings, Bookmark *bookmarks, FolderPicker *picker,
        QObject *parent = nullptr);

    static const QString GrantedFoldersKey; // "grantedFolderBookmarks"
    static const QString ExcludedPathsKey; // "excludedScanPaths"

    // In the order the folders were granted and the directories excluded.
    const std::vector<GrantedFolder> &grantedFolders() const { return m_grantedFolders; }
    const std::vector<ExcludedPath> &excludedPaths() const { return m_excludedPaths; }

    void restoreExcludedPaths();
    // Rebuilds the list from the saved value, resolving and renewing each bookmark, and saves it.
    void restoreGrantedFolders();

    void grantFolders();
    // Grants one folder (an absolute path, as the dialog gives it). Does not save.
    void addGrantedFolder(const std::string &path);
    void removeGrantedFolder(const QUuid &id);

    void excludeDirectories();
    void removeExcludedPath(const QUuid &id);

    void saveGrantedFolders();
    void saveExcludedPaths();

    // Starts access on every reachable grant whose bookmark resolves and returns the paths on
    // which it started. The caller owns those accesses and ends each with
    // Bookmark::stopAccessing.
    std::vector<std::string> startAccessingGrantedFolders();

signals:
    // Every change to a list notifies, also one that leaves it equal.
    void grantedFoldersChanged();
    void excludedPathsChanged();

private:
    void setGrantedFolders(std::vector<GrantedFolder> folders);

    SettingsStore *m_settings; // not owned; outlives every window
    Bookmark *m_bookmarks; // not owned; outlives the manager
    FolderPicker *m_picker; // not owned; outlives the manager
    std::vector<GrantedFolder> m_grantedFolders;
    std::vector<ExcludedPath> m_excludedPaths;
};
