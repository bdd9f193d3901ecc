#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

// What a tree holds, taken without following links: for every entry its type, and for a file
// its size, allocated bytes, inode, link count, modification time and a digest of its content,
// for a link its allocated bytes, inode, link count and target. Folder times are left out: removing
// an entry touches its parent's.
struct DiskEntry
{
    char type = '?'; // 'd' folder, 'f' regular file, 'l' link, 'o' other
    std::int64_t size = 0;
    std::int64_t allocated = 0;
    std::uint64_t inode = 0;
    std::uint64_t links = 0;
    std::int64_t mtimeNanoseconds = 0;
    std::string content; // a digest of a file's bytes, or a link's target

    bool operator==(const DiskEntry &) const = default;
};

using DiskState = std::map<std::string, DiskEntry>;

DiskState takeDiskState(const std::string &root);

// How `after` differs from `before`.
struct DiskChange
{
    std::set<std::string> removed;
    std::set<std::string> changed; // present in both, not equal (a surviving hard link's count
                                   // counts as a change)
    std::set<std::string> added;
};

DiskChange compareDiskStates(const DiskState &before, const DiskState &after);

// The entries of `state` at or below each of `paths`.
std::set<std::string> entriesAtOrBelow(
    const DiskState &state, const std::vector<std::string> &paths);

// The bytes the removal of `removed` released: the allocated bytes of each removed folder and of
// each removed file or link whose inode no longer has a name in `after`.
std::int64_t releasedBytes(
    const DiskState &before, const DiskState &after, const std::set<std::string> &removed);
