// Measures how long the GUI thread stalls while each section scans and cleans a large tree: the
// window's view model over the real engines and a real worker pool, on a home written by
// quillbay-treegen, with a 1 ms timer on the GUI thread whose lateness is the stall. The tree is
// consumed: every section cleans everything it found (duplicates keep one copy per group).
//
//   quillbay-stallbench HOME            the view model alone (no screen)
//   quillbay-stallbench HOME --window   the real main window, offscreen, showing each section
//                                       while it scans and cleans (the screens' work counts too)
// One line per operation: name, duration, items, longest stall, and the longest single event the
// GUI thread handled meanwhile (its receiver's class and the event's type), which names where a
// stall comes from.
//
// The longest stall of an operation is the largest delay of any timer tick past its due time
// while the operation ran; the goal is none over 30 ms.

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
#include <QEvent>
#include <QMetaEnum>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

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

// The application, timing every event it hands out at the outermost level: the longest since
// reset(), whom it went to and, when it painted, the widgets whose paint took longest in it.
class TimedApplication : public QApplication
{
public:
    using QApplication::QApplication;

    bool notify(QObject *receiver, QEvent *event) override
    {
        // Objects living on other threads get their events there: only the GUI thread's count.
        if (QThread::currentThread() != thread())
            return QApplication::notify(receiver, event);
        const auto type = event->type();
        // The receiver may be gone when the event returns: name it first.
        const char *className = receiver->metaObject()->className();
        if (m_depth > 0 && type != QEvent::Paint)
            return QApplication::notify(receiver, event);
        if (m_depth == 0)
            m_paints.clear();
        ++m_depth;
        const qint64 start = m_clock.nsecsElapsed();
        const qint64 cpuStart = m_depth == 1 ? threadCpuNanoseconds() : 0;
        const long faultsStart = m_depth == 1 ? threadMajorFaults() : 0;
        const bool result = QApplication::notify(receiver, event);
        const qint64 took = m_clock.nsecsElapsed() - start;
        --m_depth;
        if (m_depth > 0) {
            m_paints[className] += took;
            return result;
        }
        if (took > m_longest) {
            m_longest = took;
            m_longestCpu = threadCpuNanoseconds() - cpuStart;
            m_longestFaults = threadMajorFaults() - faultsStart;
            m_longestWhat = std::string(className) + " "
                + QMetaEnum::fromType<QEvent::Type>().valueToKey(type) + paintsText();
        }
        return result;
    }

    void reset()
    {
        if (!m_clock.isValid())
            m_clock.start();
        m_longest = 0;
        m_longestCpu = 0;
        m_longestFaults = 0;
        m_longestWhat.clear();
    }
    double longestMilliseconds() const { return double(m_longest) / 1e6; }
    // The GUI thread's own processor time in that event: what is left of it on a machine
    // whose other work takes the processor away in the middle of the event.
    double longestCpuMilliseconds() const { return double(m_longestCpu) / 1e6; }
    // Pages the GUI thread waited to have read from the disk in that event (code or data of a
    // mapped file the kernel had dropped): time off the processor that is the disk's.
    long longestMajorFaults() const { return m_longestFaults; }
    const std::string &longestWhat() const { return m_longestWhat; }

private:
    // The three widget classes whose paints took longest in the event, with their times.
    std::string paintsText() const
    {
        std::vector<std::pair<qint64, std::string>> paints;
        for (const auto &[name, took] : m_paints)
            paints.emplace_back(took, name);
        std::sort(paints.rbegin(), paints.rend());
        std::string text;
        for (std::size_t i = 0; i < paints.size() && i < 3; ++i) {
            char figure[32];
            std::snprintf(figure, sizeof figure, " %.1f ms", double(paints[i].first) / 1e6);
            text += (i == 0 ? " (paint: " : ", ") + paints[i].second + figure;
        }
        return text.empty() ? text : text + ")";
    }

    static qint64 threadCpuNanoseconds()
    {
        timespec now {};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        return qint64(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
    }

    static long threadMajorFaults()
    {
        rusage usage {};
        getrusage(RUSAGE_THREAD, &usage);
        return usage.ru_majflt;
    }

    QElapsedTimer m_clock;
    int m_depth = 0;
    qint64 m_longest = 0;
    qint64 m_longestCpu = 0;
    long m_longestFaults = 0;
    std::string m_longestWhat;
    std::map<std::string, qint64> m_paints; // per widget class, in the current outermost event
};

TimedApplication *timedApp()
{
    return static_cast<TimedApplication *>(QCoreApplication::instance());
}

// Runs the event loop until `done` holds, then prints the operation's line.
void measure(StallMeter &meter, const char *name, const std::function<void()> &start,
    const std::function<bool()> &done, const std::function<long()> &count)
{
    QElapsedTimer clock;
    clock.start();
    meter.reset();
    timedApp()->reset();
    start();
    while (!done())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    // The last results arrive with the state change; let what they queued run too.
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    std::printf("%-20s %8.3f s %5ld items   longest stall %6.1f ms   longest event %6.1f ms "
                "(%.1f ms on the processor, %ld pages read from disk) %s\n",
        name, double(clock.nsecsElapsed()) / 1e9, count(), meter.longestMilliseconds(),
        timedApp()->longestMilliseconds(), timedApp()->longestCpuMilliseconds(),
        timedApp()->longestMajorFaults(), timedApp()->longestWhat().c_str());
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
    TimedApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s HOME [--window]\n", argv[0]);
        return 2;
    }
    const std::string home = QDir(QString::fromLocal8Bit(argv[1])).canonicalPath().toStdString();
    return withWindow ? runWindow(app, home) : runHeadless(home);
}
