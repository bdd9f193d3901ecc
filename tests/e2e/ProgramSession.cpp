#include "ProgramSession.h"

#include "platform/ProcessRunner.h"

#include <QDateTime>

std::optional<std::vector<std::string>> ScriptedFolderPicker::chooseFolders(
    const FolderPickerRequest &)
{
    if (m_answers.empty())
        return std::nullopt;
    std::vector<std::string> folders = std::move(m_answers.front());
    m_answers.pop_front();
    return folders;
}

void KeptNotifications::post(const QString &title, const QString &, const QString &)
{
    titles.push_back(title);
}

ProgramSession::ProgramSession(const FixtureHome &home)
    : m_home(home)
{
    start();
}

ProgramSession::~ProgramSession()
{
    stop();
}

std::string ProgramSession::settingsFile() const
{
    return m_home.xdg().configHome + "/Pebblemark/settings.json";
}

std::string ProgramSession::hashCacheFile() const
{
    return m_home.xdg().dataHome + "/Pebblemark/duplicate-hash-cache.json";
}

EngineScans::Settings ProgramSession::scanSettings(const FixtureHome &home)
{
    EngineScans::Settings settings;
    settings.caches.tools = { home.home(), home.systemRoot(), home.xdg() };
    settings.caches.docker.searchFolders = settings.caches.tools.executableFolders();
    settings.caches.docker.runner = std::make_shared<SystemProcessRunner>();
    settings.caches.threadCount = 4;
    settings.workerCount = 4;
    settings.disk.home = home.home();
    settings.disk.xdg = home.xdg();
    settings.disk.systemRoot = home.systemRoot();
    settings.disk.volumePath = home.home();
    settings.disk.workerCount = 4;
    return settings;
}

CleanerEnvironment ProgramSession::cleanerEnvironment(const FixtureHome &home)
{
    CleanerEnvironment cleaning = CleanerEnvironment::system();
    cleaning.home = home.home();
    cleaning.xdg = home.xdg();
    cleaning.docker.searchFolders = scanSettings(home).caches.docker.searchFolders;
    return cleaning;
}

void ProgramSession::start()
{
    m_settings = std::make_unique<SettingsStore>(QString::fromStdString(settingsFile()));
    m_settingsReader = std::make_unique<StoreSettingsReader>(m_settings.get());
    m_analytics = std::make_unique<FileUsageAnalytics>(
        QString::fromStdString(m_home.xdg().dataHome + "/Pebblemark/usage-events.jsonl"),
        [] { return QDateTime::currentDateTimeUtc(); });
    m_folderAccess
        = std::make_unique<FolderAccessManager>(m_settings.get(), &m_bookmarks, &m_picker);
    m_folderAccess->restoreExcludedPaths();
    m_folderAccess->restoreGrantedFolders();
    m_hashCache = std::make_shared<DuplicateHashCache>(QString::fromStdString(hashCacheFile()));

    ScannerServices services;
    services.scans = std::make_shared<EngineScans>(scanSettings(m_home), m_hashCache);
    services.cleaner = std::make_shared<EngineCleaner>(cleanerEnvironment(m_home));
    services.notifier = &m_notifier;
    services.usageEvents = m_analytics.get();
    services.clock = &m_clock;
    services.settings = m_settingsReader.get();
    services.access = &m_bookmarks;
    services.executor = &m_executor;
    m_viewModel = std::make_unique<ScannerViewModel>(std::move(services), m_folderAccess.get());
}

void ProgramSession::stop()
{
    m_viewModel.reset();
    m_hashCache.reset();
    m_folderAccess.reset();
    m_analytics.reset();
    m_settingsReader.reset();
    m_settings.reset();
}

void ProgramSession::restart()
{
    stop();
    start();
}
