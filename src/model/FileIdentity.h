#pragma once

#include <sys/stat.h>

#include <cstdint>

// Which entry a scan saw at a path: its file system and inode. A deletion that finds another
// entry at the path (a folder replaced by another, or reached through a link swapped in) leaves
// it alone.
struct EntryIdentity
{
    std::uint64_t device = 0;
    std::uint64_t inode = 0;

    static EntryIdentity fromStat(const struct stat &info)
    {
        return { static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino) };
    }

    bool operator==(const EntryIdentity &) const = default;
};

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
        return { static_cast<std::int64_t>(info.st_size),
            static_cast<std::int64_t>(info.st_mtim.tv_sec),
            static_cast<std::int64_t>(info.st_mtim.tv_nsec),
            static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino),
            static_cast<std::int64_t>(info.st_ctim.tv_sec),
            static_cast<std::int64_t>(info.st_ctim.tv_nsec) };
    }

    EntryIdentity entry() const { return { device, inode }; }

    bool operator==(const FileIdentity &) const = default;
};
