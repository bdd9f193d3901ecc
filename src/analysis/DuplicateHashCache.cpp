#include "analysis/DuplicateHashCache.h"

#include "analysis/HashCacheFile.h"
#include "concurrency/WorkerPool.h"
#include "platform/Logging.h"
#include "platform/SavedFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>

namespace {

// Checks that hang (a mount that does not answer) leave their thread behind; past this many in one
// save the entries not yet checked are all kept.
constexpr int MaxHungChecks = 4;

// The checks of one save, shared with the pool jobs that run them: a job stuck in a check is
// abandoned and may return after the save is over.
struct CheckRound
{
    using Check = std::function<bool(const DuplicateHashCache::LookupKey &)>;
    using Clock = std::chrono::steady_clock;

    std::vector<DuplicateHashCache::LookupKey> keys;
    Check isUnchanged;
    std::mutex lock;
    std::condition_variable progressed;
    std::vector<bool> changed; // guarded by lock
    std::size_t next = 0; // the next key to check; guarded by lock
    int checker = 0; // the job whose answers count; guarded by lock
    std::size_t checking = 0; // the key the current job checks, when isChecking
    bool isChecking = false;
    Clock::time_point checkStarted;
    bool isDone = false;

    // One job: checks keys in order until none is left or it is no longer the current one.
    static void work(const std::shared_ptr<CheckRound> &round, int id)
    {
        std::unique_lock guard(round->lock);
        while (round->checker == id && round->next < round->keys.size()) {
            const std::size_t index = round->next++;
            round->checking = index;
            round->isChecking = true;
            round->checkStarted = Clock::now();
            guard.unlock();
            const bool isUnchanged = round->isUnchanged(round->keys[index]);
            guard.lock();
            if (round->checker != id)
                return; // given up on while it hung: its answer comes too late
            round->isChecking = false;
            round->changed[index] = !isUnchanged;
            round->progressed.notify_all();
        }
        if (round->checker == id) {
            round->isDone = true;
            round->progressed.notify_all();
        }
    }
};

std::size_t mix(std::size_t seed, std::uint64_t value)
{
    return seed
        ^ (std::hash<std::uint64_t> {}(value) + 0x9e3779b97f4a7c15ull + (seed << 6) + (seed >> 2));
}

// The file behind a key is still the one the key describes: same inode, size and both times.
bool isUnchangedOnDisk(const DuplicateHashCache::LookupKey &key)
{
    struct stat info
    {
    };
    const std::string path(key.path);
    if (::lstat(path.c_str(), &info) != 0)
        return !(errno == ENOENT || errno == ENOTDIR); // unreachable for now is not gone
    const FileIdentity now = FileIdentity::fromStat(info);
    return now.size == key.size && now.inode == key.inode && now.mtimeSeconds == key.mtimeSeconds
        && now.mtimeNanoseconds == key.mtimeNanoseconds && now.ctimeSeconds == key.ctimeSeconds
        && now.ctimeNanoseconds == key.ctimeNanoseconds;
}

} // namespace

std::size_t DuplicateHashCache::KeyHash::operator()(const StoredKey &key) const
{
    return (*this)(key.lookupKey());
}

std::size_t DuplicateHashCache::KeyHash::operator()(const LookupKey &key) const
{
    std::size_t seed = std::hash<std::string_view> {}(key.path);
    seed = mix(seed, static_cast<std::uint64_t>(key.size));
    seed = mix(seed, static_cast<std::uint64_t>(key.mtimeSeconds));
    seed = mix(seed, static_cast<std::uint64_t>(key.mtimeNanoseconds));
    seed = mix(seed, static_cast<std::uint64_t>(key.ctimeSeconds));
    seed = mix(seed, static_cast<std::uint64_t>(key.ctimeNanoseconds));
    return mix(seed, key.inode);
}

DuplicateHashCache::DuplicateHashCache(QObject *parent)
    : DuplicateHashCache(defaultFilePath(), parent)
{
}

DuplicateHashCache::DuplicateHashCache(const QString &filePath, QObject *parent)
    : DuplicateHashCache(filePath, Limits {}, parent)
{
}

DuplicateHashCache::DuplicateHashCache(const QString &filePath, Limits limits, QObject *parent)
    : QObject(parent)
    , m_filePath(filePath)
    , m_limits(std::move(limits))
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

std::int64_t DuplicateHashCache::now() const
{
    if (m_limits.now)
        return m_limits.now();
    return std::chrono::duration_cast<std::chrono::seconds>(
        std::chrono::system_clock::now().time_since_epoch())
        .count();
}

