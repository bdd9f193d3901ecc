#include "engines/WalkExclusions.h"

#include "model/ScanPaths.h"

WalkExclusions::WalkExclusions(const std::set<std::string> &excluded)
{
    m_entries.reserve(excluded.size());
    for (const std::string &entry : excluded)
        m_entries.push_back(normalisedPath(entry));
}

void WalkExclusions::beginRoot(const std::string &root)
{
    m_root = root;
    if (isEmpty())
        return;
    // Resolved but not yet stripped or trimmed: those steps run on the joined path.
    m_resolvedRoot = resolvePath(root);
}

std::string WalkExclusions::normalize(const std::string &path) const
{
    std::string joined;
    if (path == m_root) {
        joined = m_resolvedRoot;
    } else {
        // The walk joins a root ending in "/" to its children without doubling that "/".
        std::size_t prefix = m_root.size();
        if (prefix > 0 && m_root.back() == '/')
            --prefix;
        joined = m_resolvedRoot == "/" ? std::string() : m_resolvedRoot;
        joined.append(path, prefix, std::string::npos);
    }
    return trimTrailingSlash(std::move(joined));
}

bool WalkExclusions::isExcluded(const std::string &path) const
{
    if (isEmpty())
        return false;
    const std::string normalized = normalize(path);
    for (const std::string &entry : m_entries) {
        if (matchesBase(normalized, entry))
            return true;
    }
    return false;
}
