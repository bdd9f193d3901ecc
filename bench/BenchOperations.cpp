#include "BenchOperations.h"

#include "analysis/DiskSpaceService.h"
#include "analysis/DuplicateCandidateWalk.h"
#include "analysis/DuplicateHashCache.h"
#include "analysis/DuplicateScanner.h"
#include "engines/CleanerService.h"
#include "engines/DeletionRules.h"
#include "engines/LargeFileScanner.h"
#include "engines/NodeModulesScanner.h"
#include "engines/ProjectScanner.h"
#include "engines/WalkRules.h"
#include "model/FileSizeCalculator.h"
#include "model/PathConstants.h"

#include <QFile>
#include <QString>

#include <sys/stat.h>

#include <iostream>
#include <set>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;

// Long enough never to cut a benchmark walk short.
constexpr auto NoLimit = std::chrono::milliseconds(24h);

// Prints the groups as the peers do: one path per line, a blank line after each group. The
// number of candidate files goes to standard error, for the memory-per-candidate figure.
void printDuplicates(const std::string &root, const std::string &cacheFile)
{
    CancellationToken token;
    DuplicateHashCache cache(QString::fromStdString(cacheFile));
    std::int64_t candidates = 0;
    std::mutex progressLock;
    const auto progress = [&](const DuplicateScanner::ScanProgress &event) {
        std::lock_guard lock(progressLock);
        candidates = std::max(candidates, event.filesScanned);
    };
    const auto groups = DuplicateScanner::scan({ root }, {}, progress, token, &cache);
    cache.save();
    for (const auto &group : groups) {
        for (const auto &file : group.files)
            std::printf("%s\n", file.path.c_str());
        std::printf("\n");
    }
    std::fprintf(stderr, "candidates: %lld\n", static_cast<long long>(candidates));
}

// A first scan with an empty hash cache, then a rescan with the cache it filled, in one process
// as the program does them; prints both engine times in milliseconds. Process start-up, which
// the program pays once and not per scan, is left out of both.
void timeRescan(const std::string &root, const std::string &cacheFile)
{
    QFile::remove(QString::fromStdString(cacheFile));
    DuplicateHashCache cache(QString::fromStdString(cacheFile));
    const auto timed = [&] {
        CancellationToken token;
        const auto start = std::chrono::steady_clock::now();
        DuplicateScanner::scan({ root }, {}, {}, token, &cache);
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
            .count();
    };
    const double first = timed();
    const double rescan = timed();
    std::printf("%.1f\t%.1f\n", first, rescan);
}

// The hash cache's save after a rescan, on a table of `count` entries: a rescan that only hits
// (every "seen" date younger than a day), then one a day later (every date renewed, so the whole
// table is written), and the first save that wrote the table. Prints the three times in
// milliseconds. The check of which files are gone is left out (every entry counts as unchanged):
// it runs only when the table is written, and its cost is the file system's.
void timeHashCacheSave(const std::string &cacheFile, long count)
{
    QFile::remove(QString::fromStdString(cacheFile));
    std::int64_t clock = 1'800'000'000;
    DuplicateHashCache::Limits limits;
    limits.now = [&clock] { return clock; };
    limits.isUnchanged = [](const DuplicateHashCache::LookupKey &) { return true; };
    std::vector<std::string> paths;
    paths.reserve(static_cast<std::size_t>(count));
    for (long i = 0; i < count; ++i)
        paths.push_back("/home/ann/projects/app-" + std::to_string(i % 97) + "/assets/image-"
            + std::to_string(i) + ".png");
    const auto keyOf = [&paths](long i) {
        return DuplicateHashCache::LookupKey { paths[static_cast<std::size_t>(i)], 4096 + i,
            1'700'000'000 + i, 123456789, static_cast<std::uint64_t>(1000 + i), 1'700'000'000 + i,
            987654321 };
    };
    Sha256Digest digest {};
    digest.fill(0xab);
    const auto timedSave = [](DuplicateHashCache &cache) {
        const auto start = std::chrono::steady_clock::now();
        cache.save();
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
            .count();
    };
    double first = 0;
    {
        DuplicateHashCache cache(QString::fromStdString(cacheFile), limits);
        // As scans leave it: every candidate has its partial hash, one in ten (those whose
        // partial hash matched another's) its full hash too.
        for (long i = 0; i < count; ++i) {
            cache.store(keyOf(i), DuplicateHashCache::HashKind::Partial, digest);
            if (i % 10 == 0)
                cache.store(keyOf(i), DuplicateHashCache::HashKind::Full, digest);
        }
        first = timedSave(cache);
    }
    const auto rescan = [&] {
        DuplicateHashCache cache(QString::fromStdString(cacheFile), limits);
        for (long i = 0; i < count; ++i)
            cache.lookup(keyOf(i), DuplicateHashCache::HashKind::Partial);
        return timedSave(cache);
    };
    clock += 60 * 60;
    const double unchanged = rescan();
    clock += DuplicateHashCache::SightingResolutionSeconds;
    const double renewed = rescan();
    std::printf("%.1f\t%.1f\t%.1f\n", unchanged, renewed, first);
}

