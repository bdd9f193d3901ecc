#include "analysis/DuplicateCandidateWalk.h"

#include "engines/LargeFileScanner.h"
#include "model/CancellationToken.h"
#include "model/SizeAccumulator.h"
#include "platform/LogLimiter.h"
#include "platform/Logging.h"
#include "platform/VirtualFileSystems.h"

#include <dirent.h>
#include <fts.h>

#include <array>
#include <unordered_set>

namespace {

constexpr std::int64_t ProgressInterval = 50'000;
constexpr double IndexingShare = 0.4;
constexpr std::string_view DataVolumePrefix = "/System/Volumes/Data/";

// The large-file scan's name and extension sets, viewed without copies so that a test costs no
// allocation; both sets live as long as the process.
const std::unordered_set<std::string_view> &skippedNames()
{
    static const std::unordered_set<std::string_view> names = [] {
        const auto &source = LargeFileScanner::skippedDirectoryNames();
        return std::unordered_set<std::string_view>(source.begin(), source.end());
    }();
    return names;
}

const std::vector<std::string_view> &skippedExtensions()
{
    static const std::vector<std::string_view> extensions = [] {
        const auto &source = LargeFileScanner::skippedExtensions();
        return std::vector<std::string_view>(source.begin(), source.end());
    }();
    return extensions;
}

constexpr std::array<std::string_view, 9> BundleSuffixes { ".app", ".framework", ".xcarchive",
    ".dSYM", ".bundle", ".plugin", ".kext", ".xpc", ".appex" };

bool equalsIgnoringCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char c = a[i];
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        if (c != b[i])
            return false;
    }
    return true;
}

bool isNodeModules(std::string_view name)
{
    return equalsIgnoringCase(name, "node_modules");
}

// The last component, ignoring trailing slashes; "/" stays "/".
std::string_view lastComponent(std::string_view path)
{
    while (path.size() > 1 && path.back() == '/')
        path.remove_suffix(1);
    const auto slash = path.rfind('/');
    if (slash == std::string_view::npos || path.size() == 1)
        return path;
    return path.substr(slash + 1);
}

std::string joinPath(const std::string &directory, std::string_view name)
{
    std::string_view base = directory;
    while (base.size() > 1 && base.back() == '/')
        base.remove_suffix(1);
    std::string path(base);
    if (path.empty() || path.back() != '/')
        path += '/';
    path += name;
    return path;
}

// Walked paths lose the data-volume prefix before any exclusion test; almost none carry it, so
// the common case costs one comparison and no copy.
const std::string &withoutDataVolumePrefix(std::string &path)
{
    if (std::string_view(path).starts_with(DataVolumePrefix))
        path = stripDataVolumePrefix(path);
    return path;
}

} // namespace

