#include "GalleryRegistry.h"

#include "engines/CacheCategoryData.h"
#include "model/FolderAccessManager.h"
#include "platform/Bookmark.h"
#include "platform/FolderPicker.h"
#include "platform/Notifier.h"
#include "platform/SettingsStore.h"
#include "platform/UsageAnalytics.h"
#include "ui/caches/CachesFlowView.h"
#include "ui/caches/CachesPresentation.h"
#include "ui/caches/CategoryRow.h"
#include "ui/caches/CleanupItemRow.h"
#include "ui/caches/ResultsView.h"
#include "ui/caches/ScanningView.h"
#include "ui/common/CleaningView.h"
#include "viewmodel/Executor.h"
#include "viewmodel/ScannerViewModel.h"

#include <QCoreApplication>
#include <QDir>
#include <QEnterEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <deque>
#include <memory>

namespace {

// Decimal megabytes, so 2100 * MB is 2'100'000'000 bytes.
constexpr std::int64_t MB = 1'000'000;

// Scans that find a fixed set of caches under the gallery's home, and a cleaner that touches no
// file: each item is gone with its size freed.
class SeededScans : public ScanEngines
{
public:
    // Returned as it stands by every scanCaches call; scanTo replaces it before each scan.
    std::vector<CacheCategoryData> result;
    std::vector<ScannerService::ScanProgress> events; // sent before the result

