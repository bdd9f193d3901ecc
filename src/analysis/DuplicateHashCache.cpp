#include "analysis/DuplicateHashCache.h"

#include "analysis/HashCacheFile.h"
#include "platform/Logging.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <functional>

namespace {

// Far above any real table (an entry takes about 300 bytes), low enough that a stray huge file
// is refused before it is read.
constexpr off_t MaxFileSize = 256 * 1024 * 1024;

std::size_t mix(std::size_t seed, std::uint64_t value)
{
    return seed
        ^ (std::hash<std::uint64_t> {}(value) + 0x9e3779b97f4a7c15ull + (seed << 6) + (seed >> 2));
}

// Reads the whole regular file at `path`. Returns false with `error` set; `missing` tells the
// silent case of no file at all.
bool readWholeFile(const QByteArray &path, std::string &text, std::string &error, bool &missing)
{
    missing = false;
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        missing = errno == ENOENT || errno == ENOTDIR;
        error = std::strerror(errno);
        return false;
    }
    struct stat info
    {
    };
    bool ok = ::fstat(fd, &info) == 0;
    if (!ok) {
        error = std::strerror(errno);
    } else if (!S_ISREG(info.st_mode)) {
        error = "not a regular file";
        ok = false;
    } else if (info.st_size > MaxFileSize) {
        error = "file too large (" + std::to_string(info.st_size) + " bytes)";
        ok = false;
    }
    if (ok) {
        text.resize(static_cast<std::size_t>(info.st_size));
        std::size_t done = 0;
        while (done < text.size()) {
            const ssize_t n = ::read(fd, text.data() + done, text.size() - done);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0) {
                error = std::strerror(errno);
                ok = false;
                break;
            }
            if (n == 0)
                break;
            done += static_cast<std::size_t>(n);
        }
        text.resize(done);
    }
    ::close(fd);
    return ok;
}

} // namespace

std::size_t DuplicateHashCache::KeyHash::operator()(const StoredKey &key) const
{
    return (*this)(
        LookupKey { key.path, key.size, key.mtimeSeconds, key.mtimeNanoseconds, key.inode });
}

std::size_t DuplicateHashCache::KeyHash::operator()(const LookupKey &key) const
{
    std::size_t seed = std::hash<std::string_view> {}(key.path);
    seed = mix(seed, static_cast<std::uint64_t>(key.size));
    seed = mix(seed, static_cast<std::uint64_t>(key.mtimeSeconds));
    seed = mix(seed, static_cast<std::uint64_t>(key.mtimeNanoseconds));
    return mix(seed, key.inode);
}

DuplicateHashCache::DuplicateHashCache(QObject *parent)
    : DuplicateHashCache(defaultFilePath(), parent)
{
}

DuplicateHashCache::DuplicateHashCache(const QString &filePath, QObject *parent)
    : QObject(parent)
    , m_filePath(filePath)
{
    // A folder that cannot be made shows up later as a failed save.
    QDir().mkpath(QFileInfo(m_filePath).absolutePath());
}

DuplicateHashCache::~DuplicateHashCache() = default;

QString DuplicateHashCache::defaultFilePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
        + QStringLiteral("/Pebblemark/duplicate-hash-cache.json");
}

void DuplicateHashCache::load() const
{
    // The table is filled once, on whichever thread needs it first; the others wait for it.
    std::call_once(m_loadOnce, [this] { const_cast<DuplicateHashCache *>(this)->readFile(); });
}

void DuplicateHashCache::readFile()
{
    const QByteArray fileName = QFileInfo(m_filePath).fileName().toUtf8();
    std::string text;
    std::string error;
    bool missing = false;
    if (!readWholeFile(QFile::encodeName(m_filePath), text, error, missing)) {
        if (!missing)
            qCCritical(lcDuplicateHashCache, "Failed to load hash cache: %s", error.c_str());
        return;
    }
    // Parsed into a table of its own: a file that fails half-way leaves nothing behind.
    Table records;
    long count = 0;
    const bool ok = HashCacheFile::parse(
        text,
        [&](HashCacheFile::Entry &&entry) {
            ++count;
            Hashes hashes;
            hashes.hasPartial = entry.partialHash.has_value();
            hashes.hasFull = entry.fullHash.has_value();
            if (hashes.hasPartial)
                hashes.partial = *entry.partialHash;
            if (hashes.hasFull)
                hashes.full = *entry.fullHash;
            StoredKey key { std::move(entry.path), entry.size, entry.mtimeSeconds,
                entry.mtimeNanoseconds, entry.inode };
            records.insert_or_assign(std::move(key), hashes);
        },
        error);
    if (!ok) {
        qCCritical(lcDuplicateHashCache, "Failed to load hash cache: %s", error.c_str());
        return;
    }
    {
        std::lock_guard lock(m_mutex);
        m_records = std::move(records);
    }
    qCInfo(lcDuplicateHashCache, "Hash cache loaded: %ld entries from %s", count,
        fileName.constData());
}

