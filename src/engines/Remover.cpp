#include "engines/Remover.h"

#include "platform/Logging.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace {

constexpr std::size_t ListedRemaining = 5;
// Folders a removal keeps open at once; those further up are closed and found again through ".."
// of the folder below, so that no depth exhausts the process's descriptors.
constexpr std::size_t OpenFolderLimit = 32;
constexpr int DirectoryFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

using Kind = RemovalReport::Kind;
using Outcome = RemovalReport::Outcome;

Kind kindOf(mode_t mode)
{
    if (S_ISDIR(mode))
        return Kind::Directory;
    if (S_ISREG(mode))
        return Kind::RegularFile;
    if (S_ISLNK(mode))
        return Kind::Link;
    return Kind::Other;
}

// Splits a path into its folder and its last component; a trailing "/" is no component. False
// for a path that names no removable entry ("/", "", ".", ".."), for a relative one, whose
// meaning would depend on the working folder, and for one holding a NUL byte, where the kernel
// would stop reading it and so reach another entry.
bool splitPath(std::string path, std::string *parent, std::string *name)
{
    if (!path.starts_with('/') || path.find('\0') != std::string::npos)
        return false;
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    const auto slash = path.rfind('/');
    *name = slash == std::string::npos ? path : path.substr(slash + 1);
    *parent = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    return !name->empty() && *name != "." && *name != "..";
}

// The mount a directory descriptor lies on, so that no other mount inside the tree is entered,
// not even a bind mount of the same device. 0 when the kernel cannot tell.
std::uint64_t mountIdOf(int fd)
{
    struct statx info
    {
    };
    if (::statx(fd, "", AT_EMPTY_PATH, STATX_MNT_ID, &info) == 0 && (info.stx_mask & STATX_MNT_ID))
        return info.stx_mnt_id;
    return 0;
}

// The names in an open directory, read completely before anything is removed from it.
bool listNames(int fd, std::vector<std::string> *names, int *error)
{
    const int copy = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    DIR *dir = copy >= 0 ? ::fdopendir(copy) : nullptr;
    if (!dir) {
        *error = errno;
        if (copy >= 0)
            ::close(copy);
        return false;
    }
    errno = 0;
    while (const dirent *entry = ::readdir(dir)) {
        const std::string_view name = entry->d_name;
        if (name != "." && name != "..")
            names->emplace_back(name);
    }
    *error = errno;
    ::closedir(dir);
    return *error == 0;
}

class Session
{
public:
    Session(const FileSystemCalls &calls, RemovalReport &report)
        : m_calls(calls)
        , m_report(report)
    {
    }

    void fail(const std::string &path, const std::string &description)
    {
        if (m_report.error.empty())
            m_report.error = description;
        m_lastError = description;
        if (m_report.remaining.size() < ListedRemaining)
            m_report.remaining.push_back(path);
        ++m_report.remainingCount;
    }
    void fail(const std::string &path, int error) { fail(path, std::strerror(error)); }
    const std::string &lastError() const { return m_lastError; }

    // Opens a folder found by `seen` without following a link, on the tree's own mount, and only
    // if it is still the folder that was looked at. -1 when it must not or cannot be entered.
    int openFolder(int parentFd, const std::string &name, const std::string &path,
        const struct stat &seen, bool isTop)
    {
        if (!isTop && seen.st_dev != m_device) {
            fail(path, "another file system is mounted here");
            return -1;
        }
        const int fd = m_calls.openAt(parentFd, name.c_str(), DirectoryFlags);
        if (fd < 0) {
            const int error = errno;
            // A folder that cannot be read may still be empty.
            if (m_calls.unlinkAt(parentFd, name.c_str(), AT_REMOVEDIR) == 0)
                return RemovedWhileOpening;
            fail(path, error);
            return -1;
        }
        struct stat now
        {
        };
        const std::uint64_t mount = mountIdOf(fd);
        if (::fstat(fd, &now) != 0 || now.st_dev != seen.st_dev || now.st_ino != seen.st_ino
            || (!isTop && mount != m_mountId)) {
            ::close(fd);
            fail(path,
                now.st_ino != seen.st_ino ? "changed while being removed"
                                          : "another file system is mounted here");
            return -1;
        }
        if (isTop) {
            m_device = seen.st_dev;
            m_mountId = mount;
        }
        return fd;
    }

