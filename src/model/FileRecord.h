#pragma once

#include "model/FileFootprint.h"
#include "model/FileIdentity.h"

#include <cstdint>
#include <string>

// One candidate file of a duplicate scan, as the tree walk saw it: a plain value made on a walker
// thread and handed on by value. `path` is bytes (Linux names need not be UTF-8). `name` is the
// last component of the path, a walk's own start included; walks may leave it empty to save
// memory, and the scan fills it in for every file it reports.
struct FileRecord
{
    std::string path;
    std::string name;
    std::int64_t size = 0;
    std::uint64_t inode = 0;
    std::uint64_t device = 0;
    std::int64_t mtimeSeconds = 0;
    std::int64_t mtimeNanoseconds = 0;
    std::int64_t ctimeSeconds = 0;
    std::int64_t ctimeNanoseconds = 0;
    FileFootprint footprint; // what deleting it can give back

    FileIdentity identity() const
    {
        return { size, mtimeSeconds, mtimeNanoseconds, device, inode, ctimeSeconds,
            ctimeNanoseconds };
    }
};
