#include "analysis/HashCacheFile.h"
#include "analysis/JsonCursor.h"

#include <climits>
#include <limits>

namespace {

constexpr std::size_t MaxPathLength = PATH_MAX;
constexpr std::size_t MaxKeyLength = 16;

enum class Member { Path, Size, Mtime, Inode, Ctime, Seen, PartialHash, FullHash, Other };

Member memberOf(std::string_view key)
{
    if (key == "path")
        return Member::Path;
    if (key == "size")
        return Member::Size;
    if (key == "mtime")
        return Member::Mtime;
    if (key == "inode")
        return Member::Inode;
    if (key == "ctime")
        return Member::Ctime;
    if (key == "seen")
        return Member::Seen;
    if (key == "partialHash")
        return Member::PartialHash;
    if (key == "fullHash")
        return Member::FullHash;
    return Member::Other;
}

bool readInt64(JsonCursor &json, std::int64_t &value)
{
    bool negative = false;
    std::uint64_t magnitude = 0;
    if (!json.readInteger(negative, magnitude))
        return false;
    constexpr auto maxPositive
        = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    if (magnitude > maxPositive + (negative ? 1 : 0))
        return json.fail("integer out of range");
    value = negative ? static_cast<std::int64_t>(0 - magnitude)
                     : static_cast<std::int64_t>(magnitude);
    return true;
}

bool readUInt64(JsonCursor &json, std::uint64_t &value)
{
    bool negative = false;
    if (!json.readInteger(negative, value))
        return false;
    return !(negative && value != 0) || json.fail("expected a non-negative integer");
}

bool readHash(JsonCursor &json, std::string &scratch, std::optional<Sha256Digest> &hash)
{
    if (json.consumeLiteral("null")) {
        hash.reset();
        return true;
    }
    bool truncated = false;
    if (!json.readString(scratch, 65, truncated))
        return false;
    hash = digestFromHex(scratch);
    return hash.has_value() || json.fail("hash is not 64 lowercase hexadecimal digits");
}

bool readEntry(JsonCursor &json, std::string &scratch, HashCacheFile::Entry &entry)
{
    if (!json.consume('{'))
        return json.fail("expected an object");
    entry = {};
    bool hasPath = false, hasSize = false, hasMtime = false, hasInode = false;
    if (json.consume('}'))
        return json.fail("entry lacks path, size, mtime or inode");
    std::string key;
    do {
        bool truncated = false;
        if (!json.readString(key, MaxKeyLength, truncated))
            return false;
        if (!json.consume(':'))
            return json.fail("expected ':'");
        bool ok = true;
        switch (truncated ? Member::Other : memberOf(key)) {
        case Member::Path:
            ok = json.readString(entry.path, MaxPathLength, truncated)
                && (!truncated || json.fail("path too long"));
            hasPath = true;
            break;
        case Member::Size:
            ok = readInt64(json, entry.size);
            hasSize = true;
            break;
        case Member::Mtime:
            ok = json.readSeconds(entry.mtimeSeconds, entry.mtimeNanoseconds);
            hasMtime = true;
            break;
        case Member::Inode:
            ok = readUInt64(json, entry.inode);
            hasInode = true;
            break;
        case Member::Ctime:
            ok = json.readSeconds(entry.ctimeSeconds, entry.ctimeNanoseconds);
            entry.hasCtime = true;
            break;
        case Member::Seen: {
            std::int64_t seen = 0;
            ok = readInt64(json, seen);
            entry.seen = seen;
            break;
        }
        case Member::PartialHash:
            ok = readHash(json, scratch, entry.partialHash);
            break;
        case Member::FullHash:
            ok = readHash(json, scratch, entry.fullHash);
            break;
        case Member::Other:
            ok = json.skipValue(2);
            break;
        }
        if (!ok)
            return false;
    } while (json.consume(','));
    if (!json.consume('}'))
        return json.fail("expected ',' or '}'");
    return (hasPath && hasSize && hasMtime && hasInode)
        || json.fail("entry lacks path, size, mtime or inode");
}

} // namespace

namespace HashCacheFile {

bool parse(std::string_view text, const std::function<void(Entry &&)> &onEntry, std::string &error)
{
    JsonCursor json(text);
    std::string scratch;
    bool ok = json.consume('[') || json.fail("expected an array");
    if (ok && !json.consume(']')) {
        Entry entry;
        do {
            ok = readEntry(json, scratch, entry);
            if (ok)
                onEntry(std::move(entry));
        } while (ok && json.consume(','));
        ok = ok && (json.consume(']') || json.fail("expected ',' or ']'"));
    }
    ok = ok && (json.atEndOfText() || json.fail("text after the array"));
    if (!ok)
        error = json.error();
    return ok;
}

} // namespace HashCacheFile
