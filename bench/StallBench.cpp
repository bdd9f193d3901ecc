// Measures how long the GUI thread stalls while each section scans and cleans a large tree: the
// window's view model over the real engines and a real worker pool, on a home written by
// quillbay-treegen, with a 1 ms timer on the GUI thread whose lateness is the stall. The tree is
// consumed: every section cleans everything it found (duplicates keep one copy per group).
//
//   quillbay-stallbench HOME            the view model alone (no screen)
//   quillbay-stallbench HOME --window   the real main window, offscreen, showing each section
//                                       while it scans and cleans (the screens' work counts too)
// One line per operation: name, duration, items, longest stall.
//
// The longest stall of an operation is the largest delay of any timer tick past its due time
// while the operation ran; the goal is none over 50 ms.

#include "analysis/DuplicateHashCache.h"
#include "app/AppAppearance.h"
#include "app/AppServices.h"
#include "app/MainView.h"
#include "app/MainWindow.h"
#include "app/QuillbayApp.h"
#include "model/FolderAccessManager.h"
#include "platform/Bookmark.h"
#include "platform/FolderPicker.h"
#include "platform/Notifier.h"
#include "platform/SettingsStore.h"
#include "platform/UsageAnalytics.h"
#include "ui/common/Motion.h"
#include "viewmodel/EngineAdapters.h"
#include "viewmodel/Executor.h"
#include "viewmodel/ScannerViewModel.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>

namespace {

class NoPicker : public FolderPicker
{
public:
    std::optional<std::vector<std::string>> chooseFolders(const FolderPickerRequest &) override
    {
        return std::nullopt;
    }
};

class NoNotifier : public Notifier
{
public:
    void post(const QString &, const QString &, const QString &) override { }
};

// The GUI thread's heartbeat: a 1 ms timer whose largest lateness since reset() is the stall.
class StallMeter
{
public:
    StallMeter()
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(1);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            const qint64 now = m_clock.nsecsElapsed();
            m_longest = std::max(m_longest, now - m_last - 1'000'000);
            m_last = now;
        });
        m_clock.start();
        m_timer.start();
    }

    void reset()
    {
        m_last = m_clock.nsecsElapsed();
        m_longest = 0;
    }
    double longestMilliseconds() const { return double(m_longest) / 1e6; }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    qint64 m_longest = 0;
};

// Runs the event loop until `done` holds, then prints the operation's line.
void measure(StallMeter &meter, const char *name, const std::function<void()> &start,
    const std::function<bool()> &done, const std::function<long()> &count)
{
    QElapsedTimer clock;
    clock.start();
    meter.reset();
    start();
    while (!done())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    // The last results arrive with the state change; let what they queued run too.
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    std::printf("%-28s %9.3f s %8ld items   longest stall %7.1f ms\n", name,
        double(clock.nsecsElapsed()) / 1e9, count(), meter.longestMilliseconds());
    std::fflush(stdout);
}

template <typename List> void selectAll(const List &items)
{
    for (const auto &item : items)
        item->setSelected(true);
}

struct Setup
{
    std::string home;
    QTemporaryDir files;
    EngineScans::Settings scans;
    CleanerEnvironment cleaning = CleanerEnvironment::system();

    explicit Setup(const std::string &homeFolder)
        : home(homeFolder)
    {
        QDir(files.path()).mkpath(QStringLiteral("sysroot"));
        // An empty machine root: no container tool of this machine is run.
        scans.caches.tools
            = { home, files.filePath(QStringLiteral("sysroot")).toStdString(), XdgEnvironment {} };
        scans.caches.docker.searchFolders = scans.caches.tools.executableFolders();
        scans.disk.home = home;
        scans.disk.systemRoot = scans.caches.tools.systemRoot;
        scans.disk.volumePath = home;
        cleaning.home = home;
        cleaning.xdg = {};
        cleaning.docker.searchFolders = scans.caches.docker.searchFolders;
    }
};

