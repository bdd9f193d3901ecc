#include "model/FileFootprint.h"

#include "platform/LongPath.h"
#include "platform/SharedExtents.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>

FileFootprint FileFootprint::withoutSharedExtents(
    const std::string &path, std::uint64_t device, std::uint64_t inode) const
{
    const int fd = LongPath::open(path, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return *this;
    FileFootprint own = *this;
    struct stat now
    {
    };
    if (SharedExtents::mayShare(fd) && ::fstat(fd, &now) == 0 && S_ISREG(now.st_mode)
        && static_cast<std::uint64_t>(now.st_dev) == device
        && static_cast<std::uint64_t>(now.st_ino) == inode)
        own.allocated = std::min(allocated, SharedExtents::unsharedBytes(fd, now));
    ::close(fd);
    return own;
}
