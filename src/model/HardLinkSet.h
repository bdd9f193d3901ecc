#pragma once

#include "model/VisitedFolders.h"

#include <sys/stat.h>

#include <cstdint>

// The files with several names that one measurement has counted, by device and inode, so that a
// file is counted once however many of its names lie in the measured tree, as `du` counts. Files
// with a single name never reach the set: it costs nothing on a tree without hard links. Shared by
// every thread and every walk of one measurement; safe on any number of threads (the sharded set
// of VisitedFolders, here of files).
class HardLinkSet
{
public:
    // The bytes the file adds to the measurement: `bytes` for its first name, 0 for any other.
    std::int64_t countOnce(const struct stat &info, std::int64_t bytes)
    {
        return info.st_nlink < 2 || m_files.claim(info.st_dev, info.st_ino) ? bytes : 0;
    }

private:
    VisitedFolders m_files;
};
