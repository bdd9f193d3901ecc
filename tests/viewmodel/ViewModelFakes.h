#pragma once

#include "model/DiskAccessManager.h"
#include "model/FolderAccessManager.h"
#include "platform/Bookmark.h"
#include "platform/FolderPicker.h"
#include "platform/Notifier.h"
#include "platform/SettingsStore.h"
#include "platform/UsageAnalytics.h"
#include "support/TempTree.h"
#include "viewmodel/Executor.h"
#include "viewmodel/ScannerServices.h"
#include "viewmodel/ScannerViewModel.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QVariantMap>

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

// A failed comparison of flow states shows what the completion screen would say.
inline void PrintTo(const ScanFlowState &state, std::ostream *out)
{
    const CleanSummary &summary = state.cleanSummary();
    *out << "state " << static_cast<int>(state.kind()) << ", freed " << state.freed() << ", result "
         << static_cast<int>(summary.result) << ", remaining " << summary.remainingCount << " ("
         << summary.untouchedCount << " untouched), first \"" << summary.firstItem.toStdString()
         << "\"" << (summary.isFirstUntouched ? " untouched" : "") << ": \""
         << summary.firstReason.toStdString() << '"';
}

// Runs posted jobs only when the test says, on the test's thread: the order of worker results
// and GUI events is scripted, never timed.
class ManualExecutor : public Executor
{
public:
    void post(std::function<void()> job, std::shared_ptr<RunTag>) override
    {
        m_jobs.push_back(std::move(job));
    }
    void abandon(const std::shared_ptr<RunTag> &) override { }

    std::size_t pending() const { return m_jobs.size(); }
    // Runs the oldest job, or the one at `index` (0: oldest).
    void runNext(std::size_t index = 0)
    {
        auto job = std::move(m_jobs.at(index));
        m_jobs.erase(m_jobs.begin() + static_cast<std::ptrdiff_t>(index));
        job();
    }
    void runAll()
    {
        while (!m_jobs.empty())
            runNext();
    }
    // Forgets the jobs: workers that never come back.
    void abandonAll() { m_jobs.clear(); }

private:
    std::deque<std::function<void()>> m_jobs;
};

// Hands the GUI thread what the workers posted.
inline void deliverPosted()
{
    QCoreApplication::sendPostedEvents();
}

// Scans that do what the test scripts: each hook runs on the "worker" with the callbacks the view
// model passed. Without a hook, a scan finds nothing.
class FakeScans : public ScanEngines
{
public:
    std::function<std::vector<CacheCategoryData>(
        const ScanScope &, const ScannerService::ProgressCallback &, const CancellationToken &)>
        caches;
    std::function<void(const ScanScope &, const CancellationToken &,
        const NodeModulesScanner::FindCallback &, const NodeModulesScanner::ProgressCallback &)>
        nodeModules;
    std::function<void(const ScanScope &, const CancellationToken &,
        const ProjectScanner::FindCallback &, const ProjectScanner::ProgressCallback &)>
        projects;
    std::function<void(std::int64_t, const ScanScope &, const CancellationToken &,
        const LargeFileScanner::FindCallback &, const LargeFileScanner::ProgressCallback &)>
        largeFiles;
    std::function<std::vector<DuplicateScanner::Group>(
        const ScanScope &, const DuplicateScanner::ProgressCallback &, const CancellationToken &)>
        duplicates;
    std::function<DiskSpaceInfo(
        const ScanScope &, const CancellationToken &, const DiskSpaceService::ProgressCallback &)>
        disk;

    std::vector<ScanScope> calls; // every scan's roots and exclusions, in call order

    std::vector<CacheCategoryData> scanCaches(const ScanRoots &roots, const PathSet &excluded,
        const ScannerService::ProgressCallback &progress, const CancellationToken &token) override
    {
        calls.push_back({ roots, excluded });
        return caches ? caches(calls.back(), progress, token) : std::vector<CacheCategoryData> {};
    }
    void scanNodeModules(const ScanRoots &roots, const PathSet &excluded,
        const CancellationToken &token, const NodeModulesScanner::FindCallback &onItem,
        const NodeModulesScanner::ProgressCallback &onProgress) override
    {
        calls.push_back({ roots, excluded });
        if (nodeModules)
            nodeModules(calls.back(), token, onItem, onProgress);
    }
    void scanProjects(const ScanRoots &roots, const PathSet &excluded,
        const CancellationToken &token, const ProjectScanner::FindCallback &onItem,
        const ProjectScanner::ProgressCallback &onProgress) override
    {
        calls.push_back({ roots, excluded });
        if (projects)
            projects(calls.back(), token, onItem, onProgress);
    }
    void scanLargeFiles(std::int64_t minSize, const ScanRoots &roots, const PathSet &excluded,
        const CancellationToken &token, const LargeFileScanner::FindCallback &onItem,
        const LargeFileScanner::ProgressCallback &onProgress) override
    {
        calls.push_back({ roots, excluded });
        if (largeFiles)
            largeFiles(minSize, calls.back(), token, onItem, onProgress);
    }
    std::vector<DuplicateScanner::Group> scanDuplicates(const ScanRoots &roots,
        const PathSet &excluded, const DuplicateScanner::ProgressCallback &progress,
        const CancellationToken &token) override
    {
        calls.push_back({ roots, excluded });
        return duplicates ? duplicates(calls.back(), progress, token)
                          : std::vector<DuplicateScanner::Group> {};
    }
    DiskSpaceInfo analyzeDisk(const ScanRoots &roots, const PathSet &excluded,
        const CancellationToken &token, const DiskSpaceService::ProgressCallback &progress) override
    {
        calls.push_back({ roots, excluded });
        return disk ? disk(calls.back(), token, progress) : DiskSpaceInfo {};
    }
};