void DuplicateHashCache::readFile()
{
    const QByteArray fileName = QFileInfo(m_filePath).fileName().toUtf8();
    const SavedFile::ReadResult file
        = SavedFile::read(QFile::encodeName(m_filePath).toStdString(), m_limits.maxFileSize);
    switch (file.status) {
    case SavedFile::ReadStatus::Read:
        break;
    case SavedFile::ReadStatus::Missing:
        return;
    case SavedFile::ReadStatus::NotRegular:
        qCCritical(lcDuplicateHashCache, "Failed to load hash cache: the file is %s, not read",
            file.error.c_str());
        return;
    case SavedFile::ReadStatus::TooLarge:
        qCCritical(lcDuplicateHashCache, "Failed to load hash cache: file %s, not read",
            file.error.c_str());
        return;
    case SavedFile::ReadStatus::Failed:
        qCCritical(lcDuplicateHashCache, "Failed to load hash cache: %s", file.error.c_str());
        return;
    }
    // Parsed into a table of its own: a file that fails half-way leaves nothing behind.
    Table records;
    long count = 0;
    const std::int64_t loadedAt = now();
    std::string error;
    const bool ok = HashCacheFile::parse(
        file.text,
        [&](HashCacheFile::Entry &&entry) {
            ++count;
            // Written before the status-change time was kept: nothing proves the file was not
            // rewritten in place since, so it is hashed again.
            if (!entry.hasCtime)
                return;
            Hashes hashes;
            hashes.hasPartial = entry.partialHash.has_value();
            hashes.hasFull = entry.fullHash.has_value();
            if (hashes.hasPartial)
                hashes.partial = *entry.partialHash;
            if (hashes.hasFull)
                hashes.full = *entry.fullHash;
            // Kept as written even when it lies ahead of the clock: a clock set back since the
            // save tells nothing of how much time passed, and moving the date back would age the
            // entry by the whole jump once the clock is right again.
            hashes.lastSeen = entry.seen.value_or(loadedAt);
            StoredKey key { std::move(entry.path), entry.size, entry.mtimeSeconds,
                entry.mtimeNanoseconds, entry.inode, entry.ctimeSeconds, entry.ctimeNanoseconds };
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
    // The sighting must reach the file, or a scan that only hits would let entries age out; but
    // aging counts in months, so a date less than a day old is left as it is and a rescan that
    // only hits writes nothing. A clock behind the date moves nothing.
    const std::int64_t seen = now();
    if (seen - hashes.lastSeen >= SightingResolutionSeconds) {
        hashes.lastSeen = seen;
        m_isDirty = true;
    }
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
                                 key.mtimeNanoseconds, key.inode, key.ctimeSeconds,
                                 key.ctimeNanoseconds },
                        Hashes {})
                    .first;
    }
    Hashes &hashes = found->second;
    // Never back: a clock set back must not make the entry look older than it is.
    hashes.lastSeen = std::max(hashes.lastSeen, now());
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

std::vector<bool> DuplicateHashCache::findChanged(const std::vector<StoredKey> &keys) const
{
    auto round = std::make_shared<CheckRound>();
    round->keys.reserve(keys.size());
    for (const StoredKey &key : keys)
        round->keys.push_back(key.lookupKey());
    round->isUnchanged = m_limits.isUnchanged ? m_limits.isUnchanged : isUnchangedOnDisk;
    round->changed.assign(keys.size(), false);

    WorkerPool &pool = WorkerPool::shared();
    auto tag = std::make_shared<RunTag>();
    const auto startChecker
        = [&](int id) { pool.start([round, id] { CheckRound::work(round, id); }, tag); };
    startChecker(0);

    // A pool thread waiting here lets the checks run in its slot.
    const WorkerPool::WaitScope waiting;
    std::unique_lock guard(round->lock);
    int hung = 0;
    while (!round->isDone) {
        if (!round->isChecking) {
            round->progressed.wait(guard); // the check job has not started, or is between keys
            continue;
        }
        const std::size_t index = round->checking;
        const auto deadline = round->checkStarted + m_limits.checkLimit;
        const bool answered = round->progressed.wait_until(guard, deadline,
            [&] { return round->isDone || !round->isChecking || round->checking != index; });
        if (answered)
            continue;
        ++hung;
        qCCritical(lcDuplicateHashCache,
            "Hash cache: no answer checking %s; its entry is kept as it is",
            std::string(round->keys[index].path).c_str());
        pool.abandon(tag);
        tag = std::make_shared<RunTag>();
        round->isChecking = false;
        ++round->checker;
        if (hung >= MaxHungChecks) {
            qCCritical(lcDuplicateHashCache,
                "Hash cache: %d checks did not answer; %zu entries are kept unchecked", hung,
                round->keys.size() - round->next);
            break;
        }
        startChecker(round->checker);
    }
    return round->changed;
}

std::size_t DuplicateHashCache::dropStaleEntries(
    const std::vector<StoredKey> &keys, const std::vector<bool> &changed)
{
    const std::int64_t today = now();
    const std::int64_t oldest = today - m_limits.maxAgeSeconds;
    std::size_t dropped = 0;
    for (std::size_t i = 0; i < keys.size(); ++i) {
        if (changed[i])
            dropped += m_records.erase(keys[i]);
    }
    for (auto it = m_records.begin(); it != m_records.end();) {
        // A date ahead of the clock stays: the clock was set back, and no time counts as passed.
        if (it->second.lastSeen < oldest) {
            it = m_records.erase(it);
            ++dropped;
        } else {
            ++it;
        }
    }
    return dropped;
}

