#include "engines/NodeModulesScanner.h"

#include <cstdlib>
#include <string_view>

namespace {

constexpr std::string_view DataVolumePrefix = "/System/Volumes/Data";

bool isAtOrBelow(std::string_view path, std::string_view base)
{
    return path == base
        || (path.size() > base.size() && path.substr(0, base.size()) == base
            && path[base.size()] == '/');
}

} // namespace

namespace NodeModulesScanner {

std::string normalizeWalkPath(const std::string &path)
{
    std::string result = path;
    if (char *resolved = ::realpath(path.c_str(), nullptr)) {
        result = resolved;
        std::free(resolved);
    }
    if (result.size() > DataVolumePrefix.size() && result.starts_with(DataVolumePrefix)
        && result[DataVolumePrefix.size()] == '/')
        result.erase(0, DataVolumePrefix.size());
    if (result != "/" && !result.empty() && result.back() == '/')
        result.pop_back();
    return result;
}

bool isExcludedFromWalk(const std::string &path, const std::set<std::string> &excluded)
{
    if (excluded.empty())
        return false;
    const std::string normalized = normalizeWalkPath(path);
    for (const std::string &entry : excluded) {
        if (isAtOrBelow(normalized, normalizeWalkPath(entry)))
            return true;
    }
    return false;
}

} // namespace NodeModulesScanner
