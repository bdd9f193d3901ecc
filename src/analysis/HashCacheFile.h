#pragma once

#include "analysis/ContentHasher.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

// The hash cache's file format: one JSON array of objects {"path", "size", "mtime", "inode",
// "ctime", "seen", optional "partialHash" and "fullHash"}. "ctime" (the status-change time, like
// "mtime") and "seen" (when a scan last met the file, whole seconds) came later: a file without
// them still reads, and the entry says which it lacked. A dedicated reader and writer rather than a
// JSON document: a file of any size or shape is read in one pass without building a tree, and the
// modification time keeps its nanoseconds as exact decimal digits. Pure functions; safe on any
// thread.
namespace HashCacheFile {

struct Entry
{
    std::string path;
    std::int64_t size = 0;
    std::int64_t mtimeSeconds = 0;
    std::int64_t mtimeNanoseconds = 0; // 0 ... 999,999,999, also before 1970
    std::uint64_t inode = 0;
    bool hasCtime = false;
    std::int64_t ctimeSeconds = 0;
    std::int64_t ctimeNanoseconds = 0;
    std::optional<std::int64_t> seen;
    std::optional<Sha256Digest> partialHash;
    std::optional<Sha256Digest> fullHash;
};

// Reads a whole file's text and hands each object to `onEntry`, in file order. Returns false and
// describes the first fault in `error` when the text is not such an array: bad JSON, a required
// member missing or of the wrong type, a number out of range, a hash that is not 64 lowercase
// hexadecimal digits, an overlong path or nesting deeper than a sane file holds. After a failure
// the entries already handed over must be dropped: the file counts as a whole.
bool parse(std::string_view text, const std::function<void(Entry &&)> &onEntry, std::string &error);

// Appends one entry as a JSON object. Returns false and appends nothing when the path is not
// valid UTF-8, which JSON cannot carry.
bool appendEntry(std::string &out, const Entry &entry);

// The modification time as a JSON number of seconds: "1700000000", "1700000000.25", "-0.5".
std::string formatSeconds(std::int64_t seconds, std::int64_t nanoseconds);

} // namespace HashCacheFile
