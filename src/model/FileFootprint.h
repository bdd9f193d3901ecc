#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <string>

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

    // This footprint less the extents that the file at `path`, still the file of `device` and
    // `inode`, shares with other files, on a file system that shares extents (as the remover
    // counts what a deletion releases). Opens the file; unchanged elsewhere or on any failure.
    // A worker's call: it touches the disk.
    FileFootprint withoutSharedExtents(
        const std::string &path, std::uint64_t device, std::uint64_t inode) const;
};
