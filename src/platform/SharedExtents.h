#pragma once

#include <sys/stat.h>

#include <cstdint>

// What deleting a file gives back on a file system whose files can share their data: a copy made
// with `cp --reflink` (or kept by a snapshot) shares extents with another file, and deleting it
// releases none of them. Plain calls on the caller's thread; a failure gives the allocated bytes,
// as on a file system that shares nothing.
namespace SharedExtents {

// True when files on the file system of the open descriptor `fd` may share extents (btrfs, XFS,
// bcachefs, OCFS2); elsewhere every allocated block of a file with one name is its own.
bool mayShare(int fd);

// The allocated bytes (st_blocks * 512) of the regular file open on `fd`, whose status is `info`,
// less the bytes of the extents the file system reports shared (FIEMAP_EXTENT_SHARED).
std::int64_t unsharedBytes(int fd, const struct stat &info);

} // namespace SharedExtents
