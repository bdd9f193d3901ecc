#pragma once

#include "FixtureHome.h"

#include "analysis/DuplicateHashCache.h"
#include "model/FolderAccessManager.h"
#include "platform/Bookmark.h"
#include "platform/FolderPicker.h"
#include "platform/Notifier.h"
#include "platform/SettingsStore.h"
#include "platform/UsageAnalytics.h"
#include "viewmodel/EngineAdapters.h"
#include "viewmodel/Executor.h"
#include "viewmodel/ScannerViewModel.h"

#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// The folder dialog as a person answers it: each call takes the next scripted answer; none left
// is a cancel.
class ScriptedFolderPicker : public FolderPicker
{
public:
    void answer(std::vector<std::string> folders) { m_answers.push_back(std::move(folders)); }
    std::size_t pending() const { return m_answers.size(); }
    std::optional<std::vector<std::string>> chooseFolders(const FolderPickerRequest &) override;

private:
    std::deque<std::vector<std::string>> m_answers;
};

// Notifications as the desktop would show them, kept for the test to read.
class KeptNotifications : public Notifier
{
public:
    void post(const QString &title, const QString &body, const QString &identifier) override;
    std::vector<QString> titles;
};

// One run of the program below its window on a fixture home: the real settings store, folder
// access manager, hash cache, usage-event file, engines and cleaner, with their files in the
// fixture's XDG folders. restart() drops all of it and builds it again from the same files, as a
// new launch would. GUI thread.
class ProgramSession
{
public:
    explicit ProgramSession(const FixtureHome &home);
    ~ProgramSession();

    ScannerViewModel &viewModel() { return *m_viewModel; }
    FolderAccessManager &folderAccess() { return *m_folderAccess; }
    SettingsStore &settings() { return *m_settings; }
    ScriptedFolderPicker &picker() { return m_picker; }
    DuplicateHashCache &hashCache() { return *m_hashCache; }
    const KeptNotifications &notifications() const { return m_notifier; }

    std::string settingsFile() const;
    std::string hashCacheFile() const;

    void restart();

    // The engines and cleaner set up for the fixture: its home, XDG folders and machine root.
    static EngineScans::Settings scanSettings(const FixtureHome &home);
    static CleanerEnvironment cleanerEnvironment(const FixtureHome &home);

private:
    void start();
    void stop();

    const FixtureHome &m_home;
    ScriptedFolderPicker m_picker;
    KeptNotifications m_notifier;
    Bookmark m_bookmarks;
    SystemClock m_clock;
    ThreadPoolExecutor m_executor { 4 };
    std::unique_ptr<SettingsStore> m_settings;
    std::unique_ptr<StoreSettingsReader> m_settingsReader;
    std::unique_ptr<FileUsageAnalytics> m_analytics;
    std::unique_ptr<FolderAccessManager> m_folderAccess;
    std::shared_ptr<DuplicateHashCache> m_hashCache;
    std::unique_ptr<ScannerViewModel> m_viewModel;
};
