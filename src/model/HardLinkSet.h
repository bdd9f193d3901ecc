#pragma once

#include "model/VisitedFolders.h"

#include <sys/stat.h>

#include <array>
#include <cstdint>
#include <mutex>
#include <unordered_map>
#include <vector>

// The files with several names that one measurement has met, by device and inode, so that each
// file is counted once however many of its names lie in the measured tree or list. The rule says
// when: at the first name met (the space the tree takes, as `du` counts), or once every one of its
// names was met (what deleting them all gives back: a file with a name left elsewhere releases
// nothing). Files with a single name never reach the set: it costs nothing on a tree without hard
// links. Shared by every thread and every walk of one measurement; safe on any number of threads
// (sharded, one lock per shard, never two held).
class HardLinkSet
{
public:
    enum class Names {
        First, // a file counts at the first of its names met
        All, // a file counts at the last of its names, once all of them were met
    };

    explicit HardLinkSet(Names rule = Names::First)
        : m_rule(rule)
    {
    }

    // The bytes a file adds to the measurement at one of its `linkCount` names: `bytes` at the
    // name its rule counts it at, 0 at any other.
    std::int64_t count(
        std::uint64_t device, std::uint64_t inode, std::uint64_t linkCount, std::int64_t bytes);

    // count() for the file a walk stat-ed.
    std::int64_t countOnce(const struct stat &info, std::int64_t bytes)
    {
        return count(static_cast<std::uint64_t>(info.st_dev),
            static_cast<std::uint64_t>(info.st_ino), static_cast<std::uint64_t>(info.st_nlink),
            bytes);
    }

    // What deleting every listed file gives back: each record's footprint (identity() and
    // footprint(), as the scans keep them) once all the names of its file are in the list.
    template <typename Records> static std::int64_t releasableBytes(const Records &records)
    {
        HardLinkSet names(Names::All);
        std::int64_t total = 0;
        for (const auto &record : records) {
            total += names.count(record->identity().device, record->identity().inode,
                record->footprint().linkCount, record->footprint().allocated);
        }
        return total;
    }

private:
    struct Key
    {
        std::uint64_t device = 0;
        std::uint64_t inode = 0;
        bool operator==(const Key &) const = default;
    };
    struct KeyHash
    {
        std::size_t operator()(const Key &key) const;
    };
    struct Shard
    {
        std::mutex lock;
        std::unordered_map<Key, std::uint64_t, KeyHash> namesMet; // guarded by lock
    };
    static constexpr std::size_t ShardCount = 16;

    std::int64_t countAtLastName(const Key &key, std::uint64_t linkCount, std::int64_t bytes);

    const Names m_rule;
    VisitedFolders m_firstNames; // Names::First
    std::array<Shard, ShardCount> m_shards; // Names::All
};