// Reads groups (one path per line, blank line between groups) and prints each as its sorted set
// of distinct files (device:inode), one group per line, groups sorted. Tools disagree on whether
// a hard link shows as its own path; what is stored twice is the same either way.
void canonicalGroups()
{
    std::vector<std::string> lines;
    std::set<std::string> group;
    const auto flush = [&] {
        if (group.size() >= 2) {
            std::string line;
            for (const auto &file : group)
                line += (line.empty() ? "" : " ") + file;
            lines.push_back(line);
        }
        group.clear();
    };
    std::string path;
    while (std::getline(std::cin, path)) {
        if (path.empty()) {
            flush();
            continue;
        }
        struct stat info
        {
        };
        if (lstat(path.c_str(), &info) == 0)
            group.insert(std::to_string(info.st_dev) + ":" + std::to_string(info.st_ino));
    }
    flush();
    std::sort(lines.begin(), lines.end());
    for (const auto &line : lines)
        std::printf("%s\n", line.c_str());
}

// Keeps, of groups read on stdin (format as above), the paths the duplicate scan's own walk of
// `root` admits, so that a peer that reads every folder can be compared with it on a real tree.
// The work items are listed by the scan's own listing; below an item, its walk skips hidden, tool
// and build folders, node_modules and bundles, and files with skipped extensions.
void admittedGroups(const std::string &root)
{
    using namespace WalkRules;
    std::vector<std::string> items;
    for (const ListedEntry &entry : listTopLevel(root, {})) {
        std::vector<ListedEntry> children;
        if (entry.isDir)
            children = listTopLevel(entry.path, {});
        if (children.empty())
            items.push_back(entry.path);
        for (const ListedEntry &child : children)
            items.push_back(child.path);
    }
    std::sort(items.begin(), items.end());
    const auto admitted = [&](const std::string &path) {
        // The work item holding `path`: the last item sorted at or before it that is a prefix.
        auto it = std::upper_bound(items.begin(), items.end(), path);
        while (it != items.begin()) {
            --it;
            const std::string &item = *it;
            if (path.compare(0, item.size(), item) != 0)
                continue;
            if (path.size() != item.size() && path[item.size()] != '/')
                continue;
            std::string_view below = std::string_view(path).substr(item.size());
            const auto slash = item.rfind('/');
            if (hasBundleSuffix(item.substr(slash == std::string::npos ? 0 : slash + 1)))
                return false;
            // Every folder between the item and the file.
            while (!below.empty() && below.front() == '/')
                below.remove_prefix(1);
            for (auto next = below.find('/'); next != std::string_view::npos;
                 next = below.find('/')) {
                const std::string_view folder = below.substr(0, next);
                if (folder.starts_with('.') || isSkippedDirectoryName(folder)
                    || isNodeModulesName(folder) || hasBundleSuffix(folder))
                    return false;
                below.remove_prefix(next + 1);
            }
            return !hasSkippedExtension(path);
        }
        return false;
    };
    std::string path;
    while (std::getline(std::cin, path)) {
        if (path.empty() || admitted(path))
            std::printf("%s\n", path.c_str());
    }
}

// Finds arrive from many threads; the answer is printed sorted once the scan has returned.
class FindLines
{
public:
    void add(std::int64_t size, const std::string &path)
    {
        std::lock_guard lock(m_lock);
        m_lines.push_back(std::to_string(size) + "\t" + path);
    }
    void print()
    {
        std::sort(m_lines.begin(), m_lines.end());
        for (const auto &line : m_lines)
            std::printf("%s\n", line.c_str());
    }

private:
    std::mutex m_lock;
    std::vector<std::string> m_lines;
};