// Every section in turn: scan, select everything (duplicates: every copy but the first), clean.
// `show` brings the section's screen up first (nothing without a window).
void runSections(ScannerViewModel &vm, const std::function<void(SidebarSection)> &show)
{
    vm.setNmHideSmall(false);
    vm.setProjHideSmall(false);
    StallMeter meter;
    auto settle = [] {
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    };

    show(SidebarSection::caches);
    settle();
    measure(
        meter, "caches: scan", [&] { vm.startCacheScan(); },
        [&] { return vm.cacheState().isResults(); },
        [&] {
            long n = 0;
            for (const auto &category : vm.categories())
                n += category->items().size();
            return n;
        });
    for (const auto &category : vm.categories())
        selectAll(category->items());
    measure(
        meter, "caches: clean", [&] { vm.cleanSelectedCaches(); },
        [&] { return vm.cacheState().isComplete(); },
        [&] { return long(vm.selectedCacheItems().size()); });
    vm.dismissCacheCompletion();

    show(SidebarSection::nodeModules);
    settle();
    measure(
        meter, "node_modules: scan", [&] { vm.startNodeModulesScan(); },
        [&] { return vm.nmState().isResults(); },
        [&] { return long(vm.nodeModulesItems().size()); });
    selectAll(vm.nodeModulesItems());
    measure(
        meter, "node_modules: clean", [&] { vm.cleanSelectedNodeModules(); },
        [&] { return vm.nmState().isComplete(); },
        [&] { return long(vm.selectedNodeModulesItems().size()); });
    vm.dismissNodeModulesCompletion();

    show(SidebarSection::projectScanner);
    settle();
    measure(
        meter, "projects: scan", [&] { vm.startProjectScan(); },
        [&] { return vm.projState().isResults(); },
        [&] { return long(vm.projectGarbageItems().size()); });
    selectAll(vm.projectGarbageItems());
    measure(
        meter, "projects: clean", [&] { vm.cleanSelectedProjectGarbage(); },
        [&] { return vm.projState().isComplete(); },
        [&] { return long(vm.selectedProjectGarbageItems().size()); });
    vm.dismissProjectCompletion();

    show(SidebarSection::largeFiles);
    settle();
    measure(
        meter, "large files: scan", [&] { vm.startLargeFilesScan(); },
        [&] { return vm.largeFilesState().isResults(); },
        [&] { return long(vm.largeFileItems().size()); });
    selectAll(vm.largeFileItems());
    measure(
        meter, "large files: clean", [&] { vm.cleanSelectedLargeFiles(); },
        [&] { return vm.largeFilesState().isComplete(); },
        [&] { return long(vm.selectedLargeFileItems().size()); });
    vm.dismissLargeFilesCompletion();

    show(SidebarSection::duplicates);
    settle();
    measure(
        meter, "duplicates: scan", [&] { vm.startDuplicateScan(); },
        [&] { return vm.dupState().isResults(); },
        [&] { return long(vm.duplicateGroups().size()); });
    for (const auto &group : vm.duplicateGroups()) {
        for (qsizetype i = 1; i < group->items().size(); ++i)
            group->items().at(i)->setSelected(true);
    }
    measure(
        meter, "duplicates: clean", [&] { vm.cleanSelectedDuplicates(); },
        [&] { return vm.dupState().isComplete(); },
        [&] { return long(vm.selectedDuplicateItems().size()); });
    vm.dismissDuplicatesCompletion();

    show(SidebarSection::diskAnalyzer);
    settle();
    measure(
        meter, "disk analysis", [&] { vm.startDiskAnalysis(); },
        [&] { return vm.diskState().isResults(); },
        [&] { return long(vm.diskSpaceInfo() ? vm.diskSpaceInfo()->categories.size() : 0); });
}

int runHeadless(const std::string &home)
{
    Setup setup(home);
    const QTemporaryDir &files = setup.files;
    SettingsStore settings(files.filePath(QStringLiteral("settings.json")));
    settings.setInteger(QStringLiteral("largeFilesMinSizeMB"), 10);
    StoreSettingsReader settingsReader(&settings);
    Bookmark bookmarks;
    NoPicker picker;
    NoNotifier notifier;
    FileUsageAnalytics analytics(files.filePath(QStringLiteral("usage.jsonl")),
        [] { return QDateTime::currentDateTimeUtc(); });
    FolderAccessManager folderAccess(&settings, &bookmarks, &picker);
    folderAccess.addGrantedFolder(home);
    ThreadPoolExecutor executor;
    SystemClock clock;

    ScannerServices services;
    services.scans = std::make_shared<EngineScans>(setup.scans,
        std::make_shared<DuplicateHashCache>(files.filePath(QStringLiteral("hashes.json"))));
    services.cleaner = std::make_shared<EngineCleaner>(setup.cleaning);
    services.notifier = &notifier;
    services.usageEvents = &analytics;
    services.clock = &clock;
    services.settings = &settingsReader;
    services.access = &bookmarks;
    services.executor = &executor;
    ScannerViewModel vm(std::move(services), &folderAccess);
    runSections(vm, [](SidebarSection) {});
    return 0;
}

int runWindow(QApplication &app, const std::string &home)
{
    Setup setup(home);
    const QTemporaryDir &files = setup.files;
    AppAppearance::apply(app);
    Motion::setEnabled(false);
    AppServices services(AppFiles { files.filePath(QStringLiteral("settings.json")),
                             files.filePath(QStringLiteral("hashes.json")),
                             files.filePath(QStringLiteral("usage.jsonl")) },
        std::make_unique<NoPicker>(), nullptr, std::make_unique<NoNotifier>());
    services.settings().setInteger(QStringLiteral("largeFilesMinSizeMB"), 10);
    services.folderAccessManager().addGrantedFolder(home);
    ThreadPoolExecutor executor;
    services.useEngines(std::make_shared<EngineScans>(setup.scans, services.hashCache()),
        std::make_shared<EngineCleaner>(setup.cleaning), &executor);
    QuillbayApp quillbay(services);
    quillbay.launch();
    MainWindow *window = quillbay.windows().front();
    window->resize(MainWindow::DefaultSize);
    window->mainView()->skipOnboarding();
    ScannerViewModel &vm = window->mainView()->viewModel();
    runSections(vm, [&vm](SidebarSection section) { vm.setSelectedSection(section); });
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    const bool withWindow = argc > 2 && std::strcmp(argv[2], "--window") == 0;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s HOME [--window]\n", argv[0]);
        return 2;
    }
    const std::string home = QDir(QString::fromLocal8Bit(argv[1])).canonicalPath().toStdString();
    return withWindow ? runWindow(app, home) : runHeadless(home);
}
