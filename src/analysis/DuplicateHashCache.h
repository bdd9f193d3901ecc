#pragma once

#include "analysis/ContentHasher.h"
#include "model/FileRecord.h"

#include <QObject>
#include <QString>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// The persistent table of content hashes: for each file seen (path, size, modification and
// status-change times to the nanosecond, inode) its partial and full SHA-256. Owned by the GUI
// thread, created once and handed to every duplicate scan; hashing workers look up and store under
// its own lock and never wait for the GUI thread. Constructing it reads nothing: the file (up to
// hundreds of MiB) is loaded by the first call that needs the table, which is a scan's worker (or
// load() on one), so the window never waits for it. A missing, unreadable or malformed file loads
// as an empty table (one error line) and is replaced only by the next save that has something to
// write. Anything but a regular file at the path (a link, FIFO, device) is never read, and a save
// replaces a link itself, never its target.
//
// The table does not grow without end: a save drops the entries of files that are gone or changed
// (which could never match again) and of files no scan has seen for `maxAgeSeconds`; if the rest
// still would not fit in half the load limit, the entries seen longest ago go first. Entries age
// only while the clock moves forward: a "seen" date ahead of a clock set back is kept as it is,
// and the entry counts as seen just now. A lookup moves an entry's "seen" date only once it is
// `SightingResolutionSeconds` old, so a rescan that finds everything as it was saves nothing.
class DuplicateHashCache : public QObject
{
    Q_OBJECT

public:
    enum class HashKind { Partial, Full };

    // How old a "seen" date gets before a lookup renews it (and the next save writes the file).
    static constexpr std::int64_t SightingResolutionSeconds = 24 * 60 * 60;

    // What identifies a file's content: a file that changed in any of these is a new entry.
    struct LookupKey
    {
        std::string_view path;
        std::int64_t size = 0;
        std::int64_t mtimeSeconds = 0;
        std::int64_t mtimeNanoseconds = 0;
        std::uint64_t inode = 0;
        // The status-change time: a rewrite that puts the modification time back still moves it.
        std::int64_t ctimeSeconds = 0;
        std::int64_t ctimeNanoseconds = 0;

        static LookupKey of(const FileRecord &record)
        {
            return { record.path, record.size, record.mtimeSeconds, record.mtimeNanoseconds,
                record.inode, record.ctimeSeconds, record.ctimeNanoseconds };
        }
    };

    // What the table may grow to, and how "now" and "still there" are learnt (tests inject them).
    struct Limits
    {
        // A larger file is refused unread at load; a save keeps the file below half of it.
        std::size_t maxFileSize = 256 * 1024 * 1024;
        // An entry no scan has looked up or stored for longer is dropped at save.
        std::int64_t maxAgeSeconds = 90 * 24 * 60 * 60;
        // Seconds since 1970; the system clock when empty.
        std::function<std::int64_t()> now;
        // Whether the file an entry describes is still there unchanged; an lstat of the path
        // compared with the key when empty. Called at save only, on pool threads, without the
        // table's lock, so scans never wait for it.
        std::function<bool(const LookupKey &)> isUnchanged;
        // How long one isUnchanged call may take: past it (a hung mount) the entry is kept as it
        // is, and the other checks go on on another thread.
        std::chrono::milliseconds checkLimit { 2000 };
    };

    // "duplicate-hash-cache.json" in the "Pebblemark" folder of the data location.
    explicit DuplicateHashCache(QObject *parent = nullptr);
    // The same, persisted at `filePath` (whose folder is created when missing).
    explicit DuplicateHashCache(const QString &filePath, QObject *parent = nullptr);
    DuplicateHashCache(const QString &filePath, Limits limits, QObject *parent = nullptr);
    ~DuplicateHashCache() override;

    static QString defaultFilePath();
    const QString &filePath() const { return m_filePath; }

    // Thread-safe; blocks until the file is read. Every call below loads it first if need be, so
    // calling this beforehand on a worker only moves the wait there.
    void load() const;
    // Thread-safe. The stored hash of that kind, if any.
    std::optional<Sha256Digest> lookup(const LookupKey &key, HashKind kind) const;
    // Thread-safe. Keeps the entry's other hash.
    void store(const LookupKey &key, HashKind kind, const Sha256Digest &hash);
    // Thread-safe. Drops stale entries, then writes the whole table atomically when an entry was
    // stored or a lookup renewed a "seen" date since the last save. Scans keep looking up and
    // storing meanwhile: only the encoding of the table holds them up, never the checks of which
    // files are gone. Returns false when the write failed: the failure is logged, the old file
    // stays whole and the next save tries again. True when written or nothing to write.
    bool save();
    std::size_t entryCount() const;

private:
    // Writes one encoded snapshot unless a later one was written already; false on a failed write.
    bool writeSnapshot(const std::string &text, std::uint64_t snapshot, long written);

    struct StoredKey
    {
        std::string path;
        std::int64_t size;
        std::int64_t mtimeSeconds;
        std::int64_t mtimeNanoseconds;
        std::uint64_t inode;
        std::int64_t ctimeSeconds;
        std::int64_t ctimeNanoseconds;

        LookupKey lookupKey() const
        {
            return { path, size, mtimeSeconds, mtimeNanoseconds, inode, ctimeSeconds,
                ctimeNanoseconds };
        }
    };
    struct Hashes
    {
        Sha256Digest partial {};
        Sha256Digest full {};
        bool hasPartial = false;
        bool hasFull = false;
        // When a scan last looked this file up or stored it (seconds since 1970), to within
        // SightingResolutionSeconds; a hit is a sighting too, so it changes under the lock inside
        // a const lookup. Never moved back.
        mutable std::int64_t lastSeen = 0;
    };
    struct KeyHash
    {
        using is_transparent = void;
        std::size_t operator()(const StoredKey &key) const;
        std::size_t operator()(const LookupKey &key) const;
    };
    struct KeyEqual
    {
        using is_transparent = void;
        template <typename A, typename B> bool operator()(const A &a, const B &b) const
        {
            return a.size == b.size && a.inode == b.inode && a.mtimeSeconds == b.mtimeSeconds
                && a.mtimeNanoseconds == b.mtimeNanoseconds && a.ctimeSeconds == b.ctimeSeconds
                && a.ctimeNanoseconds == b.ctimeNanoseconds
                && std::string_view(a.path) == std::string_view(b.path);
        }
    };
    using Table = std::unordered_map<StoredKey, Hashes, KeyHash, KeyEqual>;

    void readFile();
    std::int64_t now() const;
    // Which of `keys` name files gone or changed; without m_mutex. A check that does not answer
    // in time counts as unchanged.
    std::vector<bool> findChanged(const std::vector<StoredKey> &keys) const;
    // Under m_mutex: drops the entries `changed` marks and the long-unseen ones; returns how many
    // went.
    std::size_t dropStaleEntries(
        const std::vector<StoredKey> &keys, const std::vector<bool> &changed);
    // Under m_mutex: the table as file text; drops the entries seen longest ago when the whole
    // table would not fit the save budget.
    std::string encode(long &written, std::size_t &trimmed);

    const QString m_filePath;
    const Limits m_limits;
    mutable std::once_flag m_loadOnce;
    mutable std::mutex m_mutex; // guards m_records, m_isDirty and m_snapshotCount
    Table m_records;
    mutable bool m_isDirty = false; // a lookup that refreshes a sighting sets it too
    std::uint64_t m_snapshotCount = 0;
    std::mutex m_writeMutex; // guards m_writtenSnapshot; never held with m_mutex
    std::uint64_t m_writtenSnapshot = 0;
};
