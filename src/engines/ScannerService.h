#pragma once

#include "concurrency/CancellationToken.h"
#include "engines/CacheCategoryData.h"
#include "engines/DockerService.h"
#include "engines/ToolDetection.h"
#include "model/PathConstants.h"
#include "model/ScanPaths.h"

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// What a developer-cache scan reads from outside the process, all replaceable by tests.
struct CacheScanEnvironment
{
    ToolLocations tools; // the home and XDG folders (also the catalogue's) and the machine's root
    DockerEnvironment docker;
    int threadCount = 1; // most of the scan's categories and targets at once on the shared pool
    std::chrono::milliseconds childLimit { std::chrono::seconds(30) };
    // Whether a target folder may be read; empty means access(R_OK). Any thread.
    std::function<bool(const std::string &)> isReadable;

    // The real home folder and machine, the real container tool, the pool's whole budget.
    static CacheScanEnvironment system();
};

// The developer-cache scan: keeps the catalogue categories whose tools are installed, checks each
// target (under a scan root, not excluded, readable), measures the admitted folders, asks the
// container tool for its data, and returns the categories that found something, largest total
// first. Blocks its calling thread (a worker, never the GUI thread) while categories and targets
// run on the shared WorkerPool; no state survives a call. Results and events are plain values: the
// view model builds the records on the GUI thread (CacheRecords). Cancelling the token stops
// what has not started and ends a container-tool run at once; the scan then returns the
// categories collected before it noticed.
namespace ScannerService {

// One progress event: an announcement (nothing else set), a target being examined (targetName),
// or a finished category (categoryDone, with the category when it found something, or with why
// its data could not be measured: the container tool is there but gave no figures).
struct ScanProgress
{
    // Built from its leading fields in order, like an aggregate; the rest stay empty.
    ScanProgress(std::string category = {}, std::optional<CacheCategoryData> completed = {},
        std::optional<std::string> target = {}, bool done = false,
        std::optional<DockerService::MeasureFailure> notMeasured = {})
        : categoryName(std::move(category))
        , completedCategory(std::move(completed))
        , targetName(std::move(target))
        , categoryDone(done)
        , unmeasured(notMeasured)
    {
    }

    std::string categoryName;
    std::optional<CacheCategoryData> completedCategory;
    std::optional<std::string> targetName;
    bool categoryDone = false;
    std::optional<DockerService::MeasureFailure> unmeasured;
};

// Called from the scanning thread and from pool threads, several at once: copy and return.
using ProgressCallback = std::function<void(const ScanProgress &)>;

std::vector<CacheCategoryData> scanCaches(const std::vector<std::string> &roots,
    const PathSet &excluded, const ProgressCallback &progress, const CancellationToken &token,
    const CacheScanEnvironment &environment);

// The container-data category from the tool's four counts: Images, Containers, Volumes, Build
// Cache, in that order, each only when it holds at least one byte.
CacheCategoryData buildDockerCategory(
    const CategoryDefinition &definition, const DockerService::DiskUsage &usage);

} // namespace ScannerService
