#include "app/AppServices.h"

#include "analysis/DuplicateHashCache.h"
#include "app/FileDialogFolderPicker.h"
#include "model/FolderAccessManager.h"
#include "model/PathConstants.h"
#include "platform/FileManagerReveal.h"
#include "platform/Notifier.h"
#include "platform/SettingsStore.h"
#include "platform/UsageAnalytics.h"
#include "viewmodel/EngineAdapters.h"
#include "viewmodel/Executor.h"

#include <QDesktopServices>

#include <QDateTime>
#include <QDesktopServices>

AppServices::AppServices(AppFiles files, std::unique_ptr<FolderPicker> picker,
    std::unique_ptr<UsageAnalytics> analytics, std::unique_ptr<Notifier> notifier, QObject *parent)
    : QObject(parent)
    , m_files(std::move(files))
    , m_settings(m_files.settingsFile.isEmpty()
              ? std::make_unique<SettingsStore>()
              : std::make_unique<SettingsStore>(m_files.settingsFile))
    , m_analytics(std::move(analytics))
    , m_notifier(std::move(notifier))
    , m_picker(std::move(picker))
{
    if (!m_analytics) {
        m_analytics = m_files.usageEventsFile.isEmpty()
            ? std::make_unique<FileUsageAnalytics>()
            : std::make_unique<FileUsageAnalytics>(
                m_files.usageEventsFile, [] { return QDateTime::currentDateTimeUtc(); });
    }
    if (!m_notifier)
        m_notifier = std::make_unique<DBusNotifier>();
    if (!m_picker)
        m_picker = std::make_unique<FileDialogFolderPicker>();
}

AppServices::~AppServices()
{
    // The managers hold pointers into the store, the bookmarks and the picker: they go first.
    m_folderAccess.reset();
}

FolderAccessManager &AppServices::folderAccessManager()
{
    if (!m_folderAccess) {
        m_folderAccess
            = std::make_unique<FolderAccessManager>(m_settings.get(), &m_bookmarks, m_picker.get());
        m_folderAccess->restoreExcludedPaths();
    }
    return *m_folderAccess;
}

const std::shared_ptr<DuplicateHashCache> &AppServices::hashCache()
{
    if (!m_hashCache) {
        m_hashCache = m_files.hashCacheFile.isEmpty()
            ? std::make_shared<DuplicateHashCache>()
            : std::make_shared<DuplicateHashCache>(m_files.hashCacheFile);
    }
    return m_hashCache;
}

void AppServices::useEngines(
    std::shared_ptr<ScanEngines> scans, std::shared_ptr<CleanerEngine> cleaner, Executor *executor)
{
    m_scans = std::move(scans);
    m_cleaner = std::move(cleaner);
    m_executor = executor;
}

ScannerServices AppServices::scannerServices()
{
    if (!m_executor) {
        m_ownExecutor = std::make_unique<ThreadPoolExecutor>();
        m_executor = m_ownExecutor.get();
    }
    // One reading of where the tools keep global installs, for the list's mark and filter, the
    // project scan and the cleaner alike.
    const auto globalPackages = GlobalPackageFolders::system(PathConstants::homeDirectory());
    if (!m_scans) {
        EngineScans::Settings settings;
        settings.globalPackages = globalPackages;
        m_scans = std::make_shared<EngineScans>(std::move(settings), hashCache());
    }
    if (!m_cleaner) {
        CleanerEnvironment environment = CleanerEnvironment::system();
        environment.globalPackages = globalPackages;
        m_cleaner = std::make_shared<EngineCleaner>(std::move(environment));
    }
    if (!m_clock)
        m_clock = std::make_unique<SystemClock>();
    if (!m_settingsReader)
        m_settingsReader = std::make_unique<StoreSettingsReader>(m_settings.get());
    ScannerServices services;
    services.scans = m_scans;
    services.cleaner = m_cleaner;
    services.notifier = m_notifier.get();
    services.usageEvents = m_analytics.get();
    services.clock = m_clock.get();
    services.settings = m_settingsReader.get();
    services.access = &m_bookmarks;
    services.executor = m_executor;
    services.globalPackages = globalPackages;
    return services;
}

FileManagerReveal &AppServices::fileManagerReveal()
{
    if (!m_reveal) {
        m_reveal = std::make_unique<DBusFileManagerReveal>(
            [](const QUrl &folder) { QDesktopServices::openUrl(folder); });
    }
    return *m_reveal;
}
