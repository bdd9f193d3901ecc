#include "platform/LongPath.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <string_view>

namespace {

// The longest piece handed to one call, with room for the terminating zero.
constexpr std::size_t LongestPiece = PATH_MAX - 1;

} // namespace

PathAt::PathAt(const std::string &path)
    : m_rest(path.c_str())
{
    if (path.size() <= LongestPiece) {
        m_folder = AT_FDCWD;
        return;
    }
    int current = AT_FDCWD;
    std::size_t start = 0;
    std::string piece;
    while (path.size() - start > LongestPiece) {
        // The longest run of whole names that fits; a name is at most NAME_MAX bytes, so there
        // is always a "/" in reach.
        const std::size_t slash = std::string_view(path).rfind('/', start + LongestPiece - 1);
        if (slash == std::string::npos || slash < start) {
            m_error = ENAMETOOLONG;
            break;
        }
        // An absolute path's first piece keeps its leading "/".
        piece.assign(path, start, slash == 0 ? 1 : slash - start);
        int next = -1;
        do {
            next = ::openat(current, piece.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        } while (next < 0 && errno == EINTR);
        const int error = errno;
        if (current != AT_FDCWD)
            ::close(current);
        if (next < 0) {
            m_error = error;
            current = -1;
            break;
        }
        current = next;
        start = slash + 1;
        while (start < path.size() && path[start] == '/')
            ++start;
    }
    m_folder = m_error != 0 ? -1 : current;
    m_rest = path.c_str() + start;
    if (m_error != 0 && current >= 0 && current != AT_FDCWD)
        ::close(current);
}

PathAt::~PathAt()
{
    if (m_folder >= 0)
        ::close(m_folder);
}

namespace LongPath {

int open(const std::string &path, int flags)
{
    const PathAt at(path);
    if (!at.isReachable()) {
        errno = at.error();
        return -1;
    }
    int fd;
    do {
        fd = ::openat(at.folder(), at.rest(), flags);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

int lstat(const std::string &path, struct stat &info)
{
    const PathAt at(path);
    if (!at.isReachable()) {
        errno = at.error();
        return -1;
    }
    return ::fstatat(at.folder(), at.rest(), &info, AT_SYMLINK_NOFOLLOW);
}

} // namespace LongPath
