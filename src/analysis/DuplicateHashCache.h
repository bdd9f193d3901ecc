#pragma once

#include "analysis/ContentHasher.h"
#include "model/FileRecord.h"

#include <QObject>
#include <QString>

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

// The persistent table of content hashes: for each file seen (path, size, modification time to the
// nanosecond, inode) its partial and full SHA-256. Owned by the GUI thread, created once and
// handed to every duplicate scan; hashing workers look up and store under its own lock and never
// wait for the GUI thread. Constructing it reads nothing: the file (up to hundreds of MiB) is
// loaded by the first call that needs the table, which is a scan's worker (or load() on one), so
// the window never waits for it. A missing, unreadable or malformed file loads as an empty table
// (one error line) and is replaced only by the next save that has something to write.
class DuplicateHashCache : public QObject
{
    Q_OBJECT

public:
    enum class HashKind { Partial, Full };

    // What identifies a file's content: a file that changed in any of these is a new entry.
    struct LookupKey
    {
        std::string_view path;
        std::int64_t size = 0;
        std::int64_t mtimeSeconds = 0;
        std::int64_t mtimeNanoseconds = 0;
        std::uint64_t inode = 0;

        static LookupKey of(const FileRecord &record)
        {
            return { record.path, record.size, record.mtimeSeconds, record.mtimeNanoseconds,
                record.inode };
        }
    };

    // "duplicate-hash-cache.json" in the "Pebblemark" folder of the data location.
    explicit DuplicateHashCache(QObject *parent = nullptr);
    // The same, persisted at `filePath` (whose folder is created when missing).
    explicit DuplicateHashCache(const QString &filePath, QObject *parent = nullptr);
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
    // Thread-safe. Writes the whole table atomically when something was stored since the last
    // save; failures are logged and leave the file as it was.
    void save();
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
    };
    struct Hashes
    {
        Sha256Digest partial {};
        Sha256Digest full {};
        bool hasPartial = false;
        bool hasFull = false;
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
                && a.mtimeNanoseconds == b.mtimeNanoseconds
                && std::string_view(a.path) == std::string_view(b.path);
        }
    };
    using Table = std::unordered_map<StoredKey, Hashes, KeyHash, KeyEqual>;

    void readFile();

    const QString m_filePath;
    mutable std::once_flag m_loadOnce;
    mutable std::mutex m_mutex; // guards m_records, m_isDirty and m_snapshotCount
    Table m_records;
    bool m_isDirty = false;
    std::uint64_t m_snapshotCount = 0;
    std::mutex m_writeMutex; // guards m_writtenSnapshot; never held with m_mutex
    std::uint64_t m_writtenSnapshot = 0;
};
