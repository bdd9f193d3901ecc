/*
 * Sorts the entries below a location into kept, on the way to a kept folder, or removable, and
 * walks the location by that rule. forEachRemovablePart checks and opens the location; Lister then
 * reads each folder's names, classifies each with partOf, hands removable entries to the callback
 * whole and descends only into same-device folders that hold kept ones. removableSize measures
 * those parts with one VisitedFolders and one all-names HardLinkSet shared across them.
 */
#include "model/KeptFolders.h"

#include "model/HardLinkSet.h"
#include "model/VisitedFolders.h"
#include "platform/PathComponents.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

using KeptFolders::Listing;
using KeptFolders::Part;
using PartCallback = std::function<void(const std::string &, const struct stat &)>;

std::vector<std::string_view> namesOf(std::string_view path)
{
    std::vector<std::string_view> names;
    while (!path.empty()) {
        const auto slash = path.find('/');
        names.push_back(path.substr(0, slash));
        if (slash == std::string_view::npos)
            break;
        path.remove_prefix(slash + 1);
    }
    return names;
}

// Device and inode name an entry whatever path reached it, so comparing them after an open catches
// an entry swapped in since the stat.
bool isSameEntry(const struct stat &a, const struct stat &b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// One listing of a location: the folders on the way to kept ones are entered through descriptors
// opened without following a link, each checked to be the entry just looked at.
class Lister
{
public:
    Lister(const std::vector<std::string> &kept, const PartCallback &part, dev_t device,
        std::string *error)
        : m_kept(kept)
        , m_part(part)
        , m_device(device)
        , m_error(error)
    {
    }

    bool hasFailed() const { return m_failed; }

    // Takes `fd` over and closes it.
    void list(int fd, const std::string &path, const std::string &relative)
    {
        // When fdopendir fails it has not taken the descriptor, so it is closed here; on success
        // closedir below closes it.
        DIR *folder = ::fdopendir(fd);
        if (!folder) {
            fail(path, errno);
            ::close(fd);
            return;
        }
        // Every name first: the parts handed over may go before the next is looked at.
        std::vector<std::string> names;
        // readdir returns null both at the end and on error; errno cleared beforehand tells the
        // two apart.
        errno = 0;
        while (const dirent *entry = ::readdir(folder)) {
            const std::string_view name = entry->d_name;
            if (name != "." && name != "..")
                names.emplace_back(name);
        }
        if (errno != 0)
            fail(path, errno);
        for (const std::string &name : names)
            visit(::dirfd(folder), path + "/" + name,
                relative.empty() ? name : relative + "/" + name, name);
        ::closedir(folder);
    }

private:
    void visit(
        int folderFd, const std::string &path, const std::string &relative, const std::string &name)
    {
        struct stat info
        {
        };
        // AT_SYMLINK_NOFOLLOW makes a link report itself, not its target. An entry gone since the
        // listing is skipped quietly; any other error marks the listing failed, but the remaining
        // names are still visited.
        if (::fstatat(folderFd, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno != ENOENT)
                fail(path, errno);
            return;
        }
        // A kept entry is left out entirely and a removable one is handed over whole without
        // descending; only a folder on the way to a kept one is looked into.
        switch (KeptFolders::partOf(relative, m_kept)) {
        case Part::Kept:
            return;
        case Part::Removable:
            m_part(path, info);
            return;
        case Part::HoldsKept:
            break;
        }
        // A file holds no kept folder. A link or another file system where a kept folder's parent
        // is named stays as it is: what it leads to may hold them.
        if (S_ISREG(info.st_mode)) {
            m_part(path, info);
            return;
        }
        if (!S_ISDIR(info.st_mode) || info.st_dev != m_device)
            return;
        // O_NOFOLLOW refuses a link put in place since the fstatat, and the fstat below checks
        // that the opened folder is the entry just stat'ed.
        const int child
            = ::openat(folderFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (child < 0) {
            if (errno != ENOENT)
                fail(path, errno);
            return;
        }
        struct stat opened
        {
        };
        if (::fstat(child, &opened) != 0 || !isSameEntry(opened, info)) {
            ::close(child);
            fail(path, "replaced while it was listed");
            return;
        }
        // list takes the child descriptor over and closes it; the parent's stream stays open
        // meanwhile, so one descriptor per level is open at once.
        list(child, path, relative);
    }

    void fail(const std::string &path, int code) { fail(path, std::strerror(code)); }
    void fail(const std::string &path, const char *reason)
    {
        // Only the first failure's text is kept; later failures just leave m_failed set.
        if (!m_failed && m_error)
            *m_error = path + ": " + reason;
        m_failed = true;
    }

    const std::vector<std::string> &m_kept;
    // Held by reference, so a Lister lives only within the call that made it, as in
    // forEachRemovablePart.
    const PartCallback &m_part;
    const dev_t m_device;
    std::string *m_error;
    bool m_failed = false;
};

} // namespace

namespace KeptFolders {

Part partOf(std::string_view relative, const std::vector<std::string> &kept)
{
    const std::vector<std::string_view> names = namesOf(relative);
    bool holdsKept = false;
    for (const std::string &folder : kept) {
        const std::vector<std::string_view> pattern = namesOf(folder);
        // An empty kept entry matches nothing, instead of keeping the whole location.
        if (pattern.empty())
            continue;
        bool matches = true;
        // Names are compared only as far as both go: relative "a" against pattern "a/b" matches
        // and is shorter, so it holds a kept folder; "a/b/c" against "a/b" is at least as long, so
        // it is kept.
        for (std::size_t i = 0; matches && i < names.size() && i < pattern.size(); ++i)
            matches = pattern[i] == "*" || pattern[i] == names[i];
        if (!matches)
            continue;
        // Kept wins at once over every other pattern; HoldsKept is returned only when no pattern
        // keeps the entry.
        if (names.size() >= pattern.size())
            return Part::Kept;
        holdsKept = true;
    }
    return holdsKept ? Part::HoldsKept : Part::Removable;
}

Listing forEachRemovablePart(const std::string &path, const std::vector<std::string> &kept,
    const std::optional<EntryIdentity> &expected, const PartCallback &part, std::string *error)
{
    // Every trailing slash goes: one left would make lstat and open follow a link there.
    const std::string location(PathComponents::trimmed(path));
    struct stat seen
    {
    };
    // lstat, not stat, so a link at the location is seen as a link and reported Changed instead of
    // being followed.
    if (::lstat(location.c_str(), &seen) != 0) {
        if (errno == ENOENT)
            return Listing::Missing;
        if (error)
            *error = location + ": " + std::strerror(errno);
        return Listing::Failed;
    }
    if ((expected && EntryIdentity::fromStat(seen) != *expected) || !S_ISDIR(seen.st_mode))
        return Listing::Changed;
    // Between the lstat and the open, O_NOFOLLOW turns a link swapped in into ELOOP, and the fstat
    // check below catches any other replacement; both give Changed.
    const int fd = ::open(location.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT)
            return Listing::Missing;
        if (errno == ELOOP || errno == ENOTDIR)
            return Listing::Changed;
        if (error)
            *error = location + ": " + std::strerror(errno);
        return Listing::Failed;
    }
    struct stat opened
    {
    };
    if (::fstat(fd, &opened) != 0 || !isSameEntry(opened, seen)) {
        ::close(fd);
        return Listing::Changed;
    }
    // The Lister enters folders only on the device of the folder actually opened.
    Lister lister(kept, part, opened.st_dev, error);
    lister.list(fd, location, "");
    // Failed even when some parts were already handed to the callback before the failure.
    return lister.hasFailed() ? Listing::Failed : Listing::Listed;
}

std::int64_t removableSize(const std::string &path, const std::vector<std::string> &kept,
    const CancellationToken &token, FileSizeCalculator::Mounts mounts)
{
    struct stat self
    {
    };
    // The location's device is read here for Mounts::OwnOnly; a location that cannot be stat'ed
    // measures 0.
    if (::lstat(path.c_str(), &self) != 0)
        return 0;
    // The parts are one tree to these two: a folder or a file met through two parts counts once.
    VisitedFolders visited;
    HardLinkSet links(HardLinkSet::Names::All);
    std::int64_t total = 0;
    // Parts handed over before a failure still count; a missing or changed location hands over
    // none, giving 0.
    forEachRemovablePart(
        path, kept, std::nullopt, [&](const std::string &part, const struct stat &info) {
            // After cancellation each remaining part is skipped, so the total is partial; under
            // OwnOnly a part on another device adds nothing.
            if (token.isCancelled()
                || (mounts == FileSizeCalculator::Mounts::OwnOnly && info.st_dev != self.st_dev))
                return;
            if (S_ISDIR(info.st_mode)) {
                total += FileSizeCalculator::walkSize(part, nullptr, token, &visited,
                    FileSizeCalculator::WalkerThreads::CallerAndDiskWaiters, &links, mounts);
            } else if (S_ISREG(info.st_mode)) {
                // As inside a walk: a link or a special file counts nothing.
                total += links.countOnce(info, FileSizeCalculator::ownAllocatedBytes(info));
            }
        });
    return total;
}

} // namespace KeptFolders