    // Sends every stored event in order on the calling thread, then returns the result. The roots
    // and the cancellation token are ignored, so a stop never cuts a scan short.
    std::vector<CacheCategoryData> scanCaches(const ScanRoots &, const PathSet &,
        const ScannerService::ProgressCallback &progress, const CancellationToken &) override
    {
        for (const ScannerService::ScanProgress &event : events)
            progress(event);
        return result;
    }
    // The remaining scans report nothing; the two that return a value give an empty one.
    void scanNodeModules(const ScanRoots &, const PathSet &, const CancellationToken &,
        const NodeModulesScanner::FindCallback &,
        const NodeModulesScanner::ProgressCallback &) override
    {
    }
    void scanProjects(const ScanRoots &, const PathSet &, const CancellationToken &,
        const ProjectScanner::FindCallback &, const ProjectScanner::ProgressCallback &) override
    {
    }
    void scanLargeFiles(std::int64_t, const ScanRoots &, const PathSet &, const CancellationToken &,
        const LargeFileScanner::FindCallback &, const LargeFileScanner::ProgressCallback &) override
    {
    }
    std::vector<DuplicateScanner::Group> scanDuplicates(const ScanRoots &, const PathSet &,
        const DuplicateScanner::ProgressCallback &, const CancellationToken &) override
    {
        return {};
    }
    DiskSpaceInfo analyzeDisk(const ScanRoots &, const PathSet &, const CancellationToken &,
        const DiskSpaceService::ProgressCallback &) override
    {
        return {};
    }
};

class PretendCleaner : public CleanerEngine
{
public:
    // Every delete path reports its item removed with its whole size freed, and nothing on disk is
    // touched.
    CleanOutcome deleteCacheItem(
        const CacheItemData &item, const CleanerService::Progress &) override
    {
        return gone(item.path, item.size);
    }
    CleanOutcome runDockerCleanup(const CacheItemData &item) override
    {
        return gone(item.path, item.size);
    }
    std::shared_ptr<CleanerService::FolderCleaning> beginFolderCleaning(
        const ScanRoots &roots) override
    {
        // Built from a default CleanerEnvironment and the given roots.
        return std::make_shared<CleanerService::FolderCleaning>(CleanerEnvironment {}, roots);
    }
    CleanOutcome deleteNodeModules(const CleanerService::NodeModulesData &item,
        CleanerService::FolderCleaning &, const CleanerService::Progress &) override
    {
        return gone(item.nodeModulesPath, item.size);
    }
    CleanOutcome deleteProjectGarbage(const CleanerService::ProjectGarbageData &item,
        CleanerService::FolderCleaning &, const CleanerService::Progress &) override
    {
        return gone(item.folderPath, item.size);
    }
    CleanOutcome deleteFile(const std::string &path, std::int64_t size,
        const std::optional<FileIdentity> &, CleanerService::FileCleaning &) override
    {
        return gone(path, size);
    }
    // Returns no outcomes at all for duplicate copies.
    std::vector<CleanOutcome> deleteDuplicateCopies(
        const std::vector<CleanerService::DuplicateCopy> &) override
    {
        return {};
    }
    std::int64_t remainingSize(const std::string &) override { return 0; } // everything goes

private:
    // Sets only path, Removed status and freed bytes; the rest of the outcome keeps its defaults.
    static CleanOutcome gone(const std::string &path, std::int64_t size)
    {
        CleanOutcome outcome;
        outcome.path = path;
        outcome.status = CleanOutcome::Status::Removed;
        outcome.freedBytes = size;
        return outcome;
    }
};

class QuietNotifier : public Notifier
{
public:
    void post(const QString &, const QString &, const QString &) override { }
};

class QuietAnalytics : public UsageAnalytics
{
public:
    void start() override { }
    void logEvent(const QString &, const QVariantMap &) override { }
};

// Returns the same instant on every call, so anything shown from the clock is identical across
// runs.
class FixedClock : public Clock
{
public:
    QDateTime now() const override { return QDateTime(QDate(2026, 1, 5), QTime(9, 0), Qt::UTC); }
};

// Reports every key as unset.
class NoSettings : public SettingsReader
{
public:
    std::optional<SettingsValue> value(const QString &) const override { return std::nullopt; }
};

class NoPicker : public FolderPicker
{
public:
    std::optional<std::vector<std::string>> chooseFolders(const FolderPickerRequest &) override
    {
        return std::nullopt;
    }
};

// Runs posted jobs when the page says so, on the GUI thread: the pictures never depend on timing.
class StepExecutor : public Executor
{
public:
    // Only queues the job; the run tag is ignored.
    void post(std::function<void()> job, std::shared_ptr<RunTag>) override
    {
        m_jobs.push_back(std::move(job));
    }
    // Does nothing, so jobs of an abandoned run remain queued and still run at the next runAll.
    void abandon(const std::shared_ptr<RunTag> &) override { }
    // Loops until the queue is empty, so jobs posted by a running job run in the same call. Each
    // job is moved out and popped before it is called, so a job that posts more never disturbs the
    // one executing.
    void runAll()
    {
        while (!m_jobs.empty()) {
            auto job = std::move(m_jobs.front());
            m_jobs.pop_front();
            job();
        }
    }

private:
    std::deque<std::function<void()>> m_jobs;
};

// A view model on seeded scans with a granted home folder in a temporary directory, and the
// section showing it. The page owns everything; its children go first, then the view model.
class CachesPage : public QWidget
{
public:
    // m_dir is declared before m_settings, and m_access after the store, bookmarks and picker, so
    // each initialiser here sees constructed arguments.
    CachesPage()
        : m_settings(m_dir.filePath(QStringLiteral("settings.json")))
        , m_access(&m_settings, &m_bookmarks, &m_picker)
    {
        QDir(m_dir.path()).mkpath(QStringLiteral("home"));
        home = QDir(m_dir.path()).filePath(QStringLiteral("home")).toStdString();
        // The home folder is created and granted before the view model is built, so the view model
        // starts with a granted root.
        m_access.addGrantedFolder(home);
        ScannerServices services;
        // The page keeps its own pointer to the scans so scanTo can change result and events after
        // the view model holds them.
        services.scans = m_scans;
        services.cleaner = std::make_shared<PretendCleaner>();
        services.notifier = &m_notifier;
        services.usageEvents = &m_analytics;
        services.clock = &m_clock;
        services.settings = &m_noSettings;
        services.access = &m_bookmarks;
        services.executor = &m_executor;
        viewModel = std::make_unique<ScannerViewModel>(std::move(services), &m_access);
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        router = new CachesFlowView(viewModel.get(), home, this);
        layout->addWidget(router);
    }
    ~CachesPage() override
    {
        delete router;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        viewModel.reset();
    }

