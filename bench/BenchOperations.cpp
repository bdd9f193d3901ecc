#include "BenchOperations.h"

#include "analysis/DuplicateHashCache.h"
#include "analysis/DuplicateScanner.h"
#include "model/CancellationToken.h"
#include "model/FileSizeCalculator.h"

#include <QString>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;

// Long enough never to cut a benchmark walk short.
constexpr auto NoLimit = std::chrono::milliseconds(24h);

void printDuplicates(const std::string &root, const std::string &cacheFile)
{
    CancellationToken token;
    DuplicateHashCache cache(QString::fromStdString(cacheFile));
    auto groups = DuplicateScanner::scan({root}, {}, {}, token, &cache);
    std::vector<std::string> lines;
    lines.reserve(groups.size());
    for (const auto &group : groups) {
        std::vector<std::string> paths;
        for (const auto &file : group.files)
            paths.push_back(file.path);
        std::sort(paths.begin(), paths.end());
        std::string line;
        for (const auto &p : paths)
            line += (line.empty() ? "" : "\t") + p;
        lines.push_back(std::move(line));
    }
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
    if (operation == "duplicates" && !argument.empty()) {
        printDuplicates(path, argument);
        return true;
    }
    return false;
}

} // namespace BenchOperations