    // Removes a non-folder entry as itself.
    bool unlinkLeaf(
        int dirFd, const std::string &name, const std::string &path, const struct stat &seen)
    {
        if (m_calls.unlinkAt(dirFd, name.c_str(), 0) != 0) {
            fail(path, errno);
            return false;
        }
        if (S_ISREG(seen.st_mode) && seen.st_nlink == 1)
            m_report.removedBytes += static_cast<std::int64_t>(seen.st_blocks) * 512;
        return true;
    }

    bool removeEmptyFolder(int parentFd, const std::string &name, const std::string &path)
    {
        if (m_calls.unlinkAt(parentFd, name.c_str(), AT_REMOVEDIR) == 0)
            return true;
        fail(path, errno);
        return false;
    }

    bool removeEntry(int dirFd, const std::string &name, const std::string &path);

    static constexpr int RemovedWhileOpening = -2;

private:
    struct Frame
    {
        int fd; // -1 while closed to spare descriptors
        dev_t device;
        ino_t inode;
        std::string name;
        std::size_t parentPathLength; // the frame's path is the walk's path cut to its own length
        std::vector<std::string> names;
        std::size_t next = 0;
        bool incomplete = false;
    };

    void reopenParent(
        std::vector<Frame> &stack, int childFd, const std::string &walkPath, std::size_t length);

    const FileSystemCalls &m_calls;
    RemovalReport &m_report;
    std::string m_lastError;
    dev_t m_device = 0;
    std::uint64_t m_mountId = 0;
};

// Opens the closed folder on top of `stack` again through ".." of its child, and only if it is
// still the folder that was left. If not, the folder was moved meanwhile: the rest of it is left.
void Session::reopenParent(
    std::vector<Frame> &stack, int childFd, const std::string &walkPath, std::size_t length)
{
    Frame &parent = stack.back();
    const int fd = childFd < 0 ? -1 : m_calls.openAt(childFd, "..", DirectoryFlags);
    struct stat now
    {
    };
    if (fd >= 0 && ::fstat(fd, &now) == 0 && now.st_dev == parent.device
        && now.st_ino == parent.inode) {
        parent.fd = fd;
        return;
    }
    if (fd >= 0)
        ::close(fd);
    fail(walkPath.substr(0, length), "changed while being removed");
    parent.incomplete = true;
    parent.next = parent.names.size();
}

