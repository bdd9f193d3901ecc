#include "engines/ScannerService.h"

#include "concurrency/WorkQueue.h"
#include "concurrency/WorkerPool.h"
#include "engines/CacheItemDescriptions.h"
#include "model/FileSizeCalculator.h"
#include "model/KeptFolders.h"
#include "platform/ByteCountFormatter.h"
#include "platform/Logging.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <mutex>

namespace {

using ScannerService::ScanProgress;

QByteArray formatted(std::int64_t bytes)
{
    return formatByteCount(bytes).toUtf8();
}

const char *boolText(bool value)
{
    return value ? "true" : "false";
}

template <typename Range> std::string joinedOrNone(const Range &values)
{
    std::string text;
    for (const std::string &value : values)
        text += (text.empty() ? "" : ", ") + value;
    return text.empty() ? "(none)" : text;
}

// For the log.
std::string describe(const DockerService::MeasureFailure &failure)
{
    using Reason = DockerService::MeasureFailure::Reason;
    switch (failure.reason) {
    case Reason::NotStarted:
        return "the tool could not be started";
    case Reason::NoAnswer:
        return "no answer within " + std::to_string(failure.limit.count()) + " ms";
    case Reason::Failed:
        return "the tool failed";
    case Reason::Crashed:
        return "the tool was ended by a signal";
    case Reason::TooMuchOutput:
        return "the tool printed too much";
    case Reason::Unreadable:
        return "the tool printed no readable listing";
    case Reason::Stopped:
        return "the scan was stopped";
    }
    return "unknown";
}

void sortBySizeDescending(std::vector<CacheItemData> &items)
{
    std::stable_sort(items.begin(), items.end(),
        [](const CacheItemData &a, const CacheItemData &b) { return a.size > b.size; });
}

// One scan in flight. Every category becomes a job on the shared pool; a catalogue category
// queues one job per target and is finished by whichever target job ends last, so no job waits
// for another. At most threadCount of the scan's jobs run at once; the calling thread waits until
// every category is done.
class CacheScan
{
public:
    CacheScan(const std::vector<std::string> &roots, const PathSet &excluded,
        const ScannerService::ProgressCallback &progress, const CancellationToken &token,
        const CacheScanEnvironment &environment)
        : m_roots(roots)
        , m_excluded(excluded)
        , m_progress(progress)
        , m_token(token)
        , m_environment(environment)
    {
    }

    std::vector<CacheCategoryData> run(const std::vector<CategoryDefinition> &kept);

private:
    struct CategoryRun
    {
        const CategoryDefinition *definition = nullptr;
        std::mutex mutex;
        std::vector<CacheItemData> items; // in the order their measurements finished
        std::size_t pendingTargets = 0;
    };

    void send(ScanProgress event) const
    {
        if (m_progress)
            m_progress(event);
    }
    void scanCategory(CategoryRun &run);
    void scanTargetOf(CategoryRun &run, const ScanTarget &target);
    std::optional<CacheItemData> scanTarget(
        const ScanTarget &target, const CategoryDefinition &definition);
    void finishCategory(CategoryRun &run, std::optional<CacheCategoryData> category);
    bool isReadable(const std::string &path) const
    {
        return m_environment.isReadable ? m_environment.isReadable(path)
                                        : ::access(path.c_str(), R_OK) == 0;
    }

    const std::vector<std::string> &m_roots;
    const PathSet &m_excluded;
    const ScannerService::ProgressCallback &m_progress;
    const CancellationToken &m_token;
    const CacheScanEnvironment &m_environment;

    std::mutex m_mutex; // guards m_collected
    std::vector<CacheCategoryData> m_collected; // in the order the categories finished

