#include "DiskState.h"

#include <fcntl.h>
#include <fts.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCryptographicHash>

#include <vector>

namespace {

constexpr off_t LargestDigested = 8 * 1024 * 1024;

std::string digestOf(const char *path)
{
    const int fd = ::open(path, O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return "unreadable";
    QCryptographicHash hash(QCryptographicHash::Sha1);
    std::vector<char> buffer(1 << 16);
    ssize_t n = 0;
    while ((n = ::read(fd, buffer.data(), buffer.size())) > 0)
        hash.addData(QByteArrayView(buffer.data(), n));
    ::close(fd);
    return hash.result().toHex().toStdString();
}

std::string linkTarget(const char *path)
{
    std::vector<char> buffer(4096);
    const ssize_t n = ::readlink(path, buffer.data(), buffer.size());
    return n < 0 ? std::string("unreadable") : std::string(buffer.data(), std::size_t(n));
}

bool isAtOrBelow(const std::string &path, const std::string &folder)
{
    return path == folder || (path.starts_with(folder) && path[folder.size()] == '/');
}

} // namespace

DiskState takeDiskState(const std::string &root)
{
    DiskState state;
    std::vector<char> buffer(root.begin(), root.end());
    buffer.push_back('\0');
    char *roots[] = { buffer.data(), nullptr };
    FTS *fts = fts_open(roots, FTS_PHYSICAL | FTS_NOCHDIR, nullptr);
    if (!fts)
        return state;
    while (FTSENT *entry = fts_read(fts)) {
        if (entry->fts_info == FTS_DP)
            continue;
        DiskEntry item;
        const struct stat *info = entry->fts_statp;
        if (entry->fts_info == FTS_D || entry->fts_info == FTS_DNR) {
            item.type = 'd';
            item.allocated = static_cast<std::int64_t>(info->st_blocks) * 512;
        } else if (entry->fts_info == FTS_F) {
            item.type = 'f';
            item.size = info->st_size;
            item.allocated = static_cast<std::int64_t>(info->st_blocks) * 512;
            item.inode = info->st_ino;
            item.links = info->st_nlink;
            item.mtimeNanoseconds = info->st_mtim.tv_sec * 1'000'000'000LL + info->st_mtim.tv_nsec;
            // Large files are told apart by size, inode and time: reading them every time would
            // cost more than the run they check.
            if (info->st_size <= LargestDigested)
                item.content = digestOf(entry->fts_path);
        } else if (entry->fts_info == FTS_SL || entry->fts_info == FTS_SLNONE) {
            item.type = 'l';
            // A target too long for the inode takes a block of its own, which removing the link
            // releases: the program counts it, and so does this.
            item.allocated = static_cast<std::int64_t>(info->st_blocks) * 512;
            item.inode = info->st_ino;
            item.links = info->st_nlink;
            item.content = linkTarget(entry->fts_path);
        } else {
            item.type = 'o';
        }
        state.emplace(entry->fts_path, std::move(item));
    }
    fts_close(fts);
    return state;
}

DiskChange compareDiskStates(const DiskState &before, const DiskState &after)
{
    DiskChange change;
    for (const auto &[path, entry] : before) {
        const auto found = after.find(path);
        if (found == after.end())
            change.removed.insert(path);
        else if (!(found->second == entry))
            change.changed.insert(path);
    }
    for (const auto &[path, entry] : after) {
        if (!before.count(path))
            change.added.insert(path);
    }
    return change;
}

std::set<std::string> entriesAtOrBelow(
    const DiskState &state, const std::vector<std::string> &paths)
{
    std::set<std::string> found;
    for (const auto &[path, entry] : state) {
        for (const std::string &folder : paths) {
            if (isAtOrBelow(path, folder)) {
                found.insert(path);
                break;
            }
        }
    }
    return found;
}

std::int64_t releasedBytes(
    const DiskState &before, const DiskState &after, const std::set<std::string> &removed)
{
    std::set<std::uint64_t> survivingInodes;
    for (const auto &[path, entry] : after) {
        if (entry.type == 'f' || entry.type == 'l')
            survivingInodes.insert(entry.inode);
    }
    std::set<std::uint64_t> counted;
    std::int64_t bytes = 0;
    for (const std::string &path : removed) {
        const DiskEntry &entry = before.at(path);
        if (entry.type == 'd'
            || ((entry.type == 'f' || entry.type == 'l') && !survivingInodes.count(entry.inode)
                && counted.insert(entry.inode).second))
            bytes += entry.allocated;
    }
    return bytes;
}