// Post-order removal of one entry of an open folder, iterative so that depth costs no stack and
// only a few descriptors. A folder is removed only once everything in it is gone; what cannot be
// removed is recorded and the walk goes on with the rest.
bool Session::removeEntry(int dirFd, const std::string &name, const std::string &path)
{
    std::vector<Frame> stack;
    // The path of the entry being entered, else of the folder on top of the stack; one string, so
    // that depth costs no copies of ever longer paths.
    std::string walkPath = path;
    auto enter = [&](int parentFd, const std::string &entry, bool *incomplete) {
        const std::string &entryPath = walkPath;
        struct stat seen
        {
        };
        if (::fstatat(parentFd, entry.c_str(), &seen, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno != ENOENT) {
                fail(entryPath, errno);
                *incomplete = true;
            }
            return;
        }
        if (!S_ISDIR(seen.st_mode)) {
            if (!unlinkLeaf(parentFd, entry, entryPath, seen))
                *incomplete = true;
            return;
        }
        const int fd = openFolder(parentFd, entry, entryPath, seen, false);
        if (fd == RemovedWhileOpening)
            return;
        if (fd < 0) {
            *incomplete = true;
            return;
        }
        Frame frame { fd, seen.st_dev, seen.st_ino, entry, entryPath.size() - entry.size() - 1, {},
            0, false };
        if (int error = 0; !listNames(fd, &frame.names, &error)) {
            fail(entryPath, error);
            frame.incomplete = true;
        }
        if (stack.size() >= OpenFolderLimit) {
            // Closed folders are always the bottom of the stack.
            if (int &oldest = stack[stack.size() - OpenFolderLimit].fd; oldest >= 0) {
                ::close(oldest);
                oldest = -1;
            }
        }
        stack.push_back(std::move(frame));
    };

    bool incomplete = false;
    enter(dirFd, name, &incomplete);
    while (!stack.empty()) {
        const std::size_t current = stack.size() - 1;
        if (stack[current].next < stack[current].names.size()) {
            const std::string child = stack[current].names[stack[current].next++];
            const std::size_t parentLength = walkPath.size();
            walkPath += '/';
            walkPath += child;
            bool childIncomplete = false;
            enter(stack[current].fd, child, &childIncomplete); // may grow the stack
            if (stack.size() == current + 1)
                walkPath.resize(parentLength);
            if (childIncomplete)
                stack[current].incomplete = true;
            continue;
        }
        Frame done = std::move(stack.back());
        stack.pop_back();
        if (!stack.empty() && stack.back().fd < 0)
            reopenParent(stack, done.fd, walkPath, done.parentPathLength);
        if (done.fd >= 0)
            ::close(done.fd);
        const int parentFd = stack.empty() ? dirFd : stack.back().fd;
        bool &parentIncomplete = stack.empty() ? incomplete : stack.back().incomplete;
        if (done.incomplete || parentFd < 0) {
            parentIncomplete = true;
        } else if (m_calls.unlinkAt(parentFd, done.name.c_str(), AT_REMOVEDIR) != 0) {
            fail(walkPath, errno);
            parentIncomplete = true;
        }
        walkPath.resize(done.parentPathLength);
    }
    return !incomplete;
}

void report(const Remover::Progress &progress, double fraction)
{
    if (progress)
        progress(fraction);
}

// Removes the contents of an open top folder one entry at a time, then the folder itself.
void removeFolder(Session &session, int parentFd, const std::string &name, const std::string &path,
    const struct stat &seen, const Remover::Progress &progress)
{
    const int fd = session.openFolder(parentFd, name, path, seen, true);
    if (fd == Session::RemovedWhileOpening) {
        report(progress, 1.0);
        return;
    }
    if (fd < 0) {
        qCCritical(lcCleaner, "Failed to delete %s: %s", path.c_str(), session.lastError().c_str());
        return;
    }
    std::vector<std::string> names;
    if (int error = 0; !listNames(fd, &names, &error)) {
        ::close(fd);
        session.fail(path, error);
        qCCritical(lcCleaner, "Failed to delete %s: %s", path.c_str(), std::strerror(error));
        return;
    }
    if (names.empty()) {
        ::close(fd);
        if (session.removeEmptyFolder(parentFd, name, path)) {
            report(progress, 1.0);
        } else {
            qCCritical(lcCleaner, "Failed to delete empty dir %s: %s", path.c_str(),
                session.lastError().c_str());
        }
        return;
    }

    bool complete = true;
    for (std::size_t i = 0; i < names.size(); ++i) {
        const std::string childPath = path + "/" + names[i];
        if (!session.removeEntry(fd, names[i], childPath)) {
            complete = false;
            qCCritical(lcCleaner, "Failed to delete child %s: %s", childPath.c_str(),
                session.lastError().c_str());
        }
        report(progress, static_cast<double>(i + 1) / static_cast<double>(names.size()));
    }
    ::close(fd);
    // Anything created in the folder meanwhile makes this fail, and is then reported, not removed.
    if (complete && !session.removeEmptyFolder(parentFd, name, path)) {
        qCCritical(lcCleaner, "Could not remove parent directory %s: %s", path.c_str(),
            session.lastError().c_str());
    }
    report(progress, 1.0);
}

// Opens the folder holding the entry. Its own path is followed like any path the user sees; only
// the entry itself and what lies below it are never followed.
int openParent(const std::string &parent, RemovalReport &result)
{
    const int fd = ::open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0 && errno != ENOENT && errno != ENOTDIR) {
        result.outcome = Outcome::Failed;
        result.error = std::strerror(errno);
    }
    return fd;
}

// The entry a removal works on: its folder, held open, its name in it, and what it was at the
// start.
struct Target
{
    int parentFd = -1;
    std::string name;
    struct stat seen
    {
    };
};