namespace DuplicateScanner {

bool isSkippedDirectoryName(std::string_view name)
{
    return skippedNames().contains(name);
}

bool isSkippedExtension(std::string_view fileName)
{
    // A leading dot starts a hidden name, not an extension.
    const std::string_view name = lastComponent(fileName);
    const auto dot = name.rfind('.');
    if (dot == std::string_view::npos || dot == 0)
        return false;
    const std::string_view extension = name.substr(dot + 1);
    for (std::string_view skipped : skippedExtensions()) {
        if (equalsIgnoringCase(extension, skipped))
            return true;
    }
    return false;
}

bool hasBundleSuffix(std::string_view name)
{
    for (std::string_view suffix : BundleSuffixes) {
        if (name.ends_with(suffix))
            return true;
    }
    return false;
}

std::vector<DirEntry> listChildren(const std::string &path, const PathSet &excluded)
{
    std::vector<DirEntry> entries;
    forEachChild(path, excluded, [&entries](std::string &&child, bool isDir) {
        entries.push_back({ std::move(child), isDir });
    });
    return entries;
}

void forEachChild(const std::string &path, const PathSet &excluded,
    const std::function<void(std::string &&child, bool isDir)> &onChild)
{
    DIR *directory = ::opendir(path.c_str());
    if (!directory)
        return;
    while (const dirent *entry = ::readdir(directory)) {
        const std::string_view name = entry->d_name;
        if (name.starts_with('.') || isSkippedDirectoryName(name) || isNodeModules(name)
            || name.ends_with(".app"))
            continue;
        std::string child = joinPath(path, name);
        if (!excluded.empty() && isPathExcluded(child, excluded))
            continue;
        onChild(std::move(child), entry->d_type == DT_DIR);
    }
    ::closedir(directory);
}

std::size_t indexTree(
    const std::string &root, const WalkContext &context, std::deque<FileRecord> &out)
{
    std::string rootCopy = root;
    char *paths[] = { rootCopy.data(), nullptr };
    FTS *fts = ::fts_open(paths, FTS_PHYSICAL | FTS_NOCHDIR, nullptr);
    if (!fts) {
        if (!context.failedOpens || context.failedOpens->admit())
            qCCritical(lcDuplicateScanner, "fts_open failed for: %s", root.c_str());
        return 0;
    }
    const std::string rootName(lastComponent(root));
    const bool hasExclusions = !context.excluded.empty();
    long long visited = 0;
    long long skippedBySize = 0;
    long long skippedByExtension = 0;
    std::size_t found = 0;
    std::string path; // reused for every walked path, so the walk allocates only per candidate
    bool cancelled = false;

    while (FTSENT *entry = ::fts_read(fts)) {
        if (context.token.isCancelled()) {
            cancelled = true;
            break;
        }
        if (entry->fts_info == FTS_F) {
            ++visited;
            if (visited % ProgressInterval == 0) {
                const std::int64_t completed = context.completedWalks.load();
                const std::int64_t candidates = context.candidateCounter.value();
                if (context.progress) {
                    context.progress({ "Indexing " + rootName + " (" + std::to_string(completed)
                            + "/" + std::to_string(context.totalWalks) + ")",
                        root, candidates + static_cast<std::int64_t>(found), 0,
                        static_cast<double>(completed) / static_cast<double>(context.totalWalks)
                            * IndexingShare });
                }
                qCInfo(lcDuplicateScanner, "Still scanning %s: %lld files visited, %ld candidates",
                    root.c_str(), visited, static_cast<long>(found));
            }
            const std::string_view name(entry->fts_name, entry->fts_namelen);
            if (isSkippedExtension(name)) {
                ++skippedByExtension;
                continue;
            }
            if (entry->fts_statp->st_size < MinimumCandidateSize) {
                ++skippedBySize;
                continue;
            }
            path.assign(entry->fts_path, entry->fts_pathlen);
            withoutDataVolumePrefix(path);
            if (hasExclusions && isPathExcluded(path, context.excluded))
                continue;
            FileRecord &record = out.emplace_back();
            const FileIdentity identity = FileIdentity::fromStat(*entry->fts_statp);
            record.path = path;
            // Only a walk's own start keeps a name of its own: the whole path it was given.
            // Every other name is the path's last component and is filled in when reported.
            if (entry->fts_level == FTS_ROOTLEVEL)
                record.name = root;
            record.size = identity.size;
            record.inode = identity.inode;
            record.device = identity.device;
            record.mtimeSeconds = identity.mtimeSeconds;
            record.mtimeNanoseconds = identity.mtimeNanoseconds;
            record.ctimeSeconds = identity.ctimeSeconds;
            record.ctimeNanoseconds = identity.ctimeNanoseconds;
            ++found;
        } else if (entry->fts_info == FTS_D) {
            if (VirtualFileSystems::shouldSkip(entry)) {
                ::fts_set(fts, entry, FTS_SKIP);
                continue;
            }
            if (hasExclusions) {
                path.assign(entry->fts_path, entry->fts_pathlen);
                if (isPathExcluded(withoutDataVolumePrefix(path), context.excluded)) {
                    ::fts_set(fts, entry, FTS_SKIP);
                    continue;
                }
            }
            const std::string_view name(entry->fts_name, entry->fts_namelen);
            const bool isRoot = entry->fts_level == FTS_ROOTLEVEL;
            if ((!isRoot
                    && (name.starts_with('.') || isSkippedDirectoryName(name)
                        || isNodeModules(name)))
                || hasBundleSuffix(lastComponent(name)))
                ::fts_set(fts, entry, FTS_SKIP);
        }
        // Everything else is passed over: directories after their contents, links (never
        // followed), unreadable directories, stat failures and cycles.
    }

    if (!cancelled) {
        context.candidateCounter.add(static_cast<std::int64_t>(found));
        if (!context.walkLines || context.walkLines->admit())
            qCInfo(lcDuplicateScanner,
                "Scanned %s: %ld candidates, %lld skipped by size, %lld skipped by extension "
                "(%lld visited)",
                root.c_str(), static_cast<long>(found), skippedBySize, skippedByExtension, visited);
    }
    ::fts_close(fts);
    return found;
}

} // namespace DuplicateScanner
