#pragma once

#include "model/FileIdentity.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class CleanupCategory;
class CleanupItem;

// One cleanable cache location (or kind of container data) as a plain value: what the cache scan
// finds on its workers and what the cleaner is given to delete. Copyable across threads.
struct CacheItemData
{
    std::string name;
    std::string path; // absolute, or "docker:images" and the like for container data
    std::int64_t size = 0;
    bool isDockerCommand = false;
    QString itemDescription;
    // The entry the scan measured at `path`; none for container data.
    std::optional<EntryIdentity> identity {};
};

// One finished category of the cache scan, items in result order.
struct CacheCategoryData
{
    std::string name;
    std::string icon;
    std::vector<CacheItemData> items;

    std::int64_t totalSize() const;
};

// The bridge between these values and the GUI-thread records. Call them on the GUI thread only:
// the records are made with makeRecord and belong to that thread.
namespace CacheRecords {

std::shared_ptr<CleanupItem> buildItem(const CacheItemData &data);
// A new category record with new item records, in the same order.
std::shared_ptr<CleanupCategory> buildCategory(const CacheCategoryData &data);
// What the cleaner needs from a record, read while the record may still be read.
CacheItemData itemData(const CleanupItem &item);

} // namespace CacheRecords