// A cleaner that touches no file: each path is gone with its given size freed unless the test
// made it fail, and every call is recorded in order.
class FakeCleaner : public CleanerEngine
{
public:
    // Paths whose deletion fails half way: partly removed, not gone, half their size released.
    std::set<std::string> failing;
    // Paths the system refuses to delete at all: nothing of them goes.
    std::set<std::string> refusing;
    // Paths one of the cleaner's rules refuses, with its reason: nothing of them goes.
    std::map<std::string, std::string> ruleRefusing;
    std::vector<std::string> deleted; // paths asked for, in order
    std::vector<ScanRoots> projectRoots; // the roots handed with each project folder
    // The cleaning run handed with each folder, in order.
    std::vector<const CleanerService::FolderCleaning *> runs;
    // Fractions reported for each folder or cache item before it finishes.
    std::vector<double> fractions { 0.5 };
    // Called with each path as its removal starts, before any fraction.
    std::function<void(const std::string &)> whileRemoving;

    CleanOutcome deleteCacheItem(
        const CacheItemData &item, const CleanerService::Progress &progress) override
    {
        return remove(item.path, item.size, progress);
    }
    CleanOutcome runDockerCleanup(const CacheItemData &item) override
    {
        return remove(item.path, item.size, {});
    }
    std::shared_ptr<CleanerService::FolderCleaning> beginFolderCleaning(
        const ScanRoots &roots) override
    {
        return std::make_shared<CleanerService::FolderCleaning>(CleanerEnvironment {}, roots);
    }
    CleanOutcome deleteNodeModules(const CleanerService::NodeModulesData &item,
        CleanerService::FolderCleaning &run, const CleanerService::Progress &progress) override
    {
        runs.push_back(&run);
        return remove(item.nodeModulesPath, item.size, progress);
    }
    CleanOutcome deleteProjectGarbage(const CleanerService::ProjectGarbageData &item,
        CleanerService::FolderCleaning &run, const CleanerService::Progress &progress) override
    {
        runs.push_back(&run);
        projectRoots.push_back(run.scanRoots());
        return remove(item.folderPath, item.size, progress);
    }
    CleanOutcome deleteFile(const std::string &path, std::int64_t size,
        const std::optional<FileIdentity> &, CleanerService::FileCleaning &) override
    {
        return remove(path, size, {});
    }
    // Removes the selected copies as asked, with no keep-one-copy rule of its own: the real
    // cleaner's rule is tested on real files. Each call's copies are recorded.
    std::vector<CleanOutcome> deleteDuplicateCopies(
        const std::vector<CleanerService::DuplicateCopy> &copies) override
    {
        duplicateCalls.push_back(copies);
        std::vector<CleanOutcome> outcomes;
        for (const CleanerService::DuplicateCopy &copy : copies) {
            if (copy.isSelected) {
                outcomes.push_back(remove(copy.path, copy.identity.size, {}));
                continue;
            }
            CleanOutcome kept;
            kept.path = copy.path;
            kept.status = CleanOutcome::Status::NotSelected;
            outcomes.push_back(kept);
        }
        return outcomes;
    }
    std::vector<std::vector<CleanerService::DuplicateCopy>> duplicateCalls;
    // What a failing path left behind: the half that did not go.
    std::int64_t remainingSize(const std::string &path) override
    {
        const auto found = m_remaining.find(path);
        return found == m_remaining.end() ? 0 : found->second;
    }

private:
    CleanOutcome remove(
        const std::string &path, std::int64_t size, const CleanerService::Progress &progress)
    {
        deleted.push_back(path);
        if (whileRemoving)
            whileRemoving(path);
        if (progress) {
            for (double fraction : fractions)
                progress(fraction);
        }
        CleanOutcome outcome;
        outcome.path = path;
        outcome.status = CleanOutcome::Status::Removed;
        outcome.freedBytes = size;
        outcome.scannedBytes = size;
        if (failing.count(path)) {
            // Half of it went: those bytes are free although the item is not gone.
            outcome.status = CleanOutcome::Status::PartlyRemoved;
            outcome.freedBytes = size / 2;
            outcome.error = "permission denied";
            m_remaining[path] = size - size / 2;
        } else if (refusing.count(path)) {
            outcome.status = CleanOutcome::Status::Failed;
            outcome.freedBytes = 0;
            outcome.error = "operation not permitted";
        } else if (ruleRefusing.count(path)) {
            outcome.status = CleanOutcome::Status::RefusedByRule;
            outcome.freedBytes = 0;
            outcome.error = ruleRefusing.at(path);
        }
        return outcome;
    }