    // Scans to the seeded findings and shows the results, the scan sending `events` on the way.
    void scanTo(std::vector<CacheCategoryData> result,
        std::vector<ScannerService::ScanProgress> events = {})
    {
        // Must be set before settle runs the queued scan job, which is when scanCaches reads them.
        m_scans->result = std::move(result);
        m_scans->events = std::move(events);
        viewModel->startCacheScan();
        settle();
    }
    // Runs the queued jobs, delivers the events they posted back to the GUI thread, then carries
    // out deferred deletes so replaced screens are gone. Jobs posted while those events are
    // delivered stay queued until the next call.
    void settle()
    {
        m_executor.runAll();
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Item paths are relative to home and joined with "/": ".npm" becomes home + "/.npm". Paths
    // starting with docker: are kept as they are and flagged; only the first item gets
    // firstDescription.
    CacheCategoryData category(const std::string &name,
        const std::vector<std::tuple<std::string, std::string, std::int64_t>> &items,
        const QString &firstDescription = {}) const
    {
        CacheCategoryData data { name, "folder", {} };
        for (const auto &[item, path, size] : items) {
            const bool docker = path.starts_with("docker:");
            data.items.push_back({ item, docker ? path : home + "/" + path, size, docker,
                data.items.empty() ? firstDescription : QString() });
        }
        return data;
    }

    // Five categories, the container one first, which the unmeasured results page erases; Node.js
    // totals 1840 + 612 + 420 = 2872 MB.
    std::vector<CacheCategoryData> seededFindings() const
    {
        return {
            category("Docker",
                { { "Images", "docker:images", 2100 * MB },
                    { "Build Cache", "docker:buildcache", 950 * MB } }),
            category("Node.js",
                { { "npm cache", ".npm", 1840 * MB },
                    { "pnpm store", ".local/share/pnpm/store", 612 * MB },
                    { "Yarn cache", ".cache/yarn", 420 * MB } },
                QStringLiteral("Packages npm keeps after installing them. npm downloads them again "
                               "when a project needs them.")),
            category("Rust",
                { { "Cargo registry", ".cargo/registry", 1310 * MB },
                    { "Cargo git cache", ".cargo/git", 180 * MB } }),
            category("Python", { { "pip cache", ".cache/pip", 740 * MB } }),
            category("Go", { { "Go build cache", ".cache/go-build", 96 * MB } }),
        };
    }

    std::unique_ptr<ScannerViewModel> viewModel;
    // Deleted in the destructor, ahead of the view model.
    CachesFlowView *router; // owned by this widget
    std::string home;

private:
    QTemporaryDir m_dir;
    SettingsStore m_settings;
    Bookmark m_bookmarks;
    NoPicker m_picker;
    FolderAccessManager m_access;
    std::shared_ptr<SeededScans> m_scans = std::make_shared<SeededScans>();
    QuietNotifier m_notifier;
    QuietAnalytics m_analytics;
    FixedClock m_clock;
    NoSettings m_noSettings;
    StepExecutor m_executor;
};

// The container tool's daemon did not answer: its data could not be measured.
ScannerService::ScanProgress dockerUnmeasured()
{
    // The category name matches the first seeded category's name.
    return { "Docker", std::nullopt, std::nullopt, true,
        DockerService::MeasureFailure {
            DockerService::MeasureFailure::Reason::NoAnswer, std::chrono::seconds(30) } };
}

// Selects the first item of each of the first three categories, so the bottom bar shows a part.
void selectSome(ScannerViewModel &vm)
{
    // The min stops at fewer than three categories, as on the one-category page. Each selected
    // category must have an item, since front() is taken without a check.
    for (qsizetype i = 0; i < std::min<qsizetype>(3, vm.categories().size()); ++i)
        vm.categories()[i]->items().front()->setSelected(true);
}

QWidget *resultsPage(bool scrolledToList)
{
    auto *page = new CachesPage;
    page->scanTo(page->seededFindings());
    selectSome(*page->viewModel);
    if (scrolledToList) {
        // Without a scroll area of that name the page is returned unscrolled.
        if (auto *scroll = page->findChild<QScrollArea *>(QStringLiteral("resultsScroll"))) {
            // Scroll once the page has its size, so the category list starts at the top.
            QObject::connect(scroll->verticalScrollBar(), &QScrollBar::rangeChanged, scroll,
                [scroll](int, int max) {
                    const auto *list = scroll->findChild<QWidget *>(QStringLiteral("categoryList"));
                    // Without a category list the target is max, the bottom. The target is 8
                    // pixels above the list, clamped to max: a list at 420 with max 300 scrolls to
                    // 300.
                    const int top = list ? list->mapTo(scroll->widget(), QPoint(0, 0)).y() : max;
                    scroll->verticalScrollBar()->setValue(std::min(max, top - 8));
                });
        }
    }
    return page;
}

// Puts the pointer over `widget` as far as its hover looks are concerned.
void pretendHover(QWidget *widget)
{
    // Local, window and screen positions are all (4, 4); sendEvent delivers it at once.
    QEnterEvent enter(QPointF(4, 4), QPointF(4, 4), QPointF(4, 4));
    QCoreApplication::sendEvent(widget, &enter);
}

// Three cards as the results list shows them: one hovered with a hovered item row, one
// collapsed, one hovered while collapsed.
QWidget *cardsPage(const CachesPage &seed)
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(12, 24, 12, 24);
    layout->setSpacing(0);
    const std::vector<CacheCategoryData> findings = seed.seededFindings();
    // Needs at least three findings; the seeded set has five.
    for (std::size_t i = 0; i < 3; ++i) {
        auto *row = new CategoryRow(CacheRecords::buildCategory(findings[i]), seed.home, page);
        layout->addWidget(row);
        if (i == 0) {
            pretendHover(row);
            if (!row->itemRows().isEmpty())
                pretendHover(row->itemRows().front());
        } else {
            // The second and third cards are collapsed, and only the third is hovered.
            row->setExpanded(false);
            if (i == 2)
                pretendHover(row);
        }
    }
    // The stretch keeps the cards packed at the top.
    layout->addStretch(1);
    return page;
}

} // namespace