std::optional<Sha256Digest> DuplicateHashCache::lookup(const LookupKey &key, HashKind kind) const
{
    load();
    std::lock_guard lock(m_mutex);
    const auto found = m_records.find(key);
    if (found == m_records.end())
        return std::nullopt;
    const Hashes &hashes = found->second;
    if (kind == HashKind::Partial)
        return hashes.hasPartial ? std::optional(hashes.partial) : std::nullopt;
    return hashes.hasFull ? std::optional(hashes.full) : std::nullopt;
}

void DuplicateHashCache::store(const LookupKey &key, HashKind kind, const Sha256Digest &hash)
{
    load();
    std::lock_guard lock(m_mutex);
    auto found = m_records.find(key);
    if (found == m_records.end()) {
        found = m_records
                    .emplace(StoredKey { std::string(key.path), key.size, key.mtimeSeconds,
                                 key.mtimeNanoseconds, key.inode },
                        Hashes {})
                    .first;
    }
    Hashes &hashes = found->second;
    if (kind == HashKind::Partial) {
        hashes.partial = hash;
        hashes.hasPartial = true;
    } else {
        hashes.full = hash;
        hashes.hasFull = true;
    }
    m_isDirty = true;
}

std::size_t DuplicateHashCache::entryCount() const
{
    load();
    std::lock_guard lock(m_mutex);
    return m_records.size();
}

void DuplicateHashCache::save()
{
    load();
    // The encoded text is the snapshot; the write happens outside the table's lock.
    std::string text;
    long written = 0;
    std::uint64_t snapshot = 0;
    {
        std::lock_guard lock(m_mutex);
        if (!m_isDirty)
            return;
        text.reserve(m_records.size() * 300 + 2);
        text += '[';
        for (const auto &[key, hashes] : m_records) {
            const std::size_t before = text.size();
            if (written > 0)
                text += ',';
            // A path that is not UTF-8 cannot be written as JSON; that file is hashed again
            // next time instead.
            if (HashCacheFile::appendEntry(text, key.path, key.size, key.mtimeSeconds,
                    key.mtimeNanoseconds, key.inode, hashes.hasPartial ? &hashes.partial : nullptr,
                    hashes.hasFull ? &hashes.full : nullptr))
                ++written;
            else
                text.resize(before);
        }
        text += ']';
        m_isDirty = false;
        snapshot = ++m_snapshotCount;
    }

    if (!writeSnapshot(text, snapshot, written)) {
        // What failed to reach the file is still unsaved: the next save tries again.
        std::lock_guard lock(m_mutex);
        m_isDirty = true;
    }
}

bool DuplicateHashCache::writeSnapshot(
    const std::string &text, std::uint64_t snapshot, long written)
{
    std::lock_guard writeLock(m_writeMutex);
    // Two saves racing: a later snapshot holds everything an earlier one does.
    if (snapshot < m_writtenSnapshot)
        return true;
    QSaveFile file(m_filePath);
    const bool ok = file.open(QIODevice::WriteOnly)
        && file.write(text.data(), static_cast<qint64>(text.size()))
            == static_cast<qint64>(text.size())
        && file.commit();
    if (!ok) {
        const QByteArray error = file.errorString().toUtf8();
        qCCritical(lcDuplicateHashCache, "Failed to save hash cache: %s", error.constData());
        return false;
    }
    m_writtenSnapshot = snapshot;
    const QByteArray fileName = QFileInfo(m_filePath).fileName().toUtf8();
    qCInfo(
        lcDuplicateHashCache, "Hash cache saved: %ld entries to %s", written, fileName.constData());
    return true;
}