    // Categories and targets, at most threadCount at once; declared last: waited for first.
    WorkQueue<std::function<void()>> m_jobs { m_environment.threadCount,
        [](std::function<void()> &job) { job(); } };
};

std::vector<CacheCategoryData> CacheScan::run(const std::vector<CategoryDefinition> &kept)
{
    std::vector<std::unique_ptr<CategoryRun>> runs;
    for (const CategoryDefinition &definition : kept) {
        runs.push_back(std::make_unique<CategoryRun>());
        runs.back()->definition = &definition;
    }
    // All at once: a category's targets queue behind every category, so each category starts
    // before any target is measured and a stop finds every one of them begun.
    std::vector<std::function<void()>> starts;
    for (const auto &run : runs)
        starts.emplace_back([this, category = run.get()] { scanCategory(*category); });
    m_jobs.pushAll(std::move(starts));
    m_jobs.finish();

    // Catalogue order first, so that the stable sort keeps it among equal totals.
    std::vector<CacheCategoryData> ordered;
    for (const CategoryDefinition &definition : kept) {
        const auto found = std::find_if(m_collected.begin(), m_collected.end(),
            [&](const CacheCategoryData &category) { return category.name == definition.name; });
        if (found != m_collected.end())
            ordered.push_back(*found);
    }
    std::stable_sort(
        ordered.begin(), ordered.end(), [](const CacheCategoryData &a, const CacheCategoryData &b) {
            return a.totalSize() > b.totalSize();
        });
    return ordered;
}

void CacheScan::scanCategory(CategoryRun &run)
{
    const CategoryDefinition &definition = *run.definition;
    if (m_token.isCancelled()) {
        return; // never started: no line, no event
    }
    qCInfo(lcScanner, "Scanning category: %s", definition.name.c_str());

    // Container data is measured by the tool itself; roots, exclusions and targets play no part.
    if (definition.name == "Docker") {
        const DockerService::Measurement measured
            = DockerService::measureDiskUsage(m_environment.docker, m_token);
        if (measured.failure) {
            // Not "nothing to free": the screen says the data could not be measured, and why.
            qCCritical(lcScanner, "Docker: data could not be measured (%s)",
                describe(*measured.failure).c_str());
            ScanProgress done { definition.name, std::nullopt, std::nullopt, true };
            if (!m_token.isCancelled())
                done.unmeasured = measured.failure;
            send(std::move(done));
            return;
        }
        CacheCategoryData category
            = ScannerService::buildDockerCategory(definition, measured.usage);
        if (category.items.empty()) {
            send({ definition.name, std::nullopt, std::nullopt, true });
            return;
        }
        finishCategory(run, std::move(category));
        return;
    }
    if (definition.targets.empty()) {
        finishCategory(run, std::nullopt);
        return;
    }
    run.pendingTargets = definition.targets.size();
    for (const ScanTarget &target : definition.targets)
        m_jobs.push([this, &run, &target] { scanTargetOf(run, target); });
}

void CacheScan::scanTargetOf(CategoryRun &run, const ScanTarget &target)
{
    std::optional<CacheItemData> item = scanTarget(target, *run.definition);
    bool isLast = false;
    {
        std::lock_guard lock(run.mutex);
        // An item that arrives after the stop is dropped, like every later one.
        if (item && !m_token.isCancelled())
            run.items.push_back(std::move(*item));
        isLast = --run.pendingTargets == 0;
    }
    if (!isLast)
        return;
    if (run.items.empty()) {
        finishCategory(run, std::nullopt);
        return;
    }
    sortBySizeDescending(run.items);
    finishCategory(run,
        CacheCategoryData { run.definition->name, run.definition->icon, std::move(run.items) });
}

std::optional<CacheItemData> CacheScan::scanTarget(
    const ScanTarget &target, const CategoryDefinition &definition)
{
    const char *category = definition.name.c_str();
    const char *name = target.name.c_str();
    if (m_token.isCancelled())
        return std::nullopt;
    // A location behind a link the user made inside a granted root (~/.cache kept on another
    // disk) is the user's own: it is scanned, and the cleaner removes it only while the folder
    // reached is the one measured.
    if (!isWithinCacheScanReach(target.path, m_roots, ::geteuid())) {
        qCInfo(lcScanner, "[%s] %s: skipped — not under any granted root", category, name);
        return std::nullopt;
    }
    if (isExcludedPath(target.path, m_excluded)) {
        qCInfo(lcScanner, "[%s] %s: skipped — excluded by user", category, name);
        return std::nullopt;
    }
    send({ definition.name, std::nullopt, target.name, false });

    struct stat info
    {
    };
    const bool exists = ::stat(target.path.c_str(), &info) == 0;
    const bool readable = exists && isReadable(target.path);
    qCInfo(lcScanner, "[%s] %s: path=%s exists=%s readable=%s", category, name, target.path.c_str(),
        boolText(exists), boolText(readable));
    if (!readable) {
        qCCritical(lcScanner, "[%s] %s: skipped — not readable (sandbox or missing folder access?)",
            category, name);
        return std::nullopt;
    }

    // What deleting the item releases: a file with a name outside it (a hard link into a tool's
    // store) stays, so it counts only with every name inside; a location with kept folders counts
    // only the parts its cleaning deletes.
    constexpr auto names = HardLinkSet::Names::All;
    const bool keepsFolders = !target.keptFolders.empty();
    std::int64_t size = 0;
    if (keepsFolders)
        size = KeptFolders::removableSize(target.path, target.keptFolders, m_token);
    else if (target.parallelScan)
        size = FileSizeCalculator::parallelDirectorySize(
            target.path, m_environment.childLimit, m_token, nullptr, names);
    else
        size = FileSizeCalculator::directorySize(target.path, m_token, names);
    qCInfo(lcScanner, "[%s] %s: size=%s", category, name, formatted(size).constData());
    // What the cleaner will find at the path: the location itself, a link as a link.
    std::optional<EntryIdentity> identity {};
    struct stat entry
    {
    };
    if (::lstat(target.path.c_str(), &entry) == 0)
        identity = EntryIdentity::fromStat(entry);
    // A measurement cut short by a stop still counts: what it found is real. An empty folder
    // (its own blocks alone) holds nothing worth a row; a location with kept folders never counts
    // its own blocks, which stay.
    if (size < 1
        || (identity && !keepsFolders && size <= FileSizeCalculator::ownAllocatedBytes(entry)))
        return std::nullopt;
    return CacheItemData { target.name, target.path, size, false, cacheItemDescription(target.name),
        identity };
}

void CacheScan::finishCategory(CategoryRun &run, std::optional<CacheCategoryData> category)
{
    const std::string &name = run.definition->name;
    if (!category) {
        qCInfo(lcScanner, "%s: no reclaimable items found", name.c_str());
        send({ name, std::nullopt, std::nullopt, true });
        return;
    }
    qCInfo(lcScanner, "%s: %ld items, total %s", name.c_str(),
        static_cast<long>(category->items.size()), formatted(category->totalSize()).constData());
    send({ name, *category, std::nullopt, true });
    {
        std::lock_guard lock(m_mutex);
        // A category that arrives after the stop is dropped, like every later one.
        if (!m_token.isCancelled())
            m_collected.push_back(std::move(*category));
    }
}

} // namespace

