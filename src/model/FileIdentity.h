#pragma once

#include <sys/stat.h>

#include <cstdint>

// What a scan saw of one file, so that a later deletion can confirm the path still names that same
// file, unchanged: a file that was replaced or rewritten since the scan is never deleted on the
// strength of the old result.
struct FileIdentity
{
    std::int64_t size = 0;
    std::int64_t mtimeSeconds = 0;
    std::int64_t mtimeNanoseconds = 0;
    std::uint64_t device = 0;
    std::uint64_t inode = 0;

    static FileIdentity fromStat(const struct stat &info)
    {
        return {static_cast<std::int64_t>(info.st_size), static_cast<std::int64_t>(info.st_mtim.tv_sec),
                static_cast<std::int64_t>(info.st_mtim.tv_nsec), static_cast<std::uint64_t>(info.st_dev),
                static_cast<std::uint64_t>(info.st_ino)};
    }

    bool operator==(const FileIdentity &) const = default;
};