std::string DuplicateHashCache::encode(long &written, std::size_t &trimmed)
{
    const auto appendOne
        = [](std::string &text, const StoredKey &key, const Hashes &hashes, bool isFirst) {
              const std::size_t before = text.size();
              if (!isFirst)
                  text += ',';
              HashCacheFile::Entry entry;
              entry.path = key.path;
              entry.size = key.size;
              entry.mtimeSeconds = key.mtimeSeconds;
              entry.mtimeNanoseconds = key.mtimeNanoseconds;
              entry.inode = key.inode;
              entry.hasCtime = true;
              entry.ctimeSeconds = key.ctimeSeconds;
              entry.ctimeNanoseconds = key.ctimeNanoseconds;
              entry.seen = hashes.lastSeen;
              if (hashes.hasPartial)
                  entry.partialHash = hashes.partial;
              if (hashes.hasFull)
                  entry.fullHash = hashes.full;
              // A path that is not UTF-8 cannot be written as JSON; that file is hashed again next
              // time.
              if (HashCacheFile::appendEntry(text, entry))
                  return true;
              text.resize(before);
              return false;
          };

    // The save budget: half the load limit, so the file stays loadable with room to spare.
    const std::size_t budget = m_limits.maxFileSize / 2;
    std::string text;
    text.reserve(std::min(m_records.size() * 320 + 2, budget + 1024));
    text += '[';
    written = 0;
    trimmed = 0;
    for (const auto &[key, hashes] : m_records) {
        if (appendOne(text, key, hashes, written == 0))
            ++written;
    }
    text += ']';
    if (text.size() <= budget)
        return text;

    // Too many: the files seen most recently are the ones worth keeping.
    std::vector<Table::iterator> order;
    order.reserve(m_records.size());
    for (auto it = m_records.begin(); it != m_records.end(); ++it)
        order.push_back(it);
    std::sort(order.begin(), order.end(),
        [](const auto &a, const auto &b) { return a->second.lastSeen > b->second.lastSeen; });
    text.clear();
    text += '[';
    written = 0;
    std::size_t kept = 0;
    for (; kept < order.size(); ++kept) {
        const std::size_t before = text.size();
        if (!appendOne(text, order[kept]->first, order[kept]->second, written == 0))
            continue;
        if (text.size() + 1 > budget) {
            text.resize(before);
            break;
        }
        ++written;
    }
    text += ']';
    for (std::size_t i = kept; i < order.size(); ++i)
        m_records.erase(order[i]);
    trimmed = order.size() - kept;
    return text;
}

bool DuplicateHashCache::save()
{
    load();
    // The encoded text is the snapshot; the write happens outside the table's lock.
    std::string text;
    long written = 0;
    std::size_t dropped = 0;
    std::size_t trimmed = 0;
    std::uint64_t snapshot = 0;
    std::vector<StoredKey> keys;
    {
        std::lock_guard lock(m_mutex);
        if (!m_isDirty)
            return true;
        keys.reserve(m_records.size());
        for (const auto &record : m_records)
            keys.push_back(record.first);
    }
    // Off the lock: an lstat on a mount that does not answer must not hold up the next scan.
    const std::vector<bool> changed = findChanged(keys);
    {
        std::lock_guard lock(m_mutex);
        dropped = dropStaleEntries(keys, changed);
        text = encode(written, trimmed);
        m_isDirty = false;
        snapshot = ++m_snapshotCount;
    }
    if (dropped + trimmed > 0) {
        qCInfo(lcDuplicateHashCache,
            "Hash cache pruned: %zu entries of files gone, changed or unseen for %lld days, %zu "
            "more to stay below %zu bytes",
            dropped, static_cast<long long>(m_limits.maxAgeSeconds / 86400), trimmed,
            m_limits.maxFileSize / 2);
    }

    if (!writeSnapshot(text, snapshot, written)) {
        // What failed to reach the file is still unsaved: the next save tries again.
        std::lock_guard lock(m_mutex);
        m_isDirty = true;
        return false;
    }
    return true;
}

bool DuplicateHashCache::writeSnapshot(
    const std::string &text, std::uint64_t snapshot, long written)
{
    std::lock_guard writeLock(m_writeMutex);
    // Two saves racing: a later snapshot holds everything an earlier one does.
    if (snapshot < m_writtenSnapshot)
        return true;
    const std::error_code error
        = SavedFile::replace(QFile::encodeName(m_filePath).toStdString(), text);
    if (error) {
        qCCritical(lcDuplicateHashCache, "Failed to save hash cache: %s; the previous file is kept",
            error.message().c_str());
        return false;
    }
    m_writtenSnapshot = snapshot;
    const QByteArray fileName = QFileInfo(m_filePath).fileName().toUtf8();
    qCInfo(
        lcDuplicateHashCache, "Hash cache saved: %ld entries to %s", written, fileName.constData());
    return true;
}
