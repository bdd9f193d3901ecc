#pragma once

#include <QObject>
#include <QString>

#include <optional>
#include <string>

class Bookmark;
class FolderPicker;
class SettingsStore;

// The whole-disk grant: one bookmark of the folder chosen in the disk dialog (normally "/"),
// saved under "rootDiskBookmark", restored at launch and held open (counted access) while the
// grant is active. Any failure to restore a saved grant deletes it, so the user grants anew.
// A bookmark that is stale again right after its renewal is such a failure: renewal happens at
// most once per restore. GUI thread; one per window. Failures are logged (lcDiskAccessManager)
// and reported through the boolean results. Destruction ends no access and writes nothing.
class DiskAccessManager : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool hasAccess READ hasAccess NOTIFY hasAccessChanged)

public:
    // Starts without a grant; nothing is read until ensureAccess or restoreAccess.
    DiskAccessManager(SettingsStore *settings, Bookmark *bookmarks, FolderPicker *picker,
        QObject *parent = nullptr);

    static const QString RootDiskBookmarkKey; // "rootDiskBookmark"

    // True only while accessedURL is set and access on it is held.
    bool hasAccess() const { return m_hasAccess; }
    // The path the saved bookmark resolved to, on which this manager holds access.
    const std::optional<std::string> &accessedURL() const { return m_accessedURL; }

    // Keeps an active grant; otherwise restores the saved one.
    bool ensureAccess();
    bool restoreAccess();
    // Shows the disk dialog; true when the chosen folder was saved and its access is active.
    bool requestAccess();
    void stopAccess();
    void revokeAccess();
    // Saves a bookmark of `path` as the grant; uses no state of the manager.
    bool saveBookmark(const std::string &path);

signals:
    void hasAccessChanged();
    void accessedURLChanged();

private:
    enum class Renewal { Allowed, Spent };
    bool restore(Renewal renewal);
    void setAccess(std::optional<std::string> url, bool hasAccess);

    SettingsStore *m_settings; // not owned; outlives every window
    Bookmark *m_bookmarks; // not owned; outlives the manager
    FolderPicker *m_picker; // not owned; outlives the manager
    bool m_hasAccess = false;
    std::optional<std::string> m_accessedURL;
};
