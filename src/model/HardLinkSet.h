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

    // How one record's file stands among the records of a list.
    enum class Share {
        Alone, // a file with one name
        WithOtherNames, // every name listed: the file's data counts at this one, the first of them
        KeptByAnotherName, // another name keeps the data: a later listed one, or one outside
    };
    struct RecordShare
    {
        std::int64_t bytes = 0; // what the record adds to releasableBytes of the whole list
        Share share = Share::Alone;
    };

    // What each listed record adds to releasableBytes of the whole list, in the list's order, so
    // the records' figures add up to it: a file's footprint at its first listed name once every
    // one of its names is listed, nothing at its other names, nothing at all with a name left out.
    template <typename Records>
    static std::vector<RecordShare> releasableShares(const Records &records)
    {
        std::unordered_map<Key, std::uint64_t, KeyHash> listed;
        for (const auto &record : records) {
            if (record->footprint().linkCount > 1)
                ++listed[keyOf(*record)];
        }
        std::vector<RecordShare> shares;
        shares.reserve(static_cast<std::size_t>(records.size()));
        for (const auto &record : records) {
            const std::uint64_t linkCount = record->footprint().linkCount;
            if (linkCount <= 1) {
                shares.push_back({ record->footprint().allocated, Share::Alone });
                continue;
            }
            std::uint64_t &count = listed[keyOf(*record)];
            // The first listed name of a file with all its names listed takes its data; the
            // count is spent there, so its later names find it short.
            if (count >= linkCount) {
                count = 0;
                shares.push_back({ record->footprint().allocated, Share::WithOtherNames });
            } else {
                shares.push_back({ 0, Share::KeptByAnotherName });
            }
        }
        return shares;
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

    template <typename Record> static Key keyOf(const Record &record)
    {
        return { record.identity().device, record.identity().inode };
    }

    const Names m_rule;
    VisitedFolders m_firstNames; // Names::First
    std::array<Shard, ShardCount> m_shards; // Names::All
};