    std::map<std::string, std::int64_t> m_remaining;
};

class RecordingAnalytics : public UsageAnalytics
{
public:
    struct Event
    {
        QString name;
        QVariantMap params;
    };
    void start() override { }
    void logEvent(const QString &name, const QVariantMap &params) override
    {
        events.push_back({ name, params });
    }
    std::vector<QString> names() const
    {
        std::vector<QString> result;
        for (const Event &event : events)
            result.push_back(event.name);
        return result;
    }
    std::vector<Event> events;
};

class RecordingNotifier : public Notifier
{
public:
    struct Post
    {
        QString title;
        QString body;
        QString identifier;
    };
    void post(const QString &title, const QString &body, const QString &identifier) override
    {
        posts.push_back({ title, body, identifier });
    }
    std::vector<Post> posts;
};

class FakeClock : public Clock
{
public:
    QDateTime now() const override { return time; }
    QDateTime time = QDateTime(QDate(2026, 1, 5), QTime(9, 0), Qt::UTC);
};

class MapSettings : public SettingsReader
{
public:
    std::optional<SettingsValue> value(const QString &key) const override
    {
        const auto found = values.find(key);
        if (found == values.end())
            return std::nullopt;
        return found->second;
    }
    std::map<QString, SettingsValue> values;
};

// A folder dialog nobody answers: the tests grant folders directly.
class SilentPicker : public FolderPicker
{
public:
    std::optional<std::vector<std::string>> chooseFolders(const FolderPickerRequest &) override
    {
        return std::nullopt;
    }
};

// Bookmarks whose access can be made to fail for chosen paths, counting every start and stop.
class CountingBookmark : public Bookmark
{
public:
    bool startAccessing(const std::string &path) override
    {
        if (failAccess.count(path))
            return false;
        ++starts;
        return Bookmark::startAccessing(path);
    }
    void stopAccessing(const std::string &path) override
    {
        ++stops;
        Bookmark::stopAccessing(path);
    }
    std::set<std::string> failAccess;
    int starts = 0;
    int stops = 0;
};

// One view model over fakes, with real access managers on a temporary tree: the pieces a window
// would own, in the order it would make them.
class ViewModelHarness
{
public:
    ViewModelHarness()
        : settingsStore(tree.path("settings.json").c_str())
        , folderAccess(&settingsStore, &bookmarks, &picker)
        , diskAccess(&settingsStore, &bookmarks, &picker)
    {
    }

    // The view model, made on first use so a test can prepare the services first.
    ScannerViewModel &viewModel()
    {
        if (!m_viewModel) {
            ScannerServices services;
            services.scans = otherScans ? otherScans : std::shared_ptr<ScanEngines>(scans);
            services.cleaner = realCleaner ? realCleaner : std::shared_ptr<CleanerEngine>(cleaner);
            services.notifier = &notifier;
            services.usageEvents = &analytics;
            services.clock = &clock;
            services.settings = &settings;
            services.access = &bookmarks;
            services.executor = realExecutor ? realExecutor : &executor;
            services.globalPackages = globalPackages;
            m_viewModel = std::make_unique<ScannerViewModel>(std::move(services), &folderAccess);
        }
        return *m_viewModel;
    }
    void destroyViewModel() { m_viewModel.reset(); }

    // Grants a folder of the tree (made when missing) as the folder dialog would.
    void grant(const std::string &relative)
    {
        tree.dir(relative);
        folderAccess.addGrantedFolder(tree.path(relative));
    }
    // Grants the whole disk at `path` and restores it, so the grant is active.
    void grantDisk(const std::string &path)
    {
        diskAccess.saveBookmark(path);
        diskAccess.restoreAccess();
        viewModel().setDiskAccessManager(&diskAccess);
    }

    TempTree tree;
    SettingsStore settingsStore;
    CountingBookmark bookmarks;
    SilentPicker picker;
    FolderAccessManager folderAccess;
    DiskAccessManager diskAccess;
    std::shared_ptr<FakeScans> scans = std::make_shared<FakeScans>();
    std::shared_ptr<FakeCleaner> cleaner = std::make_shared<FakeCleaner>();
    std::shared_ptr<CleanerEngine> realCleaner; // used instead of the fake when set
    RecordingNotifier notifier;
    RecordingAnalytics analytics;
    FakeClock clock;
    MapSettings settings;
    ManualExecutor executor;
    std::shared_ptr<ScanEngines> otherScans; // used instead of the fake when set
    Executor *realExecutor = nullptr; // not owned; used instead of the manual one when set
    std::shared_ptr<const GlobalPackageFolders> globalPackages; // null: none

private:
    std::unique_ptr<ScannerViewModel> m_viewModel;
};
