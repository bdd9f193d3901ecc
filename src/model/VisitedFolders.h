#pragma once

#include <sys/types.h>

#include <array>
#include <cstdint>
#include <mutex>
#include <vector>

// The folders one walk (or the several threads of one parallel walk) has entered, by device and
// inode: a folder reached a second time, through a bind mount or a mount loop, is not entered
// again, so nothing under it is counted or listed twice. Safe on any number of walking threads;
// the set is split in shards with a lock each, so parallel walks rarely wait for one another, and
// each shard is one flat table, so a claim allocates nothing but an occasional doubling.
class VisitedFolders
{
public:
    // True the first time a folder is claimed: the walk may enter it.
    bool claim(dev_t device, ino_t inode);
    // Whether it was claimed, without claiming it.
    bool contains(dev_t device, ino_t inode);

private:
    struct Key
    {
        std::uint64_t device = 0;
        std::uint64_t inode = 0;
    };
    // Open addressing with linear probing; a slot with inode 0 is empty (no folder has inode 0;
    // one that claims it anyway is kept aside).
    struct Shard
    {
        std::mutex lock;
        std::vector<Key> table; // guarded by lock; size a power of two, at most half full
        std::size_t used = 0; // guarded by lock
        std::vector<std::uint64_t> inodeZeroDevices; // guarded by lock
    };
    static constexpr std::size_t ShardCount = 16;

    static bool insert(Shard &shard, const Key &key, std::uint64_t hash);
    static bool find(const Shard &shard, const Key &key, std::uint64_t hash);

    std::array<Shard, ShardCount> m_shards;
};
