#pragma once

#include "platform/Bookmark.h"
#include "platform/FileManagerReveal.h"
#include "platform/FolderPicker.h"
#include "platform/Notifier.h"
#include "platform/UsageAnalytics.h"
#include "viewmodel/ScannerServices.h"

#include <QObject>
#include <QString>

#include <memory>

class DuplicateHashCache;
class FileManagerReveal;
class FolderAccessManager;
class SettingsStore;

// Where the process keeps its files; empty: the standard XDG locations. Tests point every file
// into a temporary folder.
struct AppFiles
{
    QString settingsFile;
    QString hashCacheFile;
    QString usageEventsFile;
};

// What the process holds once and shares with every window: the settings store, the analytics
// client, the notifier, the access bookmarks, the folder dialog, and, from the first window on,
// the one FolderAccessManager and the one duplicate hash cache. Two windows with managers of their
// own would each save their own stale lists over the other's grants, exclusions and cache; with
// one of each, a change in one window is the other's too. GUI thread; lives until the process
// ends, longer than every window.
class AppServices : public QObject
{
    Q_OBJECT

public:
    // `picker`: the folder dialog (absent: Qt's own dialog). `analytics` and `notifier`: absent,
    // the local usage-event file and the desktop's notification server.
    explicit AppServices(AppFiles files = {}, std::unique_ptr<FolderPicker> picker = {},
        std::unique_ptr<UsageAnalytics> analytics = {}, std::unique_ptr<Notifier> notifier = {},
        QObject *parent = nullptr);
    ~AppServices() override;

    SettingsStore &settings() { return *m_settings; }
    UsageAnalytics &analytics() { return *m_analytics; }
    Notifier &notifier() { return *m_notifier; }
    Bookmark &bookmarks() { return m_bookmarks; }
    FolderPicker &folderPicker() { return *m_picker; }
    // Created on first use: the file manager over the session bus, else the folder opened with
    // the desktop's handler.
    FileManagerReveal &fileManagerReveal();

    // Created on first use, with the saved exclusions loaded at once, as a window's view model
    // would.
    FolderAccessManager &folderAccessManager();
    // Created on first use (it loads its file then); shared with the scan workers.
    const std::shared_ptr<DuplicateHashCache> &hashCache();

    // What every window's view model is built with: the real scans (with the one hash cache), the
    // real cleaner, one worker pool, and the process's notifier, analytics, settings and
    // bookmarks. Created on first use.
    ScannerServices scannerServices();
    // Tests run the windows on their own engines and executor; call before the first window.
    // `executor` is not owned and outlives every window.
    void useEngines(std::shared_ptr<ScanEngines> scans, std::shared_ptr<CleanerEngine> cleaner,
        Executor *executor);

private:
    AppFiles m_files;
    std::unique_ptr<SettingsStore> m_settings;
    std::unique_ptr<UsageAnalytics> m_analytics;
    std::unique_ptr<Notifier> m_notifier;
    std::unique_ptr<FolderPicker> m_picker;
    Bookmark m_bookmarks;
    std::unique_ptr<FileManagerReveal> m_reveal;
    std::unique_ptr<FolderAccessManager> m_folderAccess;
    std::shared_ptr<DuplicateHashCache> m_hashCache;
    std::unique_ptr<Executor> m_ownExecutor;
    Executor *m_executor = nullptr; // m_ownExecutor, or a test's
    std::shared_ptr<ScanEngines> m_scans;
    std::shared_ptr<CleanerEngine> m_cleaner;
    std::unique_ptr<Clock> m_clock;
    std::unique_ptr<SettingsReader> m_settingsReader;
};
