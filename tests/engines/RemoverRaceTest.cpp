#include "engines/LargeFileScanner.h"
#include "engines/RemovalFixtures.h"
#include "engines/Remover.h"
#include "support/TempTree.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <set>
#include <string>
#include <thread>

// Removals of a checked file while another process renames entries in its folder: an editor's
// atomic save, a sync client, or a file swapped with its neighbour. Only the file that was checked
// may ever go.

using Outcome = RemovalReport::Outcome;
using Refusal = RemovalReport::Refusal;

namespace {

FileIdentity fileIdentityOf(const std::string &path)
{
    struct stat info
    {
    };
    EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
    return FileIdentity::fromStat(info);
}

// Every entry of a folder by name, with its inode.
std::map<std::string, ino_t> entriesOf(const std::string &folder)
{
    std::map<std::string, ino_t> entries;
    std::unique_ptr<DIR, int (*)(DIR *)> dir(::opendir(folder.c_str()), &::closedir);
    while (dir) {
        const dirent *entry = ::readdir(dir.get());
        if (!entry)
            break;
        const std::string name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        struct stat info
        {
        };
        if (::fstatat(::dirfd(dir.get()), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0)
            entries[name] = info.st_ino;
    }
    return entries;
}

bool holdsInode(const std::map<std::string, ino_t> &entries, ino_t inode)
{
    for (const auto &[name, entryInode] : entries) {
        if (entryInode == inode)
            return true;
    }
    return false;
}

std::string contentOf(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return { std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>() };
}

void swapEntries(TempTree &tree, const std::string &a, const std::string &b)
{
    ASSERT_EQ(::renameat2(
                  AT_FDCWD, tree.path(a).c_str(), AT_FDCWD, tree.path(b).c_str(), RENAME_EXCHANGE),
        0);
}

// Real calls, with hooks around the first rename that happens: the one that sets the entry aside.
struct RenameHookCalls final : FileSystemCalls
{
    std::function<void()> beforeFirst;
    std::function<void()> afterFirst;
    bool noReplaceUnsupported = false; // as on NFS
    mutable int renames = 0;

    int renameAt(int dirFd, const char *from, const char *to, unsigned flags) const override
    {
        if (noReplaceUnsupported && flags != 0) {
            errno = EINVAL;
            return -1;
        }
        const bool first = renames++ == 0;
        if (first && beforeFirst)
            beforeFirst();
        const int result = FileSystemCalls::renameAt(dirFd, from, to, flags);
        if (first && afterFirst)
            afterFirst();
        return result;
    }
};

} // namespace

// Swaps two entries back and forth (RENAME_EXCHANGE) on its own thread during each round, from a
// moment that varies from round to round, until the round ends.
class Swapper
{
public:
    Swapper(std::string a, std::string b)
        : m_a(std::move(a))
        , m_b(std::move(b))
        , m_thread([this] { run(); })
    {
    }
    ~Swapper()
    {
        m_quit = true;
        m_thread.join();
    }

    // Starts swapping after about `delaySpins` turns of a busy loop.
    void start(int delaySpins)
    {
        m_delaySpins = delaySpins;
        m_active = true;
        ++m_requested;
    }
    // Stops and waits until the round's swapping is over.
    void stop()
    {
        m_active = false;
        while (m_finished != m_requested)
            std::this_thread::yield();
    }

private:
    void run()
    {
        while (!m_quit) {
            const int round = m_requested;
            if (round == m_finished) {
                std::this_thread::yield();
                continue;
            }
            for (int spin = 0; spin < m_delaySpins && m_active; ++spin) { }
            while (m_active)
                ::renameat2(AT_FDCWD, m_a.c_str(), AT_FDCWD, m_b.c_str(), RENAME_EXCHANGE);
            m_finished = round;
        }
    }

