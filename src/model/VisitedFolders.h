#pragma once

#include <sys/types.h>

#include <cstdint>
#include <mutex>
#include <unordered_set>

// The folders one walk (or the several threads of one parallel walk) has entered, by device and
// inode: a folder reached a second time, through a bind mount or a mount loop, is not entered
// again, so nothing under it is counted or listed twice. Safe on any number of walking threads.
class VisitedFolders
{
public:
    // True the first time a folder is claimed: the walk may enter it.
    bool claim(dev_t device, ino_t inode);

private:
    struct Key
    {
        std::uint64_t device;
        std::uint64_t inode;
        bool operator==(const Key &) const = default;
    };
    struct KeyHash
    {
        std::size_t operator()(const Key &key) const
        {
            return std::hash<std::uint64_t>()(key.inode * 0x9E3779B97F4A7C15ULL ^ key.device);
        }
    };

    std::mutex m_lock;
    std::unordered_set<Key, KeyHash> m_seen; // guarded by m_lock
};
