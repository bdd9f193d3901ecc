#include "model/ScanPaths.h"

#include "platform/PathComponents.h"

#include <sys/stat.h>

#include <array>
#include <optional>
#include <string_view>

namespace {

bool isUnderRoot(const std::string &path, const std::vector<std::string> &roots)
{
    if (roots.empty())
        return false;
    const std::string tested = normalisedPath(path);
    for (const std::string &root : roots) {
        const std::string base = normalisedPath(root);
        if (base == "/" || matchesBase(tested, base))
            return true;
    }
    return false;
}

// Folders of the system that no link of the user's leads a cache scan into. /var holds no place
// a cache of the user's belongs, so all of it counts.
constexpr std::array<std::string_view, 18> SystemFolders
    = { "/bin", "/boot", "/dev", "/etc", "/lib", "/lib32", "/lib64", "/libx32", "/opt", "/proc",
          "/root", "/run", "/sbin", "/snap", "/srv", "/sys", "/usr", "/var" };

bool isSystemFolder(std::string_view path)
{
    if (path == "/")
        return true;
    for (std::string_view folder : SystemFolders) {
        if (matchesBase(path, folder))
            return true;
    }
    return false;
}

// Whether the link `link`, found in the resolved folder `folder` and leading to the resolved
// `target`, is one the user made for a folder of their own.
bool isOwnLink(const struct stat &link, const std::string &folder, const std::string &target,
    const std::vector<std::string> &realRoots, unsigned owner)
{
    struct stat info
    {
    };
    if (link.st_uid != owner || ::stat(target.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)
        || info.st_uid != owner || isSystemFolder(target)
        || PathComponents::isAtOrAbove(target, folder))
        return false;
    for (const std::string &root : realRoots) {
        if (PathComponents::isAtOrAbove(target, root))
            return false;
    }
    return true;
}

} // namespace

bool isReachedThroughOwnLinks(
    const std::string &path, const std::vector<std::string> &roots, unsigned owner)
{
    if (!path.starts_with('/'))
        return false;
    std::vector<std::string> realRoots;
    for (const std::string &root : roots)
        realRoots.push_back(normalisedPath(root));
    const auto isInsideRoot = [&](const std::string &folder) {
        for (const std::string &root : realRoots) {
            if (PathComponents::isAtOrAbove(root, folder))
                return true;
        }
        return false;
    };
    std::string current = "/"; // the way so far, every link on it resolved
    bool inside = isInsideRoot(current);
    bool followedOwnLink = false;
    std::string_view rest = path;
    while (!rest.empty()) {
        const std::size_t slash = rest.find('/');
        const std::string component(rest.substr(0, slash));
        rest.remove_prefix(slash == std::string_view::npos ? rest.size() : slash + 1);
        if (component.empty() || component == ".")
            continue;
        if (component == "..") {
            current = PathComponents::parent(current);
            continue;
        }
        const std::string next = PathComponents::join(current, component);
        struct stat entry
        {
        };
        if (::lstat(next.c_str(), &entry) != 0)
            return false;
        if (S_ISLNK(entry.st_mode)) {
            const std::optional<std::string> resolved = PathComponents::realPath(next);
            if (!resolved)
                return false;
            const std::string &target = *resolved;
            if (inside) {
                if (!isInsideRoot(current) || !isOwnLink(entry, current, target, realRoots, owner))
                    return false;
                followedOwnLink = true;
            }
            current = target;
        } else {
            current = next;
        }
        inside = inside || isInsideRoot(current);
    }
    return inside && followedOwnLink;
}

bool matchesBase(std::string_view path, std::string_view base)
{
    // The exclusion rule's own edges: "/" matches only itself, and "" (the root as a trimmed
    // entry stores it) every absolute path.
    if (base.empty())
        return path.empty() || path.starts_with('/');
    if (PathComponents::trimmed(base) == "/")
        return PathComponents::trimmed(path) == "/";
    return PathComponents::isAtOrAbove(base, path);
}

std::string resolvePath(const std::string &path)
{
    return PathComponents::realPath(path).value_or(path);
}

std::string trimTrailingSlash(std::string path)
{
    if (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

std::string normalisedPath(const std::string &path)
{
    return trimTrailingSlash(resolvePath(path));
}

bool isUnderAllowedRoot(const std::string &path, const std::vector<std::string> &roots)
{
    return isUnderRoot(path, roots);
}

bool isUnderGrantedRoot(const std::string &path, const std::vector<std::string> &roots)
{
    return isUnderRoot(path, roots);
}

bool isWithinCacheScanReach(
    const std::string &path, const std::vector<std::string> &roots, unsigned owner)
{
    return isUnderGrantedRoot(path, roots) || isReachedThroughOwnLinks(path, roots, owner);
}

bool isExcludedPath(const std::string &path, const PathSet &excluded)
{
    if (excluded.empty())
        return false;
    const std::string tested = normalisedPath(path);
    for (const std::string &entry : excluded) {
        if (matchesBase(tested, normalisedPath(entry)))
            return true;
    }
    return false;
}

std::vector<std::string> resolveExcludedPaths(const PathSet &excluded)
{
    std::vector<std::string> result;
    result.reserve(excluded.size());
    for (const std::string &entry : excluded)
        result.push_back(normalisedPath(entry));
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
