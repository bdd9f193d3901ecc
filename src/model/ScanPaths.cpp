#include "model/ScanPaths.h"

#include <cstdlib>
#include <string_view>

namespace {

std::string normalised(const std::string &path)
{
    return trimTrailingSlash(resolvePath(path));
}

bool isUnderRoot(const std::string &path, const std::vector<std::string> &roots)
{
    if (roots.empty())
        return false;
    const std::string tested = normalised(path);
    for (const std::string &root : roots) {
        const std::string base = normalised(root);
        if (base == "/" || matchesBase(tested, base))
            return true;
    }
    return false;
}

} // namespace

bool matchesBase(std::string_view path, std::string_view base)
{
    return path.starts_with(base) && (path.size() == base.size() || path[base.size()] == '/');
}

std::string resolvePath(const std::string &path)
{
    char *resolved = realpath(path.c_str(), nullptr);
    if (!resolved)
        return path;
    std::string result(resolved);
    std::free(resolved);
    return result;
}

std::string trimTrailingSlash(std::string path)
{
    if (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

bool isUnderAllowedRoot(const std::string &path, const std::vector<std::string> &roots)
{
    return isUnderRoot(path, roots);
}

bool isUnderGrantedRoot(const std::string &path, const std::vector<std::string> &roots)
{
    return isUnderRoot(path, roots);
}

bool isExcludedPath(const std::string &path, const PathSet &excluded)
{
    if (excluded.empty())
        return false;
    const std::string tested = normalised(path);
    for (const std::string &entry : excluded) {
        if (matchesBase(tested, normalised(entry)))
            return true;
    }
    return false;
}

std::vector<std::string> resolveExcludedPaths(const PathSet &excluded)
{
    std::vector<std::string> result;
    result.reserve(excluded.size());
    for (const std::string &entry : excluded)
        result.push_back(normalised(entry));
    return result;
}

bool isPathExcluded(const std::string &path, const PathSet &resolved)
{
    // Called for every entry of a walk: no system call, no allocation.
    for (const std::string &entry : resolved) {
        if (matchesBase(path, entry))
            return true;
    }
    return false;
}