void registerCachesPages(GalleryRegistry &registry)
{
    // A page before any scan; every builder here ignores its size.
    registry.add(QStringLiteral("caches-idle"), [](const QSize &) { return new CachesPage; });
    registry.add(QStringLiteral("caches-scanning"), [](const QSize &) {
        // The router hands the scanning screen these values half way through a scan.
        return new ScanningView(
            { QStringLiteral("Node.js"), QStringLiteral("Rust"), QStringLiteral("Python"),
                QStringLiteral("Go") },
            2890 * MB, QStringLiteral("Docker, Android, IDE Caches"), [] {},
            CachesPresentation::sectionColors());
    });
    registry.add(QStringLiteral("caches-scanning-started"), [](const QSize &) {
        auto *page = new CachesPage;
        // Never settled, so the scan job stays queued and no result ever arrives.
        page->viewModel->startCacheScan();
        return page;
    });
    registry.add(QStringLiteral("caches-scanning-many-chips"), [](const QSize &) {
        // Thirteen chips and no text, to show how the chips wrap.
        return new ScanningView(
            { QStringLiteral("Docker"), QStringLiteral("Node.js"), QStringLiteral("Android"),
                QStringLiteral("Rust"), QStringLiteral("IDE Caches"), QStringLiteral("Python"),
                QStringLiteral("Go"), QStringLiteral("Homebrew"), QStringLiteral("Flutter"),
                QStringLiteral("Ruby"), QStringLiteral("Maven"), QStringLiteral("General"),
                QStringLiteral("Colima") },
            14'200 * MB, {}, [] {}, CachesPresentation::sectionColors());
    });
    registry.add(
        QStringLiteral("caches-results"), [](const QSize &) { return resultsPage(false); });
    registry.add(
        QStringLiteral("caches-results-list"), [](const QSize &) { return resultsPage(true); });
    // Beside caches, rows whose deletion removes a tool, an environment and volumes' data;
    // `selectThem`: those rows are selected too, else only caches are.
    const auto notOnlyCaches = [](bool selectThem) {
        auto *page = new CachesPage;
        std::vector<CacheCategoryData> findings = page->seededFindings();
        // The added row carries the docker flag, like the other items of the first category.
        findings.front().items.push_back({ "Volumes", "docker:volumes", 3400 * MB, true, {} });
        for (CacheCategoryData &category : findings) {
            if (category.name != "Python")
                continue;
            // Built through page->category so the two paths are joined with home, then appended to
            // the seeded Python category.
            for (auto &item : page->category("Python",
                                      { { "pipx venvs", ".local/share/pipx/venvs", 310 * MB },
                                          { "Conda envs", ".conda/envs", 2250 * MB } })
                                  .items)
                category.items.push_back(std::move(item));
        }
        page->scanTo(std::move(findings));
        // selectSome picks the first item of the first three categories, none of which is one of
        // these three rows, so after the loop they hold exactly selectThem.
        selectSome(*page->viewModel);
        for (const auto &category : page->viewModel->categories()) {
            for (const auto &item : category->items()) {
                if (item->name() == "Volumes" || item->name() == "pipx venvs"
                    || item->name() == "Conda envs")
                    item->setSelected(selectThem);
            }
        }
        return page;
    };
    registry.add(QStringLiteral("caches-results-not-only-caches"),
        [notOnlyCaches](const QSize &) { return notOnlyCaches(true); });
    registry.add(QStringLiteral("caches-results-not-only-caches-listed"),
        [notOnlyCaches](const QSize &) { return notOnlyCaches(false); });
    registry.add(QStringLiteral("caches-category-cards"), [](const QSize &) {
        auto *page = new CachesPage;
        // The router is hidden but kept, so the view model and its screens still exist; the cards
        // reuse only the page's findings and home.
        auto *layout = static_cast<QVBoxLayout *>(page->layout());
        page->router->hide();
        layout->addWidget(cardsPage(*page));
        return page;
    });
    registry.add(QStringLiteral("caches-results-one-category"), [](const QSize &) {
        auto *page = new CachesPage;
        page->scanTo({ page->category("Python", { { "pip cache", ".cache/pip", 740 * MB } }) });
        return page;
    });
    registry.add(QStringLiteral("caches-stopped"), [](const QSize &) {
        // The scan is started and stopped before any job runs; settle then runs whatever the start
        // queued.
        auto *page = new CachesPage;
        page->viewModel->startCacheScan();
        page->viewModel->stopCacheScan();
        page->settle();
        return page;
    });
    registry.add(QStringLiteral("caches-clean"), [](const QSize &) {
        auto *page = new CachesPage;
        // An empty result: the scan finds no caches at all.
        page->scanTo({});
        return page;
    });
    registry.add(QStringLiteral("caches-unmeasured"), [](const QSize &) {
        auto *page = new CachesPage;
        // No findings, with only the unmeasured event sent during the scan.
        page->scanTo({}, { dockerUnmeasured() });
        return page;
    });
    registry.add(QStringLiteral("caches-results-unmeasured"), [](const QSize &) {
        auto *page = new CachesPage;
        std::vector<CacheCategoryData> findings = page->seededFindings();
        findings.erase(findings.begin()); // the container data, which could not be measured
        page->scanTo(std::move(findings), { dockerUnmeasured() });
        selectSome(*page->viewModel);
        return page;
    });
    registry.add(QStringLiteral("caches-cleaning"), [](const QSize &) {
        auto *page = new CachesPage;
        page->scanTo(page->seededFindings());
        selectSome(*page->viewModel);
        // No settle follows, so the clean jobs stay queued. If the current screen is a
        // CleaningView it gets a fixed item and progress; any other screen is left as it is.
        page->viewModel->cleanSelectedCaches();
        // The cleaning screen as the router shows it when the second of three items reports.
        if (auto *screen = qobject_cast<CleaningView *>(page->router->currentScreen())) {
            screen->setItemName(QStringLiteral("Images"));
            screen->setProgress(0.45);
        }
        return page;
    });
    registry.add(QStringLiteral("caches-completion"), [](const QSize &) {
        auto *page = new CachesPage;
        page->scanTo(page->seededFindings());
        selectSome(*page->viewModel);
        page->viewModel->cleanSelectedCaches();
        // Settling runs the clean jobs, and PretendCleaner reports each selected item removed.
        page->settle();
        return page;
    });
}