// Opens the entry's folder and looks at the entry without following it. Empty when there is
// nothing to remove (the outcome says whether that is a refusal, a failure or a missing path).
std::optional<Target> openTarget(const std::string &path, RemovalReport &result)
{
    Target target;
    std::string parent;
    if (!splitPath(path, &parent, &target.name)) {
        result.outcome = Outcome::Refused;
        return std::nullopt;
    }
    target.parentFd = openParent(parent, result);
    if (target.parentFd < 0)
        return std::nullopt;
    if (::fstatat(target.parentFd, target.name.c_str(), &target.seen, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno != ENOENT) {
            result.outcome = Outcome::Failed;
            result.error = std::strerror(errno);
        }
        ::close(target.parentFd);
        return std::nullopt;
    }
    result.kind = kindOf(target.seen.st_mode);
    return target;
}

// Success means the path is gone, whatever the calls before reported.
void settle(RemovalReport &result, Session &session, int parentFd, const std::string &name,
    const std::string &path)
{
    struct stat after
    {
    };
    const bool gone
        = ::fstatat(parentFd, name.c_str(), &after, AT_SYMLINK_NOFOLLOW) != 0 && errno == ENOENT;
    if (gone) {
        result.outcome = Outcome::Removed;
        return;
    }
    result.outcome = Outcome::Failed;
    if (result.remainingCount == 0)
        session.fail(path, "still present after removal");
}

std::string listText(const std::vector<std::string> &paths)
{
    std::string text;
    for (const std::string &path : paths)
        text += (text.empty() ? "" : ", ") + path;
    return text;
}

} // namespace

int FileSystemCalls::openAt(int dirFd, const char *name, int flags) const
{
    return ::openat(dirFd, name, flags);
}

int FileSystemCalls::unlinkAt(int dirFd, const char *name, int flags) const
{
    return ::unlinkat(dirFd, name, flags);
}

const FileSystemCalls &FileSystemCalls::system()
{
    static const FileSystemCalls calls;
    return calls;
}

namespace Remover {

RemovalReport removeTree(
    const std::string &path, const Progress &progress, const FileSystemCalls &calls)
{
    RemovalReport result;
    auto target = openTarget(path, result);
    if (!target)
        return result;
    Session session(calls, result);
    if (result.kind == Kind::Directory) {
        removeFolder(session, target->parentFd, target->name, path, target->seen, progress);
    } else if (!session.unlinkLeaf(target->parentFd, target->name, path, target->seen)) {
        qCCritical(lcCleaner, "Failed to delete %s: %s", path.c_str(), result.error.c_str());
    }
    settle(result, session, target->parentFd, target->name, path);
    ::close(target->parentFd);
    if (result.outcome == Outcome::Failed && result.kind == Kind::Directory) {
        qCCritical(lcCleaner, "Could not fully remove %s: %zu item(s) remain: %s", path.c_str(),
            result.remainingCount, listText(result.remaining).c_str());
    }
    return result;
}

RemovalReport removeFile(const std::string &path, const std::optional<FileIdentity> &expected,
    const FileSystemCalls &calls)
{
    RemovalReport result;
    auto target = openTarget(path, result);
    if (!target)
        return result;
    // A link is removed as a link, but never in place of the file a scan saw.
    const char *refusal = nullptr;
    if (result.kind == Kind::RegularFile || result.kind == Kind::Link) {
        if (expected
            && (result.kind == Kind::Link || FileIdentity::fromStat(target->seen) != *expected))
            refusal = "changed since the scan";
    } else {
        refusal = "not a regular file";
    }
    if (refusal) {
        result.outcome = Outcome::Refused;
        result.error = refusal;
        ::close(target->parentFd);
        return result;
    }
    Session session(calls, result);
    if (!session.unlinkLeaf(target->parentFd, target->name, path, target->seen))
        qCCritical(lcCleaner, "Failed to delete %s: %s", path.c_str(), result.error.c_str());
    settle(result, session, target->parentFd, target->name, path);
    ::close(target->parentFd);
    return result;
}

} // namespace Remover
