#pragma once

#include <sys/stat.h>

#include <cstdint>

// What a scan saw of one file, so that a later deletion can confirm the path still names that same
// file, unchanged: a file that was replaced or rewritten since the scan is never deleted on the
// strength of the old result. The status-change time is part of it because no user can set it back:
// a rewrite that restores the modification time still changes it.
struct FileIdentity
{
    std::int64_t size = 0;
    std::int64_t mtimeSeconds = 0;
    std::int64_t mtimeNanoseconds = 0;
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t ctimeSeconds = 0;
    std::int64_t ctimeNanoseconds = 0;

    static FileIdentity fromStat(const struct stat &info)
    {
        return {static_cast<std::int64_t>(info.st_size), static_cast<std::int64_t>(info.st_mtim.tv_sec),
                static_cast<std::int64_t>(info.st_mtim.tv_nsec), static_cast<std::uint64_t>(info.st_dev),
                static_cast<std::uint64_t>(info.st_ino), static_cast<std::int64_t>(info.st_ctim.tv_sec),
                static_cast<std::int64_t>(info.st_ctim.tv_nsec)};
    }

    bool operator==(const FileIdentity &) const = default;
};
