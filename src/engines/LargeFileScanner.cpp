#include "engines/LargeFileScanner.h"

#include "engines/PathComponents.h"
#include "engines/WorkQueue.h"
#include "model/LargeFileItem.h"
#include "model/PathList.h"
#include "model/Record.h"
#include "model/ScanPaths.h"
#include "platform/ByteCountFormatter.h"
#include "platform/LogLimiter.h"
#include "platform/Logging.h"
#include "platform/VirtualFileSystems.h"

#include <dirent.h>
#include <fts.h>
#include <strings.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <mutex>
#include <thread>

namespace {

const std::vector<std::string_view> &bundleSuffixes()
{
    static const std::vector<std::string_view> suffixes = { ".app", ".framework", ".xcarchive",
        ".dSYM", ".bundle", ".plugin", ".kext", ".xpc", ".appex" };
    return suffixes;
}

bool endsWith(std::string_view text, std::string_view suffix)
{
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

bool isBundleName(std::string_view name)
{
    return std::any_of(bundleSuffixes().begin(), bundleSuffixes().end(),
        [name](std::string_view suffix) { return endsWith(name, suffix); });
}

bool isNodeModulesName(const char *name)
{
    return ::strcasecmp(name, "node_modules") == 0;
}

// Roots without the data-volume prefix, each once: "/a" and "/a/" are one root, so no two roots
// list the same child.
std::vector<std::string> distinctRoots(const std::vector<std::string> &roots)
{
    std::vector<std::string> kept;
    std::set<std::string> seen;
    for (const std::string &root : roots) {
        std::string stripped = stripDataVolumePrefix(root);
        if (seen.insert(trimTrailingSlash(stripped)).second)
            kept.push_back(std::move(stripped));
    }
    return kept;
}

// Packed, and without a set of what was listed: distinct roots never list the same path, and a
// folder of a million entries would otherwise be held twice as strings.
PathList listTopLevelChildren(const std::vector<std::string> &roots, const PathSet &excluded)
{
    const std::set<std::string> &skipped = LargeFileScanner::skippedDirectoryNames();
    PathList entries;
    for (const std::string &root : roots) {
        // Listing a kernel view would hand its files (/proc/kcore) to the walks as entries.
        if (VirtualFileSystems::isVirtual(root.c_str()))
            continue;
        DIR *dir = ::opendir(root.c_str());
        if (!dir)
            continue;
        while (const dirent *entry = ::readdir(dir)) {
            const std::string name = entry->d_name;
            if (name.starts_with('.') || skipped.count(name) || isNodeModulesName(name.c_str())
                || endsWith(name, ".app"))
                continue;
            const std::string path = PathComponents::join(root, name);
            if (!isPathExcluded(path, excluded))
                entries.push(path);
        }
        ::closedir(dir);
    }
    return entries;
}

// State shared by the walks of one scan.
struct Scan
{
    Scan(std::int64_t minimum, PathSet resolvedExcluded, const CancellationToken &stop,
        const LargeFileScanner::FindCallback &itemCallback,
        const LargeFileScanner::ProgressCallback &progressCallback)
        : minSize(minimum)
        , excluded(std::move(resolvedExcluded))
        , token(stop)
        , onItem(itemCallback)
        , onProgress(progressCallback)
    {
    }

    std::int64_t minSize = 0;
    PathSet excluded;
    const CancellationToken &token;
    const LargeFileScanner::FindCallback &onItem;
    const LargeFileScanner::ProgressCallback &onProgress;
    std::size_t entryCount = 0;
    std::atomic<std::int64_t> found { 0 };
    std::atomic<std::int64_t> finished { 0 };
    std::mutex reportedLock;
    std::set<std::string> reported; // guarded by reportedLock
    // One folder of a million files makes a million walks: their lines are summed up past these.
    LogLimiter walkLines;
    LogLimiter failedOpens;

    // Overlapping roots reach some files twice; each path is reported once.
    bool claim(const std::string &path)
    {
        std::lock_guard lock(reportedLock);
        return reported.insert(path).second;
    }

    void report(const std::string &path) const
    {
        if (!onProgress)
            return;
        onProgress({ path, found.load(),
            static_cast<double>(finished.load()) / static_cast<double>(entryCount) });
    }
};

void walkLargeFileTree(const std::string &top, Scan &scan)
{
    std::string copy = top;
    char *paths[] = { copy.data(), nullptr };
    FTS *walk = fts_open(paths, FTS_PHYSICAL | FTS_NOCHDIR, nullptr);
    if (!walk) {
        if (scan.failedOpens.admit())
            qCCritical(
                lcLargeFileScanner, "fts_open failed for: %s (errno=%d)", top.c_str(), errno);
        return;
    }
    const std::set<std::string> &skipped = LargeFileScanner::skippedDirectoryNames();
    const std::set<std::string> &extensions = LargeFileScanner::skippedExtensions();
    long found = 0;
    long long visited = 0, skippedBySize = 0, skippedByExtension = 0, directories = 0;
    while (FTSENT *entry = fts_read(walk)) {
        if (scan.token.isCancelled()) {
            fts_close(walk);
            return;
        }
        if (entry->fts_info == FTS_D) {
            const std::string_view name = entry->fts_name;
            const bool isTop = entry->fts_level == FTS_ROOTLEVEL;
            const std::string path = stripDataVolumePrefix(entry->fts_path);
            if (VirtualFileSystems::shouldSkip(entry) || isPathExcluded(path, scan.excluded)
                || (!isTop
                    && (name.starts_with('.') || skipped.count(std::string(name))
                        || isNodeModulesName(entry->fts_name)))
                || isBundleName(name)) {
                fts_set(walk, entry, FTS_SKIP);
                continue;
            }
            if (++directories % 200 == 0)
                scan.report(path);
        } else if (entry->fts_info == FTS_F) {
            ++visited;
            if (extensions.count(LargeFileScanner::lowercaseExtension(entry->fts_name))) {
                ++skippedByExtension;
                continue;
            }
            const struct stat &info = *entry->fts_statp;
            if (info.st_size < scan.minSize) {
                ++skippedBySize;
                continue;
            }
            std::string path = stripDataVolumePrefix(entry->fts_path);
            if (isPathExcluded(path, scan.excluded) || !scan.claim(path))
                continue;
            // A top-level entry that is itself a file goes by the whole path it was walked as.
            std::string name = entry->fts_level == FTS_ROOTLEVEL ? top : entry->fts_name;
            LargeFileFind find { std::move(name), std::move(path),
                static_cast<std::int64_t>(info.st_size),
                static_cast<std::int64_t>(info.st_mtim.tv_sec), FileIdentity::fromStat(info) };
            ++found;
            qCDebug(lcLargeFileScanner, "Large file: %s (%s) at %s", find.name.c_str(),
                qPrintable(formatByteCount(find.size)), find.path.c_str());
            ++scan.found;
            if (scan.onItem)
                scan.onItem(find);
            scan.report(find.path);
        }
    }
    if (scan.walkLines.admit())
        qCInfo(lcLargeFileScanner,
            "Walk of %s complete: %ld large files found, %lld skipped by size, %lld skipped by "
            "extension (%lld visited)",
            top.c_str(), found, skippedBySize, skippedByExtension, visited);
    fts_close(walk);
}

} // namespace

namespace LargeFileScanner {

int defaultMaxConcurrentWalks()
{
    return std::max(4, defaultWorkerCount());
}

const std::set<std::string> &skippedDirectoryNames()
{
    // clang-format off
    static const std::set<std::string> names = {
        "Library", "Applications", "System", "usr", "bin", "sbin", "etc", "var", "tmp", "private",
        ".Trash", ".Spotlight-V100", ".DocumentRevisions-V100", ".fseventsd", ".TemporaryItems",
        ".vol", "Public", "Contacts", "Application Support", "Containers", "Group Containers",
        "Caches", "Logs", "SavedApplicationState", "Preferences", "Cookies", "WebKit", "PlugIns",
        "Extensions", "Frameworks", "Developer", ".git", ".svn", ".hg", "node_modules", ".npm",
        ".nvm", ".pnpm-store", ".yarn", ".bun", "bower_components", "jspm_packages", ".conda",
        ".pyenv", ".virtualenvs", "miniconda3", "anaconda3", "__pycache__", ".venv", "venv",
        "site-packages", ".pytest_cache", ".mypy_cache", ".tox", "tox", ".cargo", ".rustup",
        ".gradle", ".m2", ".android", "Android", ".gem", ".rbenv", ".rvm", ".bundle", ".pub-cache",
        ".dart_tool", ".go", "go", ".nuget", ".dotnet", ".docker", ".colima", ".lima",
        "DerivedData", "CoreSimulator", "Simulators", "iOS DeviceSupport", "watchOS DeviceSupport",
        "tvOS DeviceSupport", "xcuserdata", "Carthage", "Pods", ".cache", ".ccache", ".expo",
        ".turbo", ".parcel-cache", ".platformio", ".pio", ".next", ".nuxt", ".output",
        ".docusaurus", ".vuepress", ".vite", "build", "Build", "dist", "target", "bazel-bin",
        "bazel-out", "bazel-testlogs", "buck-out", ".buckd", ".swiftpm", "__MACOSX", "vendor",
    };
    // clang-format on
    return names;
}

const std::set<std::string> &skippedExtensions()
{
    // clang-format off
    static const std::set<std::string> extensions = {
        "dylib", "so", "o", "a", "plist", "nib", "storyboardc", "db", "sqlite", "sqlite-wal",
        "sqlite-shm", "log", "lock", "car", "metallib", "strings", "lproj",
    };
    // clang-format on
    return extensions;
}

std::string lowercaseExtension(std::string_view name)
{
    const std::size_t dot = name.find_last_of('.');
    if (dot == std::string_view::npos || dot == 0)
        return {};
    std::string extension(name.substr(dot + 1));
    for (char &c : extension) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return extension;
}

void scanLargeFiles(std::int64_t minSize, const std::vector<std::string> &roots,
    const std::set<std::string> &excluded, const CancellationToken &token,
    const FindCallback &onItem, const ProgressCallback &onProgress, int maxConcurrentWalks)
{
    std::string rootList;
    for (const std::string &root : roots)
        rootList += (rootList.empty() ? "" : ", ") + root;
    qCInfo(lcLargeFileScanner, "Starting large file scan (min %s) in: %s",
        qPrintable(formatByteCount(minSize)), rootList.c_str());
    if (!excluded.empty())
        qCInfo(lcLargeFileScanner, "Excluding %ld paths", static_cast<long>(excluded.size()));

    const std::vector<std::string> resolved = resolveExcludedPaths(excluded);
    Scan scan(minSize, PathSet(resolved.begin(), resolved.end()), token, onItem, onProgress);
    const PathList entries = listTopLevelChildren(distinctRoots(roots), scan.excluded);
    if (entries.empty()) {
        qCInfo(lcLargeFileScanner, "No scannable children found in roots");
        return;
    }
    scan.entryCount = entries.size();
    const int limit = maxConcurrentWalks > 0 ? maxConcurrentWalks : defaultMaxConcurrentWalks();
    qCInfo(lcLargeFileScanner, "Scanning %ld top-level children (max %ld concurrent)",
        static_cast<long>(entries.size()), static_cast<long>(limit));

    // A sliding window: each walker takes the next entry in list order when its walk ends.
    std::atomic<std::size_t> next { 0 };
    auto walker = [&] {
        for (;;) {
            if (token.isCancelled())
                return;
            const std::size_t index = next.fetch_add(1);
            if (index >= entries.size())
                return;
            const std::string entry = entries.at(index);
            walkLargeFileTree(entry, scan);
            ++scan.finished;
            scan.report(entry);
        }
    };
    const std::size_t threadCount
        = std::min<std::size_t>(static_cast<std::size_t>(limit), entries.size());
    std::vector<std::thread> threads;
    try {
        for (std::size_t i = 1; i < threadCount; ++i)
            threads.emplace_back(walker);
    } catch (const std::system_error &) {
        // Out of threads: the walks run on fewer.
    }
    walker();
    for (std::thread &thread : threads)
        thread.join();
    scan.walkLines.logSummary(lcLargeFileScanner, "walks complete");
    scan.failedOpens.logSummary(lcLargeFileScanner, "walks that fts_open could not open");
    qCInfo(lcLargeFileScanner, "Large file scan finished (cancelled: %s)",
        token.isCancelled() ? "true" : "false");
}

std::shared_ptr<LargeFileItem> makeItem(const LargeFileFind &find)
{
    return makeRecord<LargeFileItem>(find.name, find.path, find.size,
        std::optional<std::int64_t>(find.lastModified), find.identity);
}

} // namespace LargeFileScanner