std::string shellQuote(const std::string &word)
{
    std::string quoted = "'";
    for (char c : word)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

void printWords(const std::vector<std::string> &words)
{
    for (const auto &word : words)
        std::printf("%s ", shellQuote(word).c_str());
    std::printf("\n");
}

// "( -name a -o -name b ... )" over a set of names.
void appendNameTest(std::vector<std::string> &words, const std::set<std::string> &names,
    const char *test = "-name", const std::string &prefix = "")
{
    words.push_back("(");
    bool first = true;
    for (const auto &name : names) {
        if (!first)
            words.push_back("-o");
        words.push_back(test);
        words.push_back(prefix + name);
        first = false;
    }
    words.push_back(")");
}

// The node_modules rule for find: report a node_modules folder below the root without entering
// it, and never enter the folders the scanner skips.
void printNodeModulesFindRule(const std::string &root)
{
    std::vector<std::string> words { root, "-mindepth", "1", "-type", "d", "(", "-name",
        "node_modules", "-print", "-prune", "-o" };
    appendNameTest(words, NodeModulesScanner::skipNames());
    words.insert(words.end(), { "-prune", ")" });
    printWords(words);
}

// The large-file rule for find: the top-level listing leaves out hidden names, skipped names,
// node_modules in any case and applications; below it, hidden and skipped folders and bundles are
// not entered, and files with skipped extensions or under the minimum are not reported.
void printLargeFilesFindRule(const std::string &root, std::int64_t minSize)
{
    static const std::set<std::string> bundleSuffixes { ".app", ".framework", ".xcarchive", ".dSYM",
        ".bundle", ".plugin", ".kext", ".xpc", ".appex" };
    std::set<std::string> extensions;
    for (const auto &extension : WalkRules::skippedExtensions())
        extensions.insert("*." + extension);
    // find's -maxdepth is global, so "a top-level entry" is a path with no further "/" below root.
    std::vector<std::string> words { root, "-mindepth", "1", "(", "!", "-path", root + "/*/*", "(",
        "-name", ".*", "-o", "-name", "*.app", "-o", "-iname", "node_modules", "-o" };
    appendNameTest(words, WalkRules::skippedDirectoryNames());
    words.insert(words.end(),
        { ")", "-prune", ")", "-o", "(", "-type", "d", "(", "-name", ".*", "-o", "-iname",
            "node_modules", "-o" });
    appendNameTest(words, WalkRules::skippedDirectoryNames());
    words.push_back("-o");
    std::set<std::string> bundles;
    for (const auto &suffix : bundleSuffixes)
        bundles.insert("*" + suffix);
    appendNameTest(words, bundles);
    words.insert(words.end(),
        { ")", "-prune", ")", "-o", "-type", "f", "-size", "+" + std::to_string(minSize - 1) + "c",
            "!" });
    appendNameTest(words, extensions, "-iname");
    // The same "bytes TAB path" lines the large-file operation prints.
    words.insert(words.end(), { "-printf", "%s\\t%p\\n" });
    printWords(words);
}

// The scans as the window runs them on one granted folder: with the rules of the real home and
// the tools' global folders.
DeletionRules windowRules(const std::string &root)
{
    const std::string home = PathConstants::homeDirectory();
    return DeletionRules(home, XdgEnvironment::system(), { root });
}

void printNodeModules(const std::string &root)
{
    CancellationToken token;
    FindLines lines;
    NodeModulesScanner::scanNodeModules({ root }, {}, windowRules(root), token,
        [&](const NodeModulesFind &find) { lines.add(find.size, find.nodeModulesPath); }, {});
    lines.print();
}

void printProjectFolders(const std::string &root)
{
    CancellationToken token;
    FindLines lines;
    ProjectScanner::scanProjects({ root }, {}, windowRules(root), token,
        [&](const ProjectGarbageFind &find) { lines.add(find.size, find.folderPath); }, {});
    lines.print();
}

// For find: the garbage folder names below the root, never entering them or the skipped names.
// It does not read the project folders' marker files, so it finds more than the scan offers: it
// is timed, not compared.
void printProjectFindRule(const std::string &root)
{
    std::vector<std::string> words { root, "-mindepth", "1", "-type", "d" };
    appendNameTest(words, ProjectScanner::skipNames());
    words.insert(words.end(), { "-prune", "-o", "-type", "d" });
    appendNameTest(words, ProjectScanner::garbageFolderNames());
    words.insert(words.end(), { "-print", "-prune" });
    printWords(words);
}

void printLargeFiles(const std::string &root, std::int64_t minSize)
{
    CancellationToken token;
    FindLines lines;
    LargeFileScanner::scanLargeFiles(minSize, { root }, {}, token,
        [&](const LargeFileFind &find) { lines.add(find.size, find.path); }, {});
    lines.print();
}

// Makes 100 node_modules folders of 20 small files each in `repository` (ignored there, as
// installs are), then cleans them as one cleaning run of the window does: `mode` "run" shares
// one set of deletion rules (and so one reading of the repository's index) across the run;
// "folder" makes them again for every folder, as the cleaner once did; "read" is "run" with the
// index read before the clock starts (the cost of the git rule once its repository is known).
// Prints the cleaning's seconds and how many folders went; making the folders is not timed.
void timeFolderCleaning(const std::string &repository, const std::string &mode)
{
    constexpr int FolderCount = 100;
    constexpr int FilesEach = 20;
    std::vector<std::string> folders;
    for (int i = 0; i < FolderCount; ++i) {
        const std::string folder
            = repository + "/bench-packages/p" + std::to_string(i) + "/node_modules";
        std::filesystem::create_directories(folder + "/dep");
        for (int file = 0; file < FilesEach; ++file)
            std::ofstream(folder + "/dep/f" + std::to_string(file) + ".js")
                << std::string(4096, 'x');
        folders.push_back(folder);
    }
    CleanerEnvironment environment = CleanerEnvironment::system();
    environment.scanRoots = { repository };
    CleanerService::FolderCleaning run(environment, environment.scanRoots);
    if (mode == "read")
        run.rules().checkNodeModules(repository + "/bench-packages");
    const auto start = std::chrono::steady_clock::now();
    int removed = 0;
    for (const std::string &folder : folders) {
        CleanerService::FolderCleaning ownRun(environment, environment.scanRoots);
        const CleanOutcome outcome = CleanerService::deleteNodeModules(
            { "p", folder, 0 }, {}, environment, mode == "folder" ? &ownRun : &run);
        removed += outcome.isGone() ? 1 : 0;
    }
    const double seconds
        = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("%.3f\t%d of %d removed\n", seconds, removed, FolderCount);
}

void printDiskAnalysis(const std::string &home)
{
    CancellationToken token;
    DiskSpaceService::Options options;
    options.home = home;
    const auto info = DiskSpaceService::analyze({ "/" }, {}, token, {}, options);
    for (const auto &category : info.categories)
        std::printf("%lld\t%s\n", static_cast<long long>(category.size), category.name.c_str());
}

} // namespace