CacheScanEnvironment CacheScanEnvironment::system()
{
    CacheScanEnvironment environment;
    environment.tools = ToolLocations::system();
    environment.docker = DockerEnvironment::system();
    environment.threadCount = WorkerPool::shared().budget();
    return environment;
}

namespace ScannerService {

std::vector<CacheCategoryData> scanCaches(const std::vector<std::string> &roots,
    const PathSet &excluded, const ProgressCallback &progress, const CancellationToken &token,
    const CacheScanEnvironment &environment)
{
    const std::vector<std::string> detected = ToolDetection::detectTools(environment.tools);
    std::vector<CategoryDefinition> kept;
    for (CategoryDefinition &definition :
        PathConstants::allCategories(environment.tools.home, environment.tools.xdg)) {
        if (std::find(detected.begin(), detected.end(), definition.name) != detected.end())
            kept.push_back(std::move(definition));
    }

    qCInfo(lcScanner, "Starting scan. Detected tools: %s", joinedOrNone(detected).c_str());
    qCInfo(lcScanner, "Allowed roots: %s", joinedOrNone(roots).c_str());
    qCInfo(lcScanner, "Excluded paths: %s", joinedOrNone(excluded).c_str());
    qCInfo(lcScanner, "Will scan %ld categories in parallel", static_cast<long>(kept.size()));

    // Every category is announced before any is examined, so the screen lists them all at once.
    for (const CategoryDefinition &definition : kept) {
        if (progress)
            progress({ definition.name, std::nullopt, std::nullopt, false });
    }

    std::vector<CacheCategoryData> result
        = CacheScan(roots, excluded, progress, token, environment).run(kept);

    std::int64_t total = 0;
    for (const CacheCategoryData &category : result)
        total += category.totalSize();
    if (token.isCancelled()) {
        qCInfo(lcScanner, "Scan cancelled after partial results. %ld categories, %s so far",
            static_cast<long>(result.size()), formatted(total).constData());
    } else {
        qCInfo(lcScanner, "Scan complete. %ld categories, total reclaimable: %s",
            static_cast<long>(result.size()), formatted(total).constData());
    }
    return result;
}

CacheCategoryData buildDockerCategory(
    const CategoryDefinition &definition, const DockerService::DiskUsage &usage)
{
    qCInfo(lcScanner, "Docker usage — images: %s, containers: %s, volumes: %s, buildCache: %s",
        formatted(usage.images).constData(), formatted(usage.containers).constData(),
        formatted(usage.volumes).constData(), formatted(usage.buildCache).constData());
    CacheCategoryData category { definition.name, definition.icon, {} };
    const std::pair<const char *, const char *> kinds[] = {
        { "Images", "docker:images" },
        { "Containers", "docker:containers" },
        { "Volumes", "docker:volumes" },
        { "Build Cache", "docker:buildcache" },
    };
    const std::int64_t sizes[]
        = { usage.images, usage.containers, usage.volumes, usage.buildCache };
    const auto &descriptions = cacheItemDescriptions();
    for (std::size_t i = 0; i < std::size(kinds); ++i) {
        if (sizes[i] < 1)
            continue;
        const auto found = descriptions.find(kinds[i].first);
        category.items.push_back({ kinds[i].first, kinds[i].second, sizes[i], true,
            found == descriptions.end() ? QString() : found->second });
    }
    return category;
}

} // namespace ScannerService
