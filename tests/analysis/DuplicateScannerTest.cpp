/*
 * Tests that DuplicateScanner::scan finds the duplicate groups an independent brute-force search
 * finds, and checks what it reads, logs and reports along the way. Each test builds a temporary
 * tree and runs the scan through runScan, which records every progress event. A counting content
 * source makes chosen files fail to open or read, and it counts the opens and reads. That lets the
 * tests check that a warm cache or a change to a single file reopens only the files it should.
 * Other cases change files at a chosen phase, cancel mid-scan, give empty or overlapping roots, or
 * copy a file with a reflink on a loop-mounted btrfs image.
 */
#include "analysis/DuplicateScanner.h"
#include "DuplicateTestSupport.h"
#include "analysis/DuplicateHashCache.h"
#include "concurrency/CancellationToken.h"
#include "engines/Remover.h"
#include "platform/LogLimiter.h"
#include "support/LoopFileSystem.h"
#include "support/TempTree.h"

#include <QCryptographicHash>
#include <QFile>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <ostream>
#include <sstream>

namespace {

using DuplicateScanner::Group;
using DuplicateScanner::ScanProgress;

// A group as compared: its hash, size and paths relative to the tree.
struct Found
{
    std::string hash;
    std::int64_t size;
    std::vector<std::string> paths;
    // The defaulted equality compares hash, size and paths in order, so two groups match only if
    // they list their paths in the same order.
    bool operator==(const Found &) const = default;
    friend std::ostream &operator<<(std::ostream &out, const Found &found)
    {
        // Only the first eight hex characters of the hash are printed, which keeps a failure
        // message readable.
        out << found.size << " " << found.hash.substr(0, 8) << " {";
        for (const auto &path : found.paths)
            out << " " << path;
        return out << " }";
    }
};

// Turns scanner groups into comparable Found values and keeps the group order. Each path must
// start with the tree root and a slash: root "/tmp/t" and path "/tmp/t/a/one.bin" give
// "a/one.bin".
std::vector<Found> relative(const TempTree &tree, const std::vector<Group> &groups)
{
    std::vector<Found> found;
    for (const Group &group : groups) {
        Found entry { group.hash, group.fileSize, {} };
        for (const FileRecord &file : group.files)
            entry.paths.push_back(file.path.substr(tree.root().size() + 1));
        found.push_back(entry);
    }
    return found;
}

std::string contentOf(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The plain answer: every regular file of at least 1 MiB below the root that can be read, one
// path per stored file (the smallest), grouped by size and the SHA-256 of a second
// implementation, the most wasted space first.
std::vector<Found> bruteForce(const TempTree &tree, const std::set<std::string> &unreadable)
{
    namespace fs = std::filesystem;
    // Maps (device, inode) to the lexicographically smallest path seen for it, so all hard links
    // of one file count as one stored file.
    std::map<std::pair<std::uint64_t, std::uint64_t>, std::string> byInode;
    for (const auto &entry : fs::recursive_directory_iterator(tree.root())) {
        struct stat info
        {
        };
        const std::string path = entry.path().string();
        // lstat does not follow symbolic links, so c/link-to-one.bin is not a regular file and is
        // skipped. Files under 1 MiB and files the source refuses are also skipped.
        if (::lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_size < MiB
            || unreadable.contains(path))
            continue;
        auto &kept = byInode[{ info.st_dev, info.st_ino }];
        // An empty kept path means this inode was just inserted.
        if (kept.empty() || path < kept)
            kept = path;
    }
    // Keyed by (size, hash), so two files are grouped only if both match.
    std::map<std::pair<std::int64_t, std::string>, std::vector<std::string>> byContent;
    for (const auto &[inode, path] : byInode) {
        const std::string content = contentOf(path);
        const std::string hash = QCryptographicHash::hash(
            QByteArray::fromStdString(content), QCryptographicHash::Sha256)
                                     .toHex()
                                     .toStdString();
        byContent[{ static_cast<std::int64_t>(content.size()), hash }].push_back(
            path.substr(tree.root().size() + 1));
    }
    std::vector<Found> groups;
    for (auto &[key, paths] : byContent) {
        // A size and hash met once is not a duplicate.
        if (paths.size() < 2)
            continue;
        std::sort(paths.begin(), paths.end());
        groups.push_back({ key.second, key.first, paths });
    }
    // Sorts by wasted bytes, size times (copies − 1), largest first, and breaks ties by first
    // path. On the mixed tree, big at 4 MiB × 1 comes before the three exact copies at 1 MiB × 2 =
    // 2 MiB.
    std::sort(groups.begin(), groups.end(), [](const Found &a, const Found &b) {
        const auto wasted
            = [](const Found &f) { return f.size * static_cast<std::int64_t>(f.paths.size() - 1); };
        if (wasted(a) != wasted(b))
            return wasted(a) > wasted(b);
        return a.paths.front() < b.paths.front();
    });
    return groups;
}

// The groups the scan returned, plus each progress event in the order it reached the callback.
struct ScanRun
{
    std::vector<Group> groups;
    std::vector<ScanProgress> events;
};

// Runs a scan of `roots` with a thread-safe event log; `onEvent` may act on each event as it
// arrives (on the scan's threads).
ScanRun runScan(const std::vector<std::string> &roots, CancellationToken &token,
    DuplicateHashCache *cache, const FileContentSource &source,
    const std::function<void(const ScanProgress &)> &onEvent = {})
{
    // The scan calls progress from several threads, so appends to the event log are serialised.
    std::mutex lock;
    ScanRun run;
    // The event is logged under the lock and onEvent runs after the lock is released. A callback
    // that edits the tree or cancels the token therefore does not hold up other threads' logging.
    const auto progress = [&](const ScanProgress &event) {
        {
            std::lock_guard guard(lock);
            run.events.push_back(event);
        }
        if (onEvent)
            onEvent(event);
    };
    // The 4 appears in the log as four enumeration workers, and DuplicateScanner::hashWorkers(4)
    // bounds the reads the stop test allows after a cancel.
    run.groups = DuplicateScanner::scan(roots, {}, progress, token, cache, { 4, &source });
    return run;
}

// A tree with every kind of file the finder must get right. Files that fail to open or read go to
// the given source.
void buildMixedTree(TempTree &tree, CountingContentSource &source)
{
    // Three copies of one MiB of bytes in folders of different depths, plus a symbolic link to one
    // of them that must not join the group.
    const std::string exact = randomBytes(MiB, 1);
    tree.file("a/one.bin", exact);
    tree.file("b/two.bin", exact);
    tree.file("c/deep/er/three.bin", exact);
    tree.symlink("../a/one.bin", "c/link-to-one.bin");

    // One byte under the minimum, so these two identical files must form no group.
    const std::string belowMinimum = randomBytes(MiB - 1, 2);
    tree.file("a/small-1.bin", belowMinimum);
    tree.file("b/small-2.bin", belowMinimum);

    // One byte over the minimum, so these two must form a group.
    const std::string justAbove = randomBytes(MiB + 1, 3);
    tree.file("d/above-1.bin", justAbove);
    tree.file("e/above-2.bin", justAbove);

    // Same head and middle, different last byte: told apart by the tail sample.
    std::string prefix = randomBytes(2 * MiB + 3, 4);
    tree.file("d/tail-1.bin", prefix);
    // Flips the low bit of the last byte so the second file differs from the first only at its
    // end.
    prefix.back() ^= 1;
    tree.file("e/tail-2.bin", prefix);

    // Same samples, different bytes between them: told apart only by the full hash.
    std::string middle = randomBytes(3 * MiB, 5);
    tree.file("d/middle-1.bin", middle);
    // Index 300'000 is the byte changed in the second copy of this 3 MiB file.
    middle[300'000] ^= 1;
    tree.file("e/middle-2.bin", middle);

    // Hard links of one file count once.
    const std::string linked = randomBytes(MiB + MiB / 2, 6);
    // linked.bin and linked-again.bin are one inode, and copy.bin is a separate inode with the
    // same bytes. The expected group is therefore one name of the linked inode plus copy.bin.
    tree.file("f/linked.bin", linked);
    tree.hardLink("f/linked.bin", "g/linked-again.bin");
    tree.file("g/copy.bin", linked);
    // lonely.bin has only a hard link of itself, so it is one stored file and no duplicate.
    tree.file("f/lonely.bin", randomBytes(2 * MiB, 7));
    tree.hardLink("f/lonely.bin", "g/lonely-link.bin");

    // Zero-byte files, below the minimum, so they form no group even though their contents match.
    tree.file("f/empty-1.bin");
    tree.file("g/empty-2.bin");

    // One of three copies cannot be opened; one of two cannot be read.
    const std::string shielded = randomBytes(MiB + 7, 8);
    tree.file("h/shielded-1.bin", shielded);
    tree.file("h/shielded-2.bin", shielded);
    tree.file("i/shielded-3.bin", shielded);
    // With the third copy unopenable, the shielded group still holds its two readable copies.
    source.failOpen.insert(tree.path("i/shielded-3.bin"));
    const std::string failing = randomBytes(MiB + 9, 9);
    tree.file("h/failing-1.bin", failing);
    tree.file("i/failing-2.bin", failing);
    // With one of two copies unreadable, the failing content is left with a single copy and forms
    // no group.
    source.failRead.insert(tree.path("i/failing-2.bin"));

    // The largest file and the most wasted space, so its group comes first.
    const std::string big = randomBytes(4 * MiB, 10);
    tree.file("j/big-1.bin", big);
    tree.file("k/l/big-2.bin", big);
}

class DuplicateScannerOnMixedTree : public ::testing::Test
{
protected:
    // Each test gets a fresh tree and a fresh source with its failure sets filled in.
    void SetUp() override { buildMixedTree(m_tree, m_source); }
    // The union of the paths that fail to open and those that fail to read. The brute-force answer
    // leaves these out.
    std::set<std::string> unreadable() const
    {
        std::set<std::string> paths = m_source.failOpen;
        paths.insert(m_source.failRead.begin(), m_source.failRead.end());
        return paths;
    }

    TempTree m_tree;
    CountingContentSource m_source;
};

TEST_F(DuplicateScannerOnMixedTree, FindsTheGroupsOfAPlainBruteForceAnswer)
{
    CancellationToken token;

    // Runs without a cache, so every candidate is read through the source.
    const ScanRun run = runScan({ m_tree.root() }, token, nullptr, m_source);

    const std::vector<Found> expected = bruteForce(m_tree, unreadable());
    EXPECT_EQ(relative(m_tree, run.groups), expected);
    EXPECT_EQ(expected.size(), 5u); // big, exact, linked, above, shielded
    for (const Group &group : run.groups) {
        for (const FileRecord &file : group.files) {
            struct stat info
            {
            };
            // Each listed file must still exist, and its recorded identity must match a fresh
            // lstat of its path.
            ASSERT_EQ(::lstat(file.path.c_str(), &info), 0);
            EXPECT_EQ(file.identity(), FileIdentity::fromStat(info)) << file.path;
            // A file is named by its name wherever it lies, the work items of the first two
            // levels included: a group's title is never a path cut short.
            EXPECT_EQ(file.name, file.path.substr(file.path.rfind('/') + 1));
        }
    }
}

TEST_F(DuplicateScannerOnMixedTree, WarmCacheReadsNoContentAndFindsTheSameGroups)
{
    // The cache file lives inside the tree but is far below 1 MiB, so the scans never list it.
    const std::string cacheFile = m_tree.path("cache/duplicate-hash-cache.json");
    // The one path the source fails to read. The source lists it as opened again on every warm
    // scan.
    const std::vector<std::string> failedLastTime { m_tree.path("i/failing-2.bin") };
    CancellationToken token;
    std::vector<Found> first;
    {
        DuplicateHashCache cache(QString::fromStdString(cacheFile));
        // The first scan uses each top-level folder except cache as its own root, and the second
        // uses the tree root. Equal results show that splitting the roots changes no group.
        first = relative(m_tree,
            runScan({ m_tree.path("a"), m_tree.path("b"), m_tree.path("c"), m_tree.path("d"),
                        m_tree.path("e"), m_tree.path("f"), m_tree.path("g"), m_tree.path("h"),
                        m_tree.path("i"), m_tree.path("j"), m_tree.path("k") },
                token, &cache, m_source)
                .groups);
        EXPECT_GT(m_source.reads(), 0);

        // Clears the source's counters so the next scan's opens and reads are counted alone.
        m_source.reset();
        const ScanRun again = runScan({ m_tree.root() }, token, &cache, m_source);
        EXPECT_EQ(relative(m_tree, again.groups), first);
        // Only the file whose read failed last time is tried again: one failing read.
        EXPECT_EQ(m_source.opened(), failedLastTime);
        EXPECT_EQ(m_source.reads(), 1);
        // save writes the cache to disk. The reload below depends on it.
        EXPECT_TRUE(cache.save());
    }

    // And from the file, in a new session.
    m_source.reset();
    // A new cache object built only from the saved file, after the first one has gone out of
    // scope.
    DuplicateHashCache reloaded(QString::fromStdString(cacheFile));
    const ScanRun fromFile = runScan({ m_tree.root() }, token, &reloaded, m_source);
    EXPECT_EQ(relative(m_tree, fromFile.groups), first);
    EXPECT_EQ(m_source.opened(), failedLastTime);
    EXPECT_EQ(m_source.reads(), 1);
    // Ties the cached results back to the independent answer, so a wrong first scan cannot pass by
    // simply being repeated.
    EXPECT_EQ(first, bruteForce(m_tree, unreadable()));
}

// Status-change times come from a coarse clock: waits until a change made now gets a later one
// than the file's.
void waitForTheClockToPass(const std::string &path)
{
    struct stat info
    {
    };
    ASSERT_EQ(::lstat(path.c_str(), &info), 0);
    // Polls the coarse real-time clock every millisecond until it is strictly past the file's
    // status-change time, comparing seconds first and then nanoseconds. A rewrite made after that
    // then gets a newer ctime.
    for (;;) {
        timespec now {};
        ::clock_gettime(CLOCK_REALTIME_COARSE, &now);
        if (now.tv_sec > info.st_ctim.tv_sec
            || (now.tv_sec == info.st_ctim.tv_sec && now.tv_nsec > info.st_ctim.tv_nsec))
            return;
        ::usleep(1000);
    }
}

// One change made between a cache-filling scan and a second scan, with whether the two files
// should still match afterwards.
struct RehashCase
{
    const char *name;
    void (*change)(TempTree &tree);
    bool stillDuplicates;
    friend void PrintTo(const RehashCase &c, std::ostream *out) { *out << c.name; }
};

class DuplicateScannerRehash : public ::testing::TestWithParam<RehashCase>
{
};

TEST_P(DuplicateScannerRehash, RehashesOnlyTheFileThatChanged)
{
    TempTree tree;
    const std::string content = randomBytes(MiB, 11);
    tree.file("a/x.bin", content);
    tree.file("b/y.bin", content);
    // Pins y's modification time to a known value so the cases can move it or put it back exactly.
    tree.setMtime("b/y.bin", 1'700'000'000, 100);
    CountingContentSource source;
    CancellationToken token;
    DuplicateHashCache cache(QString::fromStdString(tree.path("cache.json")));
    // The first scan fills the cache and must find the one pair.
    ASSERT_EQ(runScan({ tree.root() }, token, &cache, source).groups.size(), 1u);
    GetParam().change(tree);
    source.reset();

    const ScanRun run = runScan({ tree.root() }, token, &cache, source);

    EXPECT_EQ(run.groups.size(), GetParam().stillDuplicates ? 1u : 0u);
    const std::vector<std::string> opened = source.opened();
    // y changed, so it must be opened again.
    EXPECT_TRUE(std::find(opened.begin(), opened.end(), tree.path("b/y.bin")) != opened.end());
    // x did not change, so its hash must come from the cache without an open.
    EXPECT_TRUE(std::find(opened.begin(), opened.end(), tree.path("a/x.bin")) == opened.end());
}

INSTANTIATE_TEST_SUITE_P(Changes, DuplicateScannerRehash,
    ::testing::Values(RehashCase { "NewContentAndTime",
                          [](TempTree &t) {
                              t.file("b/y.bin", randomBytes(MiB, 12));
                              // Moves the modification time five seconds later than the pinned
                              // value.
                              t.setMtime("b/y.bin", 1'700'000'005, 100);
                          },
                          false },
        RehashCase { "NewContentWithinTheSameSecond",
            [](TempTree &t) {
                t.file("b/y.bin", randomBytes(MiB, 12));
                // Keeps the second and moves only the nanoseconds from 100 to 200.
                t.setMtime("b/y.bin", 1'700'000'000, 200);
            },
            false },
        // Same inode, size and modification time: only the status-change time tells.
        RehashCase { "RewrittenInPlaceWithTheTimePutBack",
            [](TempTree &t) {
                // Without this wait, the rewrite could keep the old ctime and leave no field that
                // differs.
                waitForTheClockToPass(t.path("b/y.bin"));
                t.file("b/y.bin", randomBytes(MiB, 12));
                t.setMtime("b/y.bin", 1'700'000'000, 100);
            },
            false },
        RehashCase { "SameContentNewInode",
            [](TempTree &t) {
                // Writes identical bytes to a new file and renames it over y. The inode changes
                // but the content does not, so the pair remains and y is still reread.
                t.file("b/y.new", contentOf(t.path("a/x.bin")));
                t.setMtime("b/y.new", 1'700'000'000, 100);
                ::rename(t.path("b/y.new").c_str(), t.path("b/y.bin").c_str());
            },
            true }),
    [](const auto &info) { return std::string(info.param.name); });

struct RaceCase
{
    const char *name;
    const char *phase; // the change happens when this phase starts
    void (*change)(TempTree &tree);
    friend void PrintTo(const RaceCase &c, std::ostream *out) { *out << c.name; }
};

class DuplicateScannerRace : public ::testing::TestWithParam<RaceCase>
{
};

TEST_P(DuplicateScannerRace, FileThatChangesBeforeItIsHashedIsLeftOut)
{
    TempTree tree;
    const std::string content = randomBytes(MiB, 13);
    for (const char *path : { "a/x.bin", "b/y.bin", "c/z.bin" })
        tree.file(path, content);
    // Gives z a known modification time so a case can move it by a single nanosecond or restore it
    // after rewriting.
    tree.setMtime("c/z.bin", 1'700'000'000, 0);
    CountingContentSource source;
    CancellationToken token;
    DuplicateHashCache cache(QString::fromStdString(tree.path("cache.json")));

    // The change runs on an event whose phase is exactly the named phase, not on the "(n/m)"
    // events within it.
    const ScanRun run = runScan({ tree.root() }, token, &cache, source, [&](const ScanProgress &e) {
        if (e.phase == GetParam().phase)
            GetParam().change(tree);
    });

    ASSERT_EQ(run.groups.size(), 1u);
    // z must be left out whatever happened to it, and x and y still match.
    EXPECT_EQ(
        relative(tree, run.groups)[0].paths, (std::vector<std::string> { "a/x.bin", "b/y.bin" }));
}

INSTANTIATE_TEST_SUITE_P(Changes, DuplicateScannerRace,
    ::testing::Values(RaceCase { "VanishesBeforeSampling", "Comparing files",
                          [](TempTree &t) { t.remove("c/z.bin"); } },
        RaceCase { "GrowsBeforeSampling", "Comparing files",
            [](TempTree &t) { t.append("c/z.bin", "x"); } },
        RaceCase { "TouchedBeforeSampling", "Comparing files",
            [](TempTree &t) { t.setMtime("c/z.bin", 1'700'000'000, 1); } },
        RaceCase { "VanishesBeforeVerifying", "Verifying duplicates",
            [](TempTree &t) { t.remove("c/z.bin"); } },
        RaceCase { "RewrittenBeforeVerifying", "Verifying duplicates",
            [](TempTree &t) {
                // Same size and restored modification time, but different bytes, so only the
                // content shows the change.
                t.file("c/z.bin", randomBytes(MiB, 14));
                t.setMtime("c/z.bin", 1'700'000'000, 0);
            } },
        RaceCase { "BecomesLinkBeforeVerifying", "Verifying duplicates",
            [](TempTree &t) {
                t.remove("c/z.bin");
                // After this, z is a symbolic link to x, and following it would list x's content
                // twice.
                t.symlink("../a/x.bin", "c/z.bin");
            } }),
    [](const auto &info) { return std::string(info.param.name); });

struct StopCase
{
    const char *name;
    const char *trigger; // the scan is stopped at the first event whose phase starts with this;
                         // null: before it starts
    friend void PrintTo(const StopCase &c, std::ostream *out) { *out << c.name; }
};

class DuplicateScannerStop : public ::testing::TestWithParam<StopCase>
{
};

TEST_P(DuplicateScannerStop, ReturnsNothingHalfBuiltAndSavesNothing)
{
    TempTree tree;
    // Twelve pairs, each of its own size (MiB + i), so every pair is a separate candidate group.
    for (int i = 0; i < 12; ++i) {
        const std::string content = randomBytes(MiB + static_cast<std::size_t>(i), 20 + i);
        tree.file("d" + std::to_string(i) + "/x.bin", content);
        tree.file("e" + std::to_string(i) + "/y.bin", content);
    }
    CountingContentSource source;
    CancellationToken token;
    const char *trigger = GetParam().trigger;
    // A null trigger cancels the token before the scan starts.
    if (!trigger)
        token.cancel();
    // Stays −1 until the trigger fires. It holds the read count at the moment of cancelling.
    std::atomic<int> readsAtStop { -1 };
    const std::string cacheFile = tree.path("cache/cache.json");
    DuplicateHashCache cache(QString::fromStdString(cacheFile));
    LogCapture log("DuplicateScanner");

    const ScanRun run = runScan({ tree.root() }, token, &cache, source, [&](const ScanProgress &e) {
        // The isCancelled check makes only the first matching event cancel and record the count. A
        // prefix such as "Comparing files (" matches the first progress step inside the phase
        // instead of its start.
        if (trigger && e.phase.starts_with(trigger) && !token.isCancelled()) {
            readsAtStop = source.reads();
            token.cancel();
        }
    });

    // A cancelled scan returns no groups at all, not the part it had built.
    EXPECT_TRUE(run.groups.empty());
    // The cache file must not have been written.
    EXPECT_FALSE(QFile::exists(QString::fromStdString(cacheFile)));
    EXPECT_TRUE(log.startingWith("Duplicate scan complete").empty());
    // Only the files already being hashed finish their current read: at most three samples or
    // one chunk each of eight workers.
    if (trigger)
        EXPECT_LE(source.reads() - readsAtStop, 3 * DuplicateScanner::hashWorkers(4));
    else
        EXPECT_TRUE(log.startingWith("Scanned ").empty());
}

INSTANTIATE_TEST_SUITE_P(Phases, DuplicateScannerStop,
    ::testing::Values(StopCase { "BeforeTheStart", nullptr },
        StopCase { "WhenIndexingStarts", "Indexing files" },
        StopCase { "AfterTheFirstWalk", "Indexing files (" },
        StopCase { "WhenComparingStarts", "Comparing files" },
        StopCase { "DuringComparing", "Comparing files (" },
        StopCase { "WhenVerifyingStarts", "Verifying duplicates" },
        StopCase { "DuringVerifying", "Verifying duplicates (" }),
    [](const auto &info) { return std::string(info.param.name); });

struct EmptyCase
{
    const char *name;
    void (*build)(TempTree &tree);
    std::vector<std::string> roots; // relative; "" is the tree itself
    friend void PrintTo(const EmptyCase &c, std::ostream *out) { *out << c.name; }
};

class DuplicateScannerNothingToScan : public ::testing::TestWithParam<EmptyCase>
{
};

TEST_P(DuplicateScannerNothingToScan, ReturnsAtOnceWithoutProgress)
{
    TempTree tree;
    GetParam().build(tree);
    std::vector<std::string> roots;
    for (const std::string &root : GetParam().roots)
        roots.push_back(tree.path(root));
    CountingContentSource source;
    CancellationToken token;
    LogCapture log("DuplicateScanner");

    // No cache. Each case must return at once, with no events and a single log line saying no
    // children were found.
    const ScanRun run = runScan(roots, token, nullptr, source);

    EXPECT_TRUE(run.groups.empty());
    EXPECT_TRUE(run.events.empty());
    EXPECT_EQ(log.startingWith("No scannable children found in roots").size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Roots, DuplicateScannerNothingToScan,
    ::testing::Values(EmptyCase { "NoRoots", [](TempTree &) {}, {} },
        EmptyCase { "OnlyHiddenAndSkippedEntries",
            [](TempTree &t) {
                // Sparse files give large sizes without using disk space. The hidden file, hidden
                // folder, node_modules folder and .app folder must all be skipped, which leaves
                // the root with nothing to scan.
                t.sparseFile(".big.bin", 2 * MiB);
                t.sparseFile(".cache/x.bin", 5 * MiB);
                t.sparseFile("node_modules/x.bin", 5 * MiB);
                t.sparseFile("Some.app/x.bin", 5 * MiB);
            },
            { "" } },
        EmptyCase { "MissingRoot", [](TempTree &) {}, { "gone" } }),
    [](const auto &info) { return std::string(info.param.name); });

TEST(DuplicateScanner, OverlappingRootsNeverMakeAFileItsOwnDuplicate)
{
    TempTree tree;
    const std::string content = randomBytes(MiB, 30);
    tree.file("a/sub/x.bin", content);
    tree.file("b/y.bin", content);
    CountingContentSource source;
    CancellationToken token;
    LogCapture log("DuplicateScanner");

    // The second root, a, lies inside the first.
    const ScanRun run = runScan({ tree.root(), tree.path("a") }, token, nullptr, source);

    ASSERT_EQ(run.groups.size(), 1u);
    EXPECT_EQ(relative(tree, run.groups)[0].paths,
        (std::vector<std::string> { "a/sub/x.bin", "b/y.bin" }));
    // The second root lies inside the first: its folder is walked once, so x.bin is met once.
    EXPECT_EQ(log.startingWith("Phase 1 done: "),
        std::vector<std::string> {
            "Phase 1 done: 2 files, 1 size groups, 0 hardlinks eliminated" });
}

// The copy listed first is the one kept: a file with names the group does not list, whose
// deletion would free nothing, comes before a copy with a single name; the rest stay in path order.
TEST(DuplicateScanner, ListsFirstTheCopyWhoseFileHasOtherNames)
{
    TempTree tree;
    const std::string content = randomBytes(MiB, 31);
    tree.file("a/copy.bin", content);
    tree.file("b/report.bin", content);
    // c/report-link.bin is a second name of b/report.bin, so the group lists only one of them.
    tree.hardLink("b/report.bin", "c/report-link.bin");
    tree.file("d/copy.bin", content);
    CountingContentSource source;
    CancellationToken token;

    const ScanRun run = runScan({ tree.root() }, token, nullptr, source);

    ASSERT_EQ(run.groups.size(), 1u);
    // b/report.bin comes first even though a/copy.bin sorts before it by path. The two single-name
    // copies follow in path order.
    EXPECT_EQ(relative(tree, run.groups)[0].paths,
        (std::vector<std::string> { "b/report.bin", "a/copy.bin", "d/copy.bin" }));
}

// A file a cleaning was removing when it ended, left under the remover's private name, is never
// listed; a name that only looks like one is.
TEST(DuplicateScanner, ListsNoFileUnderThePrivateNameOfARemoval)
{
    TempTree tree;
    const std::string content = randomBytes(MiB, 32);
    tree.file("a/report.pdf", content);
    // The mark followed by sixteen hex digits must be left out of the group.
    tree.file(std::string("b/report.pdf") + Remover::SetAsideMark + "0123456789abcdef", content);
    // The mark followed by a plain word must still be listed.
    tree.file(std::string("c/report.pdf") + Remover::SetAsideMark + "later", content);
    CountingContentSource source;
    CancellationToken token;

    const ScanRun run = runScan({ tree.root() }, token, nullptr, source);

    ASSERT_EQ(run.groups.size(), 1u);
    EXPECT_EQ(relative(tree, run.groups)[0].paths,
        (std::vector<std::string> {
            "a/report.pdf", std::string("c/report.pdf") + Remover::SetAsideMark + "later" }));
}

TEST(DuplicateScanner, ReportsEachPhaseInOrderAndLogsItsSteps)
{
    TempTree tree;
    const std::string content = randomBytes(MiB, 31);
    tree.file("a/x.bin", content);
    tree.file("b/y.bin", content);
    // A different size puts z.bin alone in its size group, so only x and y go on to comparing.
    tree.file("z.bin", randomBytes(MiB + 5, 32));
    CountingContentSource source;
    CancellationToken token;
    LogCapture log("DuplicateScanner");

    const ScanRun run = runScan({ tree.root() }, token, nullptr, source);

    ASSERT_EQ(run.groups.size(), 1u);
    using Event = std::pair<std::string, double>;
    std::vector<Event> events;
    for (const ScanProgress &event : run.events) {
        events.emplace_back(event.phase, event.fraction);
        // No event reports a found group, even though one is found by the end.
        EXPECT_EQ(event.duplicateGroupsFound, 0);
    }
    // Events of one phase come from several threads, so only the phase starts keep their order.
    const std::vector<std::string> starts { "Indexing files", "Comparing files",
        "Verifying duplicates" };
    std::size_t phase = 0;
    for (const Event &event : events) {
        // Moves to the next phase only on its exact start event. Every event must then start with
        // the current phase's name, which catches an event that comes after a later phase has
        // started.
        if (phase + 1 < starts.size() && event.first == starts[phase + 1])
            ++phase;
        EXPECT_TRUE(event.first.starts_with(starts[phase])) << event.first;
    }
    // Indexing covers 0 to 0.4 over the three top-level children (a, b and z.bin). Comparing
    // covers 0.4 to 0.7 and verifying 0.7 to 1.0, each over two files. For example, "Comparing
    // files (1/2)" is 0.4 + 0.3 × 1/2 = 0.55.
    std::vector<Event> expected { { "Indexing files", 0.0 },
        { "Indexing files (1/3)", 1.0 / 3 * 0.4 }, { "Indexing files (2/3)", 2.0 / 3 * 0.4 },
        { "Indexing files (3/3)", 3.0 / 3 * 0.4 }, { "Comparing files", 0.4 },
        { "Comparing files (1/2)", 0.4 + 0.3 * 1 / 2 },
        { "Comparing files (2/2)", 0.4 + 0.3 * 2 / 2 }, { "Verifying duplicates", 0.7 },
        { "Verifying duplicates (1/2)", 0.7 + 0.3 * 1 / 2 },
        { "Verifying duplicates (2/2)", 0.7 + 0.3 * 2 / 2 } };
    // Both lists are sorted because events within a phase arrive from several threads in no fixed
    // order.
    std::sort(events.begin(), events.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(events, expected);
    const std::string root = tree.root();
    const std::vector<std::string> steps { "Starting duplicate scan in: " + root,
        "Enumeration workers: 4, hash workers: 8",
        "Phase 0: scanning 3 top-level children (max 4 concurrent)",
        "Phase 1 done: 3 files, 1 size groups, 0 hardlinks eliminated",
        "Phase 2 starting: 2 total candidates to process",
        "Phase 2 splitting: 0 small files (< 0MB), 2 large files to partial hash",
        "Phase 2 progress: partial hashing 2/2 large files",
        "Phase 2 done: 2 candidates, 1 partial groups (duplicates), 0 small files → 2 total to "
        "verify in Phase 3",
        "Phase 3 progress: full hashing 2/2 files",
        "Duplicate scan complete: 1 duplicate groups found, 2 files verified" };
    // The per-item "Scanned" lines are left out, which leaves only the step lines to compare in
    // order.
    std::vector<std::string> logged;
    for (const std::string &line : log.texts())
        if (!line.starts_with("Scanned "))
            logged.push_back(line);
    EXPECT_EQ(logged, steps);
}

} // namespace

// One folder of many files makes every file a work item of its own: without a limit each would
// log its own "Scanned" line.
TEST(DuplicateScannerLog, PerItemLinesBeyondTheFirstFewHundredAreSummedUp)
{
    TempTree tree;
    // One thousand one-byte files in one folder. Each becomes its own work item, and all are far
    // below the minimum.
    for (int i = 0; i < 1000; ++i)
        tree.file("many/f" + std::to_string(i), "x");
    CountingContentSource source;
    CancellationToken token;
    LogCapture log("DuplicateScanner");

    runScan({ tree.path("many") }, token, nullptr, source);

    // Only DefaultLimit per-item lines are written.
    EXPECT_EQ(log.startingWith("Scanned ").size(), LogLimiter::DefaultLimit);
    // A single summary line covers the rest. With 1000 items, "800 more" means the limit let 200
    // lines through.
    EXPECT_EQ(log.startingWith("... and "),
        std::vector<std::string> { "... and 800 more work items scanned" });
    // Bounds the whole log, not only the "Scanned" lines.
    EXPECT_LT(log.lines().size(), LogLimiter::DefaultLimit + 20);
}

namespace {

// `length` bytes of varied data, written through to the disk.
void writeSynced(const std::string &path, std::size_t length)
{
    std::string data(length, '\0');
    // A xorshift generator with a fixed seed, so every call of the same length writes the same
    // bytes. That makes original.bin and plain.bin identical copies.
    std::uint32_t state = 2463534242u;
    for (char &byte : data) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        byte = static_cast<char>(state);
    }
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0) << path;
    ASSERT_EQ(::write(fd, data.data(), data.size()), static_cast<ssize_t>(data.size()));
    // Syncs so the data is on disk before the clone is made and the blocks are counted.
    ASSERT_EQ(::fsync(fd), 0);
    ::close(fd);
}

} // namespace

// On a file system whose files share extents, a copy made with a reflink shares every block with
// its original: deleting either frees nothing while the other stays, and the scan promises
// nothing for them. A plain copy of the same content promises its blocks.
TEST(DuplicateScanner, AReflinkCopyPromisesNothing)
{
    TempTree tree;
    // A 160 MiB btrfs image on a loop device. The test is skipped when the image cannot be
    // mounted.
    LoopFileSystem btrfs(tree.path("btrfs"), "btrfs", 160 * 1024 * 1024);
    if (!btrfs.isMounted())
        GTEST_SKIP() << "no btrfs image to test on: " << btrfs.error();
    const std::string folder = btrfs.folder();
    writeSynced(folder + "/original.bin", 4 * 1024 * 1024);
    writeSynced(folder + "/plain.bin", 4 * 1024 * 1024);
    // A failed ASSERT inside writeSynced returns only from that helper, so the test checks for a
    // fatal failure here and stops.
    ASSERT_FALSE(HasFatalFailure());
    {
        const int from = ::open((folder + "/original.bin").c_str(), O_RDONLY | O_CLOEXEC);
        const int to = ::open(
            (folder + "/reflink.bin").c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        // FICLONE makes reflink.bin share every extent of original.bin without copying data.
        ASSERT_EQ(::ioctl(to, FICLONE, from), 0) << "the file system refused a reflink copy";
        ::close(from);
        ::close(to);
    }
    CancellationToken token;
    // Calls scan directly, with no progress callback and no cache. The three files of equal
    // content must form one group.
    const std::vector<Group> groups = DuplicateScanner::scan({ folder }, {}, {}, token, nullptr);

    ASSERT_EQ(groups.size(), 1u);
    std::map<std::string, std::int64_t> promised;
    for (const FileRecord &file : groups.front().files)
        promised[file.path.substr(file.path.rfind('/') + 1)] = file.footprint.allocated;
    struct stat plain
    {
    };
    ASSERT_EQ(::lstat((folder + "/plain.bin").c_str(), &plain), 0);
    // The original and its reflink share all their blocks, so each promises 0. The plain copy
    // promises its full allocation, st_blocks in 512-byte units.
    EXPECT_EQ(promised,
        (std::map<std::string, std::int64_t> { { "original.bin", 0 },
            { "plain.bin", static_cast<std::int64_t>(plain.st_blocks) * 512 },
            { "reflink.bin", 0 } }));
}