namespace BenchOperations {

bool run(const std::string &operation, const std::string &path, const std::string &argument)
{
    CancellationToken token;
    if (operation == "size") {
        std::printf(
            "%lld\n", static_cast<long long>(FileSizeCalculator::walkSize(path, nullptr, token)));
        return true;
    }
    if (operation == "parallel-size") {
        std::printf("%lld\n",
            static_cast<long long>(
                FileSizeCalculator::parallelDirectorySize(path, NoLimit, token)));
        return true;
    }
    if (operation == "node-modules") {
        printNodeModules(path);
        return true;
    }
    if (operation == "projects") {
        printProjectFolders(path);
        return true;
    }
    if (operation == "find-rule-projects") {
        printProjectFindRule(path);
        return true;
    }
    if (operation == "large-files" && !argument.empty()) {
        printLargeFiles(path, std::stoll(argument));
        return true;
    }
    if (operation == "folder-cleaning"
        && (argument == "run" || argument == "folder" || argument == "read")) {
        timeFolderCleaning(path, argument);
        return true;
    }
    if (operation == "disk") {
        printDiskAnalysis(path);
        return true;
    }
    if (operation == "find-rule-node-modules") {
        printNodeModulesFindRule(path);
        return true;
    }
    if (operation == "find-rule-large-files" && !argument.empty()) {
        printLargeFilesFindRule(path, std::stoll(argument));
        return true;
    }
    if (operation == "duplicates-rescan" && !argument.empty()) {
        timeRescan(path, argument);
        return true;
    }
    if (operation == "hash-cache-save" && !argument.empty()) {
        timeHashCacheSave(path, std::stol(argument));
        return true;
    }
    if (operation == "admitted-groups") {
        admittedGroups(path);
        return true;
    }
    if (operation == "canonical-groups") {
        canonicalGroups();
        return true;
    }
    if (operation == "duplicates" && !argument.empty()) {
        printDuplicates(path, argument);
        return true;
    }
    return false;
}

} // namespace BenchOperations
