#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <string>

// A path of any length, looked up the way the kernel looks up a whole path (the same links
// followed on the way, the same permission checks) but in pieces the kernel takes: a path longer
// than PATH_MAX is reached through descriptors of folders on its way (O_PATH, one held at a time)
// and named by its last piece relative to the last of them. A shorter path costs nothing extra.
// Folders deeper than PATH_MAX are ordinary on Linux; a whole-path call fails on them with
// ENAMETOOLONG. Any thread; each object is used by one.
class PathAt
{
public:
    explicit PathAt(const std::string &path);
    ~PathAt();
    PathAt(const PathAt &) = delete;
    PathAt &operator=(const PathAt &) = delete;

    // The folder `rest()` is relative to: AT_FDCWD for a short path, -1 when a folder on the way
    // could not be opened (errno as it failed is in error()).
    int folder() const { return m_folder; }
    const char *rest() const { return m_rest; }
    bool isReachable() const { return m_folder != -1; }
    int error() const { return m_error; }

private:
    int m_folder = -1;
    const char *m_rest = ""; // points into the caller's string
    int m_error = 0;
};

namespace LongPath {

// ::open for a path of any length; -1 with errno set on failure.
int open(const std::string &path, int flags);

// ::fstatat(..., AT_SYMLINK_NOFOLLOW) for a path of any length: 0, or -1 with errno set.
int lstat(const std::string &path, struct stat &info);

} // namespace LongPath
