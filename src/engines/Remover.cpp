#include "engines/Remover.h"

#include "platform/Logging.h"
#include "platform/PathComponents.h"
#include "platform/SharedExtents.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/magic.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <mutex>
#include <random>
#include <set>
#include <sstream>
#include <string_view>
#include <tuple>
#include <utility>

namespace {

constexpr std::size_t ListedRemaining = 5;
// Folders a removal keeps open at once; those further up are closed and found again through ".."
// of the folder below, so that no depth exhausts the process's descriptors.
constexpr std::size_t OpenFolderLimit = 32;
constexpr int DirectoryFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
// Holds an entry without reading it: on an overlay, no copy-up.
constexpr int HoldFlags = O_PATH | O_NOFOLLOW | O_CLOEXEC;

using Kind = RemovalReport::Kind;
using Outcome = RemovalReport::Outcome;
using Refusal = RemovalReport::Refusal;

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

// Splits a path into its folder and its last component; a trailing "/" is no component. Refuses
// (with the reason) a relative path, whose meaning would depend on the working folder, one
// holding a NUL byte, where the kernel would stop reading it and so reach another entry, and one
// that names no removable entry ("/", "", ".", "..").
const char *splitPath(std::string path, std::string *parent, std::string *name)
{
    if (path.find('\0') != std::string::npos)
        return "the path holds a NUL byte";
    if (!path.starts_with('/'))
        return "not an absolute path";
    *name = PathComponents::trimmed(path) == "/" ? std::string() : PathComponents::last(path);
    *parent = PathComponents::parent(path);
    if (name->empty() || *name == "." || *name == "..")
        return "the path names no entry of its own";
    return nullptr;
}

std::int64_t allocatedBytes(const struct stat &info)
{
    return static_cast<std::int64_t>(info.st_blocks) * 512;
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

// The type /proc/self/mountinfo gives the mount `mountId`, or empty when it is not listed.
std::string mountTypeOf(std::uint64_t mountId)
{
    std::ifstream lines("/proc/self/mountinfo");
    std::string line;
    const std::string id = std::to_string(mountId) + ' ';
    while (std::getline(lines, line)) {
        if (!line.starts_with(id))
            continue;
        const auto separator = line.find(" - ");
        if (separator == std::string::npos)
            return {};
        std::istringstream rest(line.substr(separator + 3));
        std::string type;
        rest >> type;
        return type;
    }
    return {};
}

// Whether the folder `fd` lies on a file system that shows files of read-only lower layers
// (overlayfs, fuse-overlayfs): there, renaming a lower file makes the file system copy it whole
// into the upper layer first, and unlinking it releases nothing of the lower layer.
bool showsLowerLayers(int fd, std::uint64_t mountId)
{
    struct statfs info
    {
    };
    if (::fstatfs(fd, &info) != 0)
        return false;
    if (info.f_type == OVERLAYFS_SUPER_MAGIC)
        return true;
    return info.f_type == FUSE_SUPER_MAGIC && mountId != 0
        && mountTypeOf(mountId) == "fuse.fuse-overlayfs";
}

// True when another file system, or another mount of the same one, is mounted on the entry
// `name` of the open folder `parentFd`: removing inside it would reach outside the folder's own.
bool isMountPoint(int parentFd, const std::string &name, const struct stat &seen)
{
    // Only a folder tells by its device: a file's may differ from its folder's on an overlay,
    // and a file bound onto another shows as a mount root below.
    struct stat parent
    {
    };
    if (::fstat(parentFd, &parent) != 0 || (S_ISDIR(seen.st_mode) && parent.st_dev != seen.st_dev))
        return true;
    struct statx entry
    {
    };
    if (::statx(parentFd, name.c_str(), AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT, STATX_MNT_ID, &entry)
        != 0)
        return false; // gone meanwhile: the removal reports it
    if ((entry.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT)
        && (entry.stx_attributes & STATX_ATTR_MOUNT_ROOT))
        return true;
    const std::uint64_t parentMount = mountIdOf(parentFd);
    return (entry.stx_mask & STATX_MNT_ID) && parentMount != 0 && entry.stx_mnt_id != parentMount;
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
    // `parentFd`: the folder holding the item, whose file system is the only one touched.
    Session(const FileSystemCalls &calls, RemovalReport &report, int parentFd)
        : m_calls(calls)
        , m_report(report)
        , m_userId(::geteuid())
    {
        struct stat parent
        {
        };
        if (::fstat(parentFd, &parent) == 0)
            m_device = parent.st_dev;
        m_mountId = mountIdOf(parentFd);
        m_mayShareExtents = SharedExtents::mayShare(parentFd);
        m_isLayered = showsLowerLayers(parentFd, m_mountId);
    }

    bool isLayered() const { return m_isLayered; }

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

    // Opens a folder found by `seen` without following a link, on the mount of the item's own
    // folder (the item itself included), and only if it is still the folder that was looked at.
    // -1 when it must not or cannot be entered.
    int openFolder(
        int parentFd, const std::string &name, const std::string &path, const struct stat &seen)
    {
        if (seen.st_dev != m_device) {
            fail(path, "another file system is mounted here");
            return -1;
        }
        const int fd = m_calls.openAt(parentFd, name.c_str(), DirectoryFlags);
        if (fd < 0) {
            const int error = errno;
            // A folder that cannot be read may still be empty.
            if (m_calls.unlinkAt(parentFd, name.c_str(), AT_REMOVEDIR) == 0) {
                m_report.removedBytes += folderBytes(seen);
                return RemovedWhileOpening;
            }
            fail(path, error);
            return -1;
        }
        struct stat now
        {
        };
        const std::uint64_t mount = mountIdOf(fd);
        if (::fstat(fd, &now) != 0 || now.st_dev != seen.st_dev || now.st_ino != seen.st_ino
            || mount != m_mountId) {
            ::close(fd);
            fail(path,
                now.st_ino != seen.st_ino ? "changed while being removed"
                                          : "another file system is mounted here");
            return -1;
        }
        makeWritable(fd, now);
        return fd;
    }

    // Tools that protect their caches (Go's module cache) leave folders the user owns without
    // write permission, so their entries could never go. Such a folder, already verified and held
    // open, is made writable through its own descriptor: never through a link, never outside the
    // item. If that fails, the unlinks below fail and report what remains.
    void makeWritable(int fd, const struct stat &folder) const
    {
        constexpr mode_t Needed = S_IWUSR | S_IXUSR;
        if (m_userId == 0 || folder.st_uid != m_userId || (folder.st_mode & Needed) == Needed)
            return;
        ::fchmod(fd, (folder.st_mode & 07777) | Needed);
    }

    // Removes a non-folder entry as itself.
    bool unlinkLeaf(
        int dirFd, const std::string &name, const std::string &path, const struct stat &seen)
    {
        if (m_isLayered)
            return unlinkLayeredLeaf(dirFd, name, path, seen);
        // Looked at just before the unlink: with another name left, the data stays allocated.
        const std::int64_t released = seen.st_nlink == 1 ? releasedBytes(dirFd, name, seen) : 0;
        if (m_calls.unlinkAt(dirFd, name.c_str(), 0) != 0) {
            fail(path, errno);
            return false;
        }
        m_report.removedBytes += released;
        return true;
    }

    // On a layered file system the link count shown is the lower layer's for a lower file, whose
    // data no unlink releases. The entry is held open (O_PATH: no read, no copy-up) across the
    // unlink, and its blocks count only when the layer holding it dropped its last link.
    bool unlinkLayeredLeaf(
        int dirFd, const std::string &name, const std::string &path, const struct stat &seen)
    {
        const int held = m_calls.openAt(dirFd, name.c_str(), HoldFlags);
        const bool removed = unlinkHeld(dirFd, name, path, seen, held);
        if (held >= 0)
            ::close(held);
        return removed;
    }

    // Unlinks `name`, whose entry `held` (-1: none) holds open, and counts the entry's blocks when
    // the unlink took the last link of the entry held.
    bool unlinkHeld(int dirFd, const std::string &name, const std::string &path,
        const struct stat &seen, int held)
    {
        if (m_calls.unlinkAt(dirFd, name.c_str(), 0) != 0) {
            fail(path, errno);
            return false;
        }
        struct stat after
        {
        };
        if (held >= 0 && ::fstat(held, &after) == 0 && after.st_nlink == 0
            && after.st_dev == seen.st_dev && after.st_ino == seen.st_ino)
            m_report.removedBytes += allocatedBytes(seen);
        return true;
    }

    // What unlinking the last name of an entry gives back: a file's extents that it shares with
    // another file (a reflink copy) stay allocated.
    std::int64_t releasedBytes(int dirFd, const std::string &name, const struct stat &seen) const
    {
        if (!m_mayShareExtents || !S_ISREG(seen.st_mode))
            return allocatedBytes(seen);
        const int fd
            = ::openat(dirFd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        struct stat now
        {
        };
        const bool same = fd >= 0 && ::fstat(fd, &now) == 0 && now.st_dev == seen.st_dev
            && now.st_ino == seen.st_ino;
        const std::int64_t bytes
            = same ? SharedExtents::unsharedBytes(fd, now) : allocatedBytes(seen);
        if (fd >= 0)
            ::close(fd);
        return bytes;
    }

    bool removeEmptyFolder(
        int parentFd, const std::string &name, const std::string &path, const struct stat &seen)
    {
        if (m_calls.unlinkAt(parentFd, name.c_str(), AT_REMOVEDIR) == 0) {
            m_report.removedBytes += folderBytes(seen);
            return true;
        }
        fail(path, errno);
        return false;
    }

    // What removing an empty folder gives back. On a layered file system a folder may lie in a
    // lower layer, which keeps it: its few blocks are not counted.
    std::int64_t folderBytes(const struct stat &seen) const
    {
        return m_isLayered ? 0 : allocatedBytes(seen);
    }

    bool removeEntry(int dirFd, const std::string &name, const std::string &path);

    static constexpr int RemovedWhileOpening = -2;

private:
    struct Frame
    {
        int fd; // -1 while closed to spare descriptors
        dev_t device;
        ino_t inode;
        std::int64_t bytes; // allocated to the folder itself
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
    uid_t m_userId;
    dev_t m_device = 0;
    std::uint64_t m_mountId = 0;
    bool m_mayShareExtents = false;
    bool m_isLayered = false;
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
        const int fd = openFolder(parentFd, entry, entryPath, seen);
        if (fd == RemovedWhileOpening)
            return;
        if (fd < 0) {
            *incomplete = true;
            return;
        }
        Frame frame { fd, seen.st_dev, seen.st_ino, folderBytes(seen), entry,
            entryPath.size() - entry.size() - 1, {}, 0, false };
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
        } else {
            m_report.removedBytes += done.bytes;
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
    const int fd = session.openFolder(parentFd, name, path, seen);
    if (fd == Session::RemovedWhileOpening) {
        report(progress, 1.0);
        return;
    }
    if (fd < 0)
        return;
    std::vector<std::string> names;
    if (int error = 0; !listNames(fd, &names, &error)) {
        ::close(fd);
        session.fail(path, error);
        return;
    }
    if (names.empty()) {
        ::close(fd);
        if (session.removeEmptyFolder(parentFd, name, path, seen))
            report(progress, 1.0);
        return;
    }

    bool complete = true;
    for (std::size_t i = 0; i < names.size(); ++i) {
        const std::string childPath = path + "/" + names[i];
        if (!session.removeEntry(fd, names[i], childPath)) {
            complete = false;
            qCCritical(lcCleaner, "Failed to delete child %s: %s", printablePath(childPath).c_str(),
                session.lastError().c_str());
        }
        report(progress, static_cast<double>(i + 1) / static_cast<double>(names.size()));
    }
    ::close(fd);
    // Anything created in the folder meanwhile makes this fail, and is then reported, not removed.
    if (complete)
        session.removeEmptyFolder(parentFd, name, path, seen);
    report(progress, 1.0);
}

// Opens the folder holding the entry from "/", one component at a time, following no link: a
// folder on the way swapped for a link cannot lead the removal anywhere else, whenever the swap
// happens. O_PATH needs only the right to search each folder, as the kernel's own lookup does.
int openParent(const std::string &parent, const FileSystemCalls &calls, RemovalReport &result)
{
    constexpr int WalkFlags = O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
    int fd = ::open("/", WalkFlags);
    if (fd < 0) {
        result.outcome = Outcome::Failed;
        result.error = std::strerror(errno);
    }
    std::string_view rest = parent;
    std::string component;
    while (fd >= 0 && !rest.empty()) {
        const std::size_t slash = rest.find('/');
        component = rest.substr(0, slash);
        const std::size_t walked = parent.size() - rest.size() + component.size();
        rest.remove_prefix(slash == std::string_view::npos ? rest.size() : slash + 1);
        if (component.empty() || component == ".")
            continue;
        int next = calls.openAt(fd, component.c_str(), WalkFlags);
        const int error = errno;
        struct stat info
        {
        };
        // With O_PATH, a link may open as itself instead of failing.
        const bool isLink = next >= 0
            ? ::fstat(next, &info) != 0 || !S_ISDIR(info.st_mode)
            : ::fstatat(fd, component.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0
                && S_ISLNK(info.st_mode);
        ::close(fd);
        if (isLink) {
            if (next >= 0)
                ::close(next);
            result.outcome = Outcome::Refused;
            result.refusal = Refusal::LinkInPath;
            result.error = "a link on the way to it: " + printablePath(parent.substr(0, walked));
            return -1;
        }
        if (next < 0 && error != ENOENT && error != ENOTDIR) {
            result.outcome = Outcome::Failed;
            result.error = std::strerror(error);
        }
        fd = next;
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
std::optional<Target> openTarget(const std::string &path,
    const std::optional<EntryIdentity> &expected, const FileSystemCalls &calls,
    RemovalReport &result)
{
    Target target;
    std::string parent;
    if (const char *reason = splitPath(path, &parent, &target.name)) {
        result.outcome = Outcome::Refused;
        result.refusal = Refusal::InvalidPath;
        result.error = reason;
        return std::nullopt;
    }
    target.parentFd = openParent(parent, calls, result);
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
    if (expected && EntryIdentity::fromStat(target.seen) != *expected) {
        result.outcome = Outcome::Refused;
        result.refusal = Refusal::ChangedSinceScan;
        result.error = "another entry than the scan saw is at the path";
        ::close(target.parentFd);
        return std::nullopt;
    }
    if (isMountPoint(target.parentFd, target.name, target.seen)) {
        result.outcome = Outcome::Refused;
        result.refusal = Refusal::MountPoint;
        result.error = "a file system is mounted there";
        ::close(target.parentFd);
        return std::nullopt;
    }
    return target;
}

// The longest name a folder entry may have on Linux file systems.
constexpr std::size_t NameLimit = 255;

// A name beside the entry's own that no other process expects: its own name (cut so that the
// whole fits) with the mark and 16 random hex digits.
std::string setAsideName(const std::string &name)
{
    static thread_local std::mt19937_64 generator(std::random_device {}());
    char digits[17];
    std::snprintf(digits, sizeof digits, "%016" PRIx64, static_cast<std::uint64_t>(generator()));
    const std::string suffix = std::string(Remover::SetAsideMark) + digits;
    return name.substr(0, NameLimit - suffix.size()) + suffix;
}

// The length of what the mark starts: the mark and 16 hex digits.
constexpr std::size_t SetAsideSuffixLength
    = std::char_traits<char>::length(Remover::SetAsideMark) + 16;

// The private names this process has given entries that it is removing now: a folder's look for
// names left by an earlier process must not give one of these its name back.
struct NamesInUse
{
    std::mutex lock;
    std::set<std::string> settingAside; // guarded by lock
    // Folders already looked at for names left behind (device, inode, birth time), guarded by lock.
    std::set<std::tuple<std::uint32_t, std::uint32_t, std::uint64_t, std::int64_t, std::uint32_t>>
        lookedAt;

    static NamesInUse &process()
    {
        static NamesInUse names;
        return names;
    }
};

// Keeps a private name in NamesInUse while it exists.
class SettingAside
{
public:
    explicit SettingAside(std::string name)
        : m_name(std::move(name))
    {
        NamesInUse &names = NamesInUse::process();
        const std::lock_guard guard(names.lock);
        names.settingAside.insert(m_name);
    }
    ~SettingAside()
    {
        NamesInUse &names = NamesInUse::process();
        const std::lock_guard guard(names.lock);
        names.settingAside.erase(m_name);
    }
    SettingAside(const SettingAside &) = delete;
    SettingAside &operator=(const SettingAside &) = delete;

private:
    std::string m_name;
};

// Renames the entry set aside as `aside` back to `name`, never in place of an entry that has that
// name now: without RENAME_NOREPLACE, a hard link that fails on a taken name, then the private name
// goes (else the entry keeps a second name: harmless). 0, or why the entry stays as `aside`.
int giveNameBack(
    const FileSystemCalls &calls, int parentFd, const std::string &aside, const std::string &name)
{
    if (calls.renameAt(parentFd, aside.c_str(), name.c_str(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL)
        return errno;
    if (::linkat(parentFd, aside.c_str(), parentFd, name.c_str(), 0) != 0)
        return errno;
    calls.unlinkAt(parentFd, aside.c_str(), 0);
    return 0;
}

// Gives entries of the open folder `parentFd` that an earlier process left under a private name
// (it ended between setting them aside and unlinking them) their own names back, once per folder
// and process: the removal they were in never finished, and the scans list no private name, so
// the file would otherwise stay out of sight. Never in place of an entry that has the name now,
// and never a name that may have been cut to fit (the private name is as long as a name can be).
void restoreNamesLeftBehind(const FileSystemCalls &calls, int parentFd, const std::string &folder)
{
    struct statx info
    {
    };
    if (::statx(parentFd, "", AT_EMPTY_PATH, STATX_INO | STATX_BTIME, &info) != 0)
        return;
    const bool born = info.stx_mask & STATX_BTIME;
    NamesInUse &names = NamesInUse::process();
    {
        const std::lock_guard guard(names.lock);
        if (!names.lookedAt
                 .emplace(info.stx_dev_major, info.stx_dev_minor, info.stx_ino,
                     born ? info.stx_btime.tv_sec : 0, born ? info.stx_btime.tv_nsec : 0)
                 .second)
            return;
    }
    const int fd = ::openat(parentFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return; // a folder that cannot be listed keeps them
    std::vector<std::string> entries;
    int error = 0;
    listNames(fd, &entries, &error);
    ::close(fd);
    for (const std::string &aside : entries) {
        if (!Remover::isSetAsideName(aside))
            continue;
        {
            const std::lock_guard guard(names.lock);
            if (names.settingAside.contains(aside))
                continue;
        }
        const std::string asidePath = PathComponents::join(folder, aside);
        const std::string name = aside.substr(0, aside.size() - SetAsideSuffixLength);
        // Only entries that are not folders are ever set aside.
        struct stat seen
        {
        };
        if (::fstatat(parentFd, aside.c_str(), &seen, AT_SYMLINK_NOFOLLOW) != 0
            || S_ISDIR(seen.st_mode))
            continue;
        if (name.empty() || aside.size() >= NameLimit) {
            qCWarning(lcCleaner, "Left %s as it is: its own name may have been cut to fit",
                printablePath(asidePath).c_str());
            continue;
        }
        const std::string path = PathComponents::join(folder, name);
        if (const int failure = giveNameBack(calls, parentFd, aside, name); failure == 0)
            qCInfo(lcCleaner, "Gave %s its name back", printablePath(path).c_str());
        else
            qCWarning(lcCleaner, "Could not give %s its name back (%s); it stays as %s",
                printablePath(path).c_str(), std::strerror(failure),
                printablePath(asidePath).c_str());
    }
}

// Whether the entry under its private name is still the one looked at: the same entry (device,
// inode) of the same kind, with the same size and modification time. The status-change time is
// left out, because the rename itself moves it.
bool isSameEntry(const struct stat &now, const struct stat &seen)
{
    return now.st_dev == seen.st_dev && now.st_ino == seen.st_ino
        && (now.st_mode & S_IFMT) == (seen.st_mode & S_IFMT) && now.st_size == seen.st_size
        && now.st_mtim.tv_sec == seen.st_mtim.tv_sec && now.st_mtim.tv_nsec == seen.st_mtim.tv_nsec;
}

// Renames `from` to the private name `aside` without replacing anything. A file system without
// RENAME_NOREPLACE (NFS, some FUSE ones) gets a plain rename once the name is seen to be free:
// no other process knows a fresh random name, so nothing of anyone's can be there by then.
int setAside(
    const FileSystemCalls &calls, int parentFd, const std::string &from, const std::string &aside)
{
    if (calls.renameAt(parentFd, from.c_str(), aside.c_str(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL)
        return errno;
    struct stat taken
    {
    };
    if (::fstatat(parentFd, aside.c_str(), &taken, AT_SYMLINK_NOFOLLOW) == 0)
        return EEXIST;
    return calls.renameAt(parentFd, from.c_str(), aside.c_str(), 0) == 0 ? 0 : errno;
}

// Gives the entry set aside as `aside` its name back (giveNameBack). Empty on success, else why
// the entry stays under the private name.
std::string putBack(const FileSystemCalls &calls, int parentFd, const std::string &aside,
    const std::string &name, const std::string &path)
{
    const int error = giveNameBack(calls, parentFd, aside, name);
    if (error == 0)
        return {};
    const std::string asidePath = PathComponents::join(PathComponents::parent(path), aside);
    qCCritical(lcCleaner, "Could not give %s its name back (%s); it stays as %s",
        printablePath(path).c_str(), std::strerror(error), printablePath(asidePath).c_str());
    return (error == EEXIST ? "another entry took its name meanwhile" : std::strerror(error))
        + std::string("; the entry was left as ") + printablePath(asidePath);
}

// Removes the non-folder entry `name` of a layered file system's folder `parentFd` without setting
// it aside: renaming a file of a lower layer makes the file system copy it whole into the upper
// layer first, which fails on a full upper layer and otherwise writes all that the removal was to
// free. What stands in for the rename, and why it holds:
// - the entry is held open (O_PATH: no read, no copy-up) and must still be the one `seen`:
//   device, inode, type, size, modification time, as the file system shows them;
// - an overlay shows a lower file with the inode it has in its layer, and keeps showing that
//   identity for it (after a copy-up too). Whatever another process puts at the name (a save, a
//   rename, a link) is a new entry of the upper layer with an identity of its own: another inode
//   of the same file system, or the upper layer's device where the layers lie on different ones.
//   The check above tells it from the file seen, size and time aside;
// - the name is looked at again right before the unlink and must still name the held entry.
// The instant between that last look and the unlink is the one gap no call closes without a
// rename. After the unlink the held entry's link count says whether the layer holding it let go
// of it: a lower file keeps its link and frees nothing.
void removeLayeredLeaf(RemovalReport &result, Session &session, const FileSystemCalls &calls,
    int parentFd, const std::string &name, const std::string &path, const struct stat &seen)
{
    const int held = calls.openAt(parentFd, name.c_str(), HoldFlags);
    if (held < 0) {
        if (errno == ENOENT) {
            result.outcome = Outcome::Missing; // removed by someone else since the look
            return;
        }
        result.outcome = Outcome::Failed;
        session.fail(path, errno);
        return;
    }
    struct stat heldInfo
    {
    };
    struct stat now
    {
    };
    const bool same = ::fstat(held, &heldInfo) == 0 && isSameEntry(heldInfo, seen)
        && ::fstatat(parentFd, name.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0
        && isSameEntry(now, heldInfo);
    if (!same) {
        ::close(held);
        result.outcome = Outcome::Refused;
        result.refusal = Refusal::ChangedSinceScan;
        result.error = "another entry took its place while it was being removed";
        return;
    }
    const bool unlinked = session.unlinkHeld(parentFd, name, path, heldInfo, held);
    ::close(held);
    result.outcome = unlinked ? Outcome::Removed : Outcome::Failed;
}

// Removes the entry `name` of the open folder `parentFd`, a non-folder that was `seen` there,
// without the gap between that look and the unlink in which another entry could take the name: it
// is renamed to a private name first, looked at again there, and unlinked only if it is still the
// entry seen. Sets the outcome: Removed only once the private name is gone.
void removeLeaf(RemovalReport &result, Session &session, const FileSystemCalls &calls, int parentFd,
    const std::string &name, const std::string &path, const struct stat &seen)
{
    if (session.isLayered()) {
        removeLayeredLeaf(result, session, calls, parentFd, name, path, seen);
        return;
    }
    std::string aside;
    std::optional<SettingAside> inUse;
    int error = EEXIST;
    for (int attempt = 0; attempt < 4 && error == EEXIST; ++attempt) {
        aside = setAsideName(name);
        inUse.emplace(aside);
        error = setAside(calls, parentFd, name, aside);
    }
    if (error == ENOENT) {
        result.outcome = Outcome::Missing; // removed by someone else since the look
        return;
    }
    if (error != 0) {
        // An entry that cannot be set aside is not unlinked unchecked either.
        result.outcome = Outcome::Failed;
        session.fail(path, std::strerror(error));
        return;
    }
    struct stat now
    {
    };
    if (::fstatat(parentFd, aside.c_str(), &now, AT_SYMLINK_NOFOLLOW) != 0) {
        // Moved on from a name only this removal knew: there is nothing to put back or remove.
        result.outcome = Outcome::Failed;
        session.fail(path, "moved while being removed");
        return;
    }
    if (!isSameEntry(now, seen)) {
        const std::string stays = putBack(calls, parentFd, aside, name, path);
        if (stays.empty()) {
            result.outcome = Outcome::Refused;
            result.refusal = Refusal::ChangedSinceScan;
            result.error = "another entry took its place while it was being removed";
        } else {
            result.outcome = Outcome::Failed;
            session.fail(path, "another entry took its place while it was being removed; " + stays);
        }
        return;
    }
    if (!session.unlinkLeaf(parentFd, aside, path, now)) {
        if (std::string stays = putBack(calls, parentFd, aside, name, path); !stays.empty())
            result.error += "; " + stays;
        result.outcome = Outcome::Failed;
        return;
    }
    struct stat after
    {
    };
    if (::fstatat(parentFd, aside.c_str(), &after, AT_SYMLINK_NOFOLLOW) != 0 && errno == ENOENT) {
        result.outcome = Outcome::Removed;
        return;
    }
    result.outcome = Outcome::Failed;
    session.fail(path, "still present after removal");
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

} // namespace

int FileSystemCalls::openAt(int dirFd, const char *name, int flags) const
{
    return ::openat(dirFd, name, flags);
}

int FileSystemCalls::unlinkAt(int dirFd, const char *name, int flags) const
{
    return ::unlinkat(dirFd, name, flags);
}

int FileSystemCalls::renameAt(int dirFd, const char *from, const char *to, unsigned flags) const
{
    return ::renameat2(dirFd, from, dirFd, to, flags);
}

const FileSystemCalls &FileSystemCalls::system()
{
    static const FileSystemCalls calls;
    return calls;
}

namespace Remover {

bool isSetAsideName(std::string_view name)
{
    if (name.size() < SetAsideSuffixLength)
        return false;
    const std::string_view suffix = name.substr(name.size() - SetAsideSuffixLength);
    if (!suffix.starts_with(SetAsideMark))
        return false;
    const std::string_view digits = suffix.substr(suffix.size() - 16);
    return std::all_of(digits.begin(), digits.end(),
        [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

RemovalReport removeTree(const std::string &path, const std::optional<EntryIdentity> &expected,
    const Progress &progress, const FileSystemCalls &calls)
{
    RemovalReport result;
    auto target = openTarget(path, expected, calls, result);
    if (!target)
        return result;
    Session session(calls, result, target->parentFd);
    if (result.kind == Kind::Directory) {
        removeFolder(session, target->parentFd, target->name, path, target->seen, progress);
        settle(result, session, target->parentFd, target->name, path);
    } else {
        restoreNamesLeftBehind(calls, target->parentFd, PathComponents::parent(path));
        removeLeaf(result, session, calls, target->parentFd, target->name, path, target->seen);
    }
    ::close(target->parentFd);
    return result;
}

RemovalReport removeFile(const std::string &path, const std::optional<FileIdentity> &expected,
    const FileSystemCalls &calls, StatusChange statusChange)
{
    RemovalReport result;
    auto target = openTarget(
        path, expected ? std::optional(expected->entry()) : std::nullopt, calls, result);
    if (!target)
        return result;
    FileIdentity seen = FileIdentity::fromStat(target->seen);
    if (expected && statusChange == StatusChange::SiblingNameRemoved) {
        seen.ctimeSeconds = expected->ctimeSeconds;
        seen.ctimeNanoseconds = expected->ctimeNanoseconds;
    }
    // A link is removed as a link, but never in place of the file a scan saw.
    if (result.kind == Kind::RegularFile || result.kind == Kind::Link) {
        if (expected && (result.kind == Kind::Link || seen != *expected)) {
            result.refusal = Refusal::ChangedSinceScan;
            result.error = "changed since the scan";
        }
    } else {
        result.refusal = Refusal::NotARegularFile;
        result.error = "not a regular file";
    }
    if (result.refusal != Refusal::None) {
        result.outcome = Outcome::Refused;
        ::close(target->parentFd);
        return result;
    }
    Session session(calls, result, target->parentFd);
    restoreNamesLeftBehind(calls, target->parentFd, PathComponents::parent(path));
    removeLeaf(result, session, calls, target->parentFd, target->name, path, target->seen);
    ::close(target->parentFd);
    return result;
}

} // namespace Remover
