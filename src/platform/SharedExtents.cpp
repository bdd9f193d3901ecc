#include "platform/SharedExtents.h"

#include <linux/fiemap.h>
#include <linux/fs.h>
#include <linux/magic.h>
#include <sys/ioctl.h>
#include <sys/vfs.h>

#include <algorithm>
#include <cstring>

namespace {

// Extents asked for per FIEMAP call; a file with more is mapped in several calls.
constexpr unsigned ExtentsPerCall = 64;
// Not in every kernel header of the distributions we build on.
constexpr long BcachefsMagic = 0xca451a4e;
constexpr long Ocfs2Magic = 0x7461636f;

// One FIEMAP request with room for its extents after it, as the ioctl lays them out.
struct alignas(struct fiemap) ExtentMap
{
    unsigned char bytes[sizeof(struct fiemap) + ExtentsPerCall * sizeof(struct fiemap_extent)];

    struct fiemap *map() { return reinterpret_cast<struct fiemap *>(bytes); }
};

} // namespace

namespace SharedExtents {

bool mayShare(int fd)
{
    struct statfs info
    {
    };
    if (::fstatfs(fd, &info) != 0)
        return false;
    const long type = static_cast<long>(info.f_type);
    return type == static_cast<long>(BTRFS_SUPER_MAGIC)
        || type == static_cast<long>(XFS_SUPER_MAGIC) || type == BcachefsMagic
        || type == Ocfs2Magic;
}

std::int64_t unsharedBytes(int fd, const struct stat &info)
{
    const std::int64_t allocated = static_cast<std::int64_t>(info.st_blocks) * 512;
    // No FIEMAP_FLAG_SYNC: it would write out data that is about to be deleted. Data not yet
    // written has no extent on disk to share; the file system maps it as delayed, unshared.
    ExtentMap request;
    struct fiemap *map = request.map();
    std::uint64_t start = 0;
    std::uint64_t shared = 0;
    while (true) {
        std::memset(request.bytes, 0, sizeof request.bytes);
        map->fm_start = start;
        map->fm_length = FIEMAP_MAX_OFFSET - start;
        map->fm_extent_count = ExtentsPerCall;
        if (::ioctl(fd, FS_IOC_FIEMAP, map) != 0)
            return allocated;
        const unsigned count = map->fm_mapped_extents;
        if (count == 0)
            break;
        for (unsigned i = 0; i < count; ++i) {
            if (map->fm_extents[i].fe_flags & FIEMAP_EXTENT_SHARED)
                shared += map->fm_extents[i].fe_length;
        }
        const struct fiemap_extent &last = map->fm_extents[count - 1];
        if (last.fe_flags & FIEMAP_EXTENT_LAST)
            break;
        const std::uint64_t next = last.fe_logical + last.fe_length;
        if (next <= start)
            break; // a map that does not move on would never end
        start = next;
    }
    return std::max<std::int64_t>(0, allocated - static_cast<std::int64_t>(shared));
}

} // namespace SharedExtents
