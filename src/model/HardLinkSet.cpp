#include "model/HardLinkSet.h"

std::size_t HardLinkSet::KeyHash::operator()(const Key &key) const
{
    // Inodes of one file system are mostly dense small numbers: spread them over the shards.
    std::uint64_t mixed
        = (key.inode ^ (key.device << 32 | key.device >> 32)) * 0x9E3779B97F4A7C15ULL;
    return static_cast<std::size_t>(mixed ^ (mixed >> 29));
}

std::int64_t HardLinkSet::count(
    std::uint64_t device, std::uint64_t inode, std::uint64_t linkCount, std::int64_t bytes)
{
    if (linkCount < 2)
        return bytes;
    if (m_rule == Names::First)
        return m_firstNames.claim(static_cast<dev_t>(device), static_cast<ino_t>(inode)) ? bytes
                                                                                         : 0;
    return countAtLastName({ device, inode }, linkCount, bytes);
}

std::int64_t HardLinkSet::countAtLastName(
    const Key &key, std::uint64_t linkCount, std::int64_t bytes)
{
    Shard &shard = m_shards[(KeyHash {}(key) >> 60) % ShardCount];
    std::lock_guard guard(shard.lock);
    // Counted once, at the name that completes the count: a name met again (the same list
    // holding a path twice) never makes a file count twice.
    std::uint64_t &met = shard.namesMet[key];
    return ++met == linkCount ? bytes : 0;
}
