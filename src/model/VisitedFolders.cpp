#include "model/VisitedFolders.h"

namespace {

std::uint64_t hashOf(std::uint64_t device, std::uint64_t inode)
{
    // Inodes of one file system are mostly dense small numbers: spread them over the table.
    std::uint64_t mixed = (inode ^ (device << 32 | device >> 32)) * 0x9E3779B97F4A7C15ULL;
    return mixed ^ (mixed >> 29);
}

} // namespace

bool VisitedFolders::claim(dev_t device, ino_t inode)
{
    const Key key { static_cast<std::uint64_t>(device), static_cast<std::uint64_t>(inode) };
    const std::uint64_t hash = hashOf(key.device, key.inode);
    Shard &shard = m_shards[(hash >> 60) % ShardCount];
    std::lock_guard lock(shard.lock);
    if (key.inode == 0) {
        for (std::uint64_t seen : shard.inodeZeroDevices) {
            if (seen == key.device)
                return false;
        }
        shard.inodeZeroDevices.push_back(key.device);
        return true;
    }
    return insert(shard, key, hash);
}

bool VisitedFolders::insert(Shard &shard, const Key &key, std::uint64_t hash)
{
    if ((shard.used + 1) * 2 > shard.table.size()) {
        std::vector<Key> old(shard.table.empty() ? 256 : shard.table.size() * 2);
        old.swap(shard.table);
        shard.used = 0;
        for (const Key &kept : old) {
            if (kept.inode != 0)
                insert(shard, kept, hashOf(kept.device, kept.inode));
        }
    }
    const std::size_t mask = shard.table.size() - 1;
    for (std::size_t index = hash & mask;; index = (index + 1) & mask) {
        Key &slot = shard.table[index];
        if (slot.inode == 0) {
            slot = key;
            ++shard.used;
            return true;
        }
        if (slot.inode == key.inode && slot.device == key.device)
            return false;
    }
}

bool VisitedFolders::contains(dev_t device, ino_t inode)
{
    const Key key { static_cast<std::uint64_t>(device), static_cast<std::uint64_t>(inode) };
    const std::uint64_t hash = hashOf(key.device, key.inode);
    Shard &shard = m_shards[(hash >> 60) % ShardCount];
    std::lock_guard lock(shard.lock);
    if (key.inode == 0) {
        for (std::uint64_t seen : shard.inodeZeroDevices) {
            if (seen == key.device)
                return true;
        }
        return false;
    }
    return find(shard, key, hash);
}

bool VisitedFolders::find(const Shard &shard, const Key &key, std::uint64_t hash)
{
    if (shard.table.empty())
        return false;
    const std::size_t mask = shard.table.size() - 1;
    for (std::size_t index = hash & mask;; index = (index + 1) & mask) {
        const Key &slot = shard.table[index];
        if (slot.inode == 0)
            return false;
        if (slot.inode == key.inode && slot.device == key.device)
            return true;
    }
}
