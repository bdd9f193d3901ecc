#pragma once

#include "concurrency/CancellationToken.h"
#include "platform/XdgEnvironment.h"

#include <QUuid>

#include <chrono>
#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

// One category of the disk analysis: the measured locations and their allocated bytes.
struct DiskSpaceCategory
{
    QUuid id;
    std::string name;
    std::int64_t size = 0; // always above 0 in a result
    std::string icon; // a symbol name
    std::vector<std::string> paths; // every location measured, in table order
};

// The disk analysis's result: the start-up volume's figures and its categories, largest first.
struct DiskSpaceInfo
{
    std::int64_t totalCapacity = 0;
    std::int64_t usedSpace = 0;
    std::int64_t freeSpace = 0;
    std::int64_t purgeableSpace = 0; // Linux keeps no purgeable space: always 0
    std::vector<DiskSpaceCategory> categories;

    // Used space outside the categories, never below 0. A location inside another one's counts in
    // its own category only, so the categories never count a folder twice.
    std::int64_t otherSpace() const;
};

// Breaks the start-up disk down into its volume figures and nine fixed categories of well-known
// locations, each location measured under a time limit. analyze() blocks its (worker) caller,
// measures on the shared WorkerPool and sends nothing after it returns. Cancelling the
// token stops every walk at its next entry; analyze() then returns what it had measured.
// Unreadable, missing or timed-out locations count what they measured (often 0); nothing throws.
// A location is measured where the developer-cache scan would reach it: under a root, or behind
// links the user made there (~/.cache kept on another disk), whose folder is then walked.
namespace DiskSpaceService {

struct ScanProgress
{
    std::int64_t completedCategories = 0; // categories finished so far, or -1 when one starts
    std::int64_t totalCategories = 0;
    std::string lastCategoryName; // empty for a category that finished empty
    std::int64_t lastCategorySize = 0;
    std::string currentScanningPath; // the first location, in a start event only
};

// Called from the analysing thread and the measuring threads.
using ProgressCallback = std::function<void(const ScanProgress &)>;

struct CategoryDefinition
{
    std::string name;
    std::vector<std::string> paths; // candidate locations, in order
    std::string icon;
};

struct Options
{
    std::string home; // empty: the real home folder, and the process's own XDG variables
    XdgEnvironment xdg; // the XDG variables to follow when `home` is given
    std::string systemRoot; // prefix of the absolute locations (/opt, ...); empty on a machine
    std::string volumePath = "/"; // whose volume the capacity figures describe
    std::chrono::milliseconds locationLimit { std::chrono::seconds(60) };
    std::chrono::milliseconds childLimit { std::chrono::seconds(60) }; // per child, parallel form
    int workerCount = 0; // most locations measured at once; 0: the pool's budget
};

DiskSpaceInfo analyze(const std::vector<std::string> &allowedRoots,
    const std::set<std::string> &excludedPaths, const CancellationToken &token,
    const ProgressCallback &onProgress, const Options &options = {});

// The nine categories with their candidate locations under `home`, the XDG folders `xdg` names and
// the machine's root, listing the folder the table expands (Android Studio's in the XDG cache
// folder's "Google") as it is now. The first form follows no XDG variable and the real root.
std::vector<CategoryDefinition> categoryDefinitions(const std::string &home);
std::vector<CategoryDefinition> categoryDefinitions(
    const std::string &home, const XdgEnvironment &xdg, const std::string &systemRoot);

// The volume figures from a file system's block counts, as df gives them: used = blocks - free
// blocks, free = blocks available to the user, capacity = used + free. Blocks only root may fill
// count as neither. No categories.
DiskSpaceInfo volumeFigures(std::uint64_t blocks, std::uint64_t freeBlocks,
    std::uint64_t availableBlocks, std::uint64_t blockSize);

// volumeFigures of the file system holding `volumePath`; all 0 when it cannot be queried.
DiskSpaceInfo readVolume(const std::string &volumePath);

// Largest first; categories of equal size keep their order.
void sortCategoriesBySize(std::vector<DiskSpaceCategory> &categories);

// Location names measured child by child in parallel.
const std::set<std::string> &parallelScanNames();

} // namespace DiskSpaceService