    std::string m_a;
    std::string m_b;
    std::atomic<bool> m_active { false };
    std::atomic<int> m_requested { 0 };
    std::atomic<int> m_finished { 0 };
    std::atomic<bool> m_quit { false };
    std::atomic<int> m_delaySpins { 0 };
    std::thread m_thread;
};

// A thread keeps swapping the selected file with its neighbour while the removal runs, round
// after round, starting at a different moment each time. Every other round the file's status-
// change time is not checked (another name of it went first), so that the swaps before the check
// do not already refuse it. Whatever the interleaving, the neighbour survives, the scanned file
// goes only when the report says so, and no private name is left behind.
TEST(RemoverSwapRace, FileSwappedWithItsNeighbourDuringRemovalIsNeverTheOneDeleted)
{
    constexpr int Rounds = 1000;
    TempTree tree;
    tree.dir("folder");
    const std::string folder = tree.path("folder");
    const std::string item = tree.path("folder/item");
    const std::string neighbour = tree.path("folder/neighbour");
    Swapper swapper(item, neighbour);
    std::mt19937 random(12345);
    int damaged = 0;
    int damagedWithTimeChecked = 0;
    int misreported = 0;
    int leftovers = 0;
    int removed = 0;
    for (int round = 0; round < Rounds; ++round) {
        tree.file("folder/item", "selected " + std::to_string(round));
        tree.file("folder/neighbour", "kept " + std::to_string(round));
        const FileIdentity scanned = fileIdentityOf(item);
        const ino_t kept = fileIdentityOf(neighbour).inode;
        const auto statusChange = round % 2 == 0 ? Remover::StatusChange::MustMatch
                                                 : Remover::StatusChange::SiblingNameRemoved;

        swapper.start(std::uniform_int_distribution<int>(0, 20000)(random));
        const RemovalReport report
            = Remover::removeFile(item, scanned, FileSystemCalls::system(), statusChange);
        swapper.stop();

        const std::map<std::string, ino_t> entries = entriesOf(folder);
        if (!holdsInode(entries, kept)) {
            ++damaged;
            damagedWithTimeChecked += round % 2 == 0 ? 1 : 0;
        }
        if ((report.outcome == Outcome::Removed) == holdsInode(entries, scanned.inode))
            ++misreported;
        removed += report.outcome == Outcome::Removed ? 1 : 0;
        for (const auto &[name, inode] : entries) {
            if (name != "item" && name != "neighbour")
                ++leftovers;
            tree.remove("folder/" + name);
        }
    }
    EXPECT_EQ(damaged, 0) << "rounds in which the neighbour was deleted, of " << Rounds << " ("
                          << damagedWithTimeChecked << " with the status-change time checked)";
    EXPECT_EQ(misreported, 0);
    EXPECT_EQ(leftovers, 0);
    EXPECT_GT(removed, 0); // the rounds did remove files, not only refuse them
}

struct InterferenceCase
{
    const char *name;
    void (*beforeAside)(TempTree &); // just before the removal sets "folder/item" aside
    void (*whileAside)(TempTree &); // right after
    Outcome outcome;
    Refusal refusal;
    // Every file's content afterwards, by name; a private name shows as "<aside>".
    std::map<std::string, std::string> after;
};

// Each case on a file system with RENAME_NOREPLACE and on one without (NFS).
struct InterferenceRun
{
    InterferenceCase interference;
    bool noReplaceUnsupported;
};

void PrintTo(const InterferenceRun &value, std::ostream *out)
{
    *out << value.interference.name
         << (value.noReplaceUnsupported ? " without RENAME_NOREPLACE" : "");
}

class RemoverInterference : public ::testing::TestWithParam<InterferenceRun>
{
};

TEST_P(RemoverInterference, OnlyTheScannedFileGoesAndNothingIsOverwritten)
{
    const InterferenceCase &c = GetParam().interference;
    TempTree tree;
    tree.file("folder/item", "scanned");
    tree.file("folder/neighbour", "neighbour");
    const FileIdentity scanned = fileIdentityOf(tree.path("folder/item"));
    RenameHookCalls calls;
    calls.noReplaceUnsupported = GetParam().noReplaceUnsupported;
    if (c.beforeAside)
        calls.beforeFirst = [&] { c.beforeAside(tree); };
    if (c.whileAside)
        calls.afterFirst = [&] { c.whileAside(tree); };

    const RemovalReport report = Remover::removeFile(tree.path("folder/item"), scanned, calls);

    EXPECT_EQ(report.outcome, c.outcome) << report.error;
    EXPECT_EQ(report.refusal, c.refusal);
    std::map<std::string, std::string> contents;
    for (const auto &[name, inode] : entriesOf(tree.path("folder"))) {
        const bool aside = name.find(Remover::SetAsideMark) != std::string::npos;
        contents[aside ? "<aside>" : name] = contentOf(tree.path("folder/" + name));
    }
    EXPECT_EQ(contents, c.after);
    if (c.after.contains("<aside>")) {
        EXPECT_NE(report.error.find("left as " + tree.path("folder/item") + Remover::SetAsideMark),
            std::string::npos)
            << report.error;
    }
}

const InterferenceCase InterferenceCases[] = {
    // An editor saves atomically while the scanned file is set aside: the save stays.
    InterferenceCase { "AtomicSaveWhileAside", nullptr,
        [](TempTree &t) {
            t.file("folder/item.tmp", "saved");
            ASSERT_EQ(
                ::rename(t.path("folder/item.tmp").c_str(), t.path("folder/item").c_str()), 0);
        },
        Outcome::Removed, Refusal::None, { { "item", "saved" }, { "neighbour", "neighbour" } } },
    // The neighbour is swapped in just before the entry is set aside: it gets its name back.
    InterferenceCase { "SwappedJustBefore",
        [](TempTree &t) { swapEntries(t, "folder/item", "folder/neighbour"); }, nullptr,
        Outcome::Refused, Refusal::ChangedSinceScan,
        { { "item", "neighbour" }, { "neighbour", "scanned" } } },
    // Swapped in, and a new file takes the name before it can be given back: nothing is
    // overwritten, the entry stays under its private name and the report says where.
    InterferenceCase { "NameTakenBeforeItIsGivenBack",
        [](TempTree &t) { swapEntries(t, "folder/item", "folder/neighbour"); },
        [](TempTree &t) { t.file("folder/item", "new"); }, Outcome::Failed, Refusal::None,
        { { "item", "new" }, { "neighbour", "scanned" }, { "<aside>", "neighbour" } } }
};

std::vector<InterferenceRun> interferenceRuns()
{
    std::vector<InterferenceRun> runs;
    for (const bool unsupported : { false, true }) {
        for (const InterferenceCase &interference : InterferenceCases)
            runs.push_back({ interference, unsupported });
    }
    return runs;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RemoverInterference, ::testing::ValuesIn(interferenceRuns()), [](const auto &info) {
        return std::string(info.param.interference.name)
            + (info.param.noReplaceUnsupported ? "WithoutNoReplace" : "");
    });

namespace {

// Real calls, except that the process is killed the moment it set an entry aside: a cleaning ended
// by kill -9 between setting a file aside and unlinking it.
struct KilledAfterRename : FileSystemCalls
{
    int renameAt(int dirFd, const char *from, const char *to, unsigned flags) const override
    {
        const int result = FileSystemCalls::renameAt(dirFd, from, to, flags);
        if (result == 0 && Remover::isSetAsideName(to))
            ::kill(::getpid(), SIGKILL);
        return result;
    }
};

// Removes `path` in a child process that is killed halfway.
void removeAndGetKilled(const std::string &path)
{
    const FileIdentity scanned = fileIdentityOf(path);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const KilledAfterRename calls;
        Remover::removeFile(path, scanned, calls);
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
}

// Every entry of a folder by name, a private name shown as "<aside>" after the name it carries,
// with the first byte of its content and its length.
std::map<std::string, std::string> contentsOf(const std::string &folder)
{
    std::map<std::string, std::string> contents;
    for (const auto &[name, inode] : entriesOf(folder)) {
        const bool aside = Remover::isSetAsideName(name);
        const std::string content = contentOf(folder + "/" + name);
        contents[aside ? name.substr(0, name.find(Remover::SetAsideMark)) + "<aside>" : name]
            = content.substr(0, 1) + std::to_string(content.size());
    }
    return contents;
}

} // namespace

// A cleaning killed halfway leaves files under private names. No scan lists them, and the next
// removal in their folder gives each its name back where that name is free; nothing is unlinked.
TEST(RemoverLeftBehind, PrivateNamesAreNeverListedAndGetTheirNamesBack)
{
    TempTree tree;
    tree.file("folder/report.pdf", std::string(5000, 'r'));
    tree.file("folder/notes.txt", std::string(5000, 'n'));
    tree.file("folder/draft.quillbay-deleting-later", std::string(5000, 'd')); // not a private name
    tree.file("folder/other.bin", std::string(5000, 'o'));
    removeAndGetKilled(tree.path("folder/notes.txt"));
    tree.file("folder/notes.txt", std::string(3000, 's')); // the name is taken again
    removeAndGetKilled(tree.path("folder/report.pdf"));
    ASSERT_EQ(contentsOf(tree.path("folder")),
        (std::map<std::string, std::string> { { "report.pdf<aside>", "r5000" },
            { "notes.txt<aside>", "n5000" }, { "notes.txt", "s3000" },
            { "draft.quillbay-deleting-later", "d5000" }, { "other.bin", "o5000" } }));

    std::mutex lock;
    std::set<std::string> listed;
    CancellationToken token;
    LargeFileScanner::scanLargeFiles(1000, { tree.path("folder") }, {}, token,
        [&](const LargeFileFind &find) {
            const std::lock_guard guard(lock);
            listed.insert(find.path.substr(find.path.rfind('/') + 1));
        },
        {});
    EXPECT_EQ(listed,
        (std::set<std::string> { "draft.quillbay-deleting-later", "notes.txt", "other.bin" }));

    const RemovalReport report = Remover::removeFile(
        tree.path("folder/other.bin"), fileIdentityOf(tree.path("folder/other.bin")));

    EXPECT_EQ(report.outcome, Outcome::Removed) << report.error;
    EXPECT_EQ(contentsOf(tree.path("folder")),
        (std::map<std::string, std::string> { { "report.pdf", "r5000" },
            { "notes.txt<aside>", "n5000" }, { "notes.txt", "s3000" },
            { "draft.quillbay-deleting-later", "d5000" } }));
}
