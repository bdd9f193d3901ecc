#pragma once

#include <sys/stat.h>

#include <cstdint>

// What deleting a file can give back, as a scan saw it: its allocated blocks (a sparse file's
// holes hold none) that it shares with no other file (a reflink copy's shared extents stay),
// released only when the last of its `linkCount` names goes.
struct FileFootprint
{
    std::int64_t allocated = 0; // st_blocks * 512, less the extents shared with other files
    std::uint64_t linkCount = 1; // st_nlink

    static FileFootprint fromStat(const struct stat &info)
    {
        return { static_cast<std::int64_t>(info.st_blocks) * 512,
            static_cast<std::uint64_t>(info.st_nlink) };
    }
};
