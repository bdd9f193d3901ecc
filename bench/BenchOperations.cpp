#include "BenchOperations.h"

#include "analysis/DuplicateHashCache.h"
#include "analysis/DuplicateScanner.h"
#include "model/CancellationToken.h"
#include "model/FileSizeCalculator.h"

#include <QString>

#include <sys/stat.h>

#include <iostream>
#include <set>

#include <algorithm>
#include <chrono>
#include <mutex>
#include <cstdio>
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
    const auto groups = DuplicateScanner::scan({root}, {}, progress, token, &cache);
    for (const auto &group : groups) {
        for (const auto &file : group.files)
            std::printf("%s\n", file.path.c_str());
        std::printf("\n");
    }
    std::fprintf(stderr, "candidates: %lld\n", static_cast<long long>(candidates));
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
        struct stat info {};
        if (lstat(path.c_str(), &info) == 0)
            group.insert(std::to_string(info.st_dev) + ":" + std::to_string(info.st_ino));
    }
    flush();
    std::sort(lines.begin(), lines.end());
    for (const auto &line : lines)
        std::printf("%s\n", line.c_str());
}

} // namespace

namespace BenchOperations {

bool run(const std::string &operation, const std::string &path, const std::string &argument)
{
    CancellationToken token;
    if (operation == "size") {
        std::printf("%lld\n", static_cast<long long>(FileSizeCalculator::walkSize(path, nullptr, token)));
        return true;
    }
    if (operation == "parallel-size") {
        std::printf("%lld\n",
            static_cast<long long>(FileSizeCalculator::parallelDirectorySize(path, NoLimit, token)));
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
