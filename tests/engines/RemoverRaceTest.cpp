#include "engines/RemovalFixtures.h"
#include "engines/Remover.h"
#include "support/TempTree.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>

#include <atomic>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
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

// Real calls, with hooks around the first rename: the one that sets the entry aside.
struct RenameHookCalls final : FileSystemCalls
{
    std::function<void()> beforeFirst;
    std::function<void()> afterFirst;
    mutable int renames = 0;

    int renameAt(int dirFd, const char *from, const char *to, unsigned flags) const override
    {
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

// A thread keeps swapping the selected file with its neighbour (RENAME_EXCHANGE) while the
// removal runs, round after round. Whatever the interleaving, the neighbour survives, the
// scanned file goes only when the report says so, and no private name is left behind.
TEST(RemoverSwapRace, FileSwappedWithItsNeighbourDuringRemovalIsNeverTheOneDeleted)
{
    constexpr int Rounds = 3000;
    TempTree tree;
    tree.dir("folder");
    const std::string folder = tree.path("folder");
    const std::string item = tree.path("folder/item");
    const std::string neighbour = tree.path("folder/neighbour");
    int damaged = 0;
    int misreported = 0;
    int leftovers = 0;
    int removed = 0;
    for (int round = 0; round < Rounds; ++round) {
        tree.file("folder/item", "selected " + std::to_string(round));
        tree.file("folder/neighbour", "kept " + std::to_string(round));
        const FileIdentity scanned = fileIdentityOf(item);
        const ino_t kept = fileIdentityOf(neighbour).inode;

        std::atomic<bool> stop { false };
        std::atomic<bool> started { false };
        std::thread swapper([&] {
            while (!stop.load(std::memory_order_relaxed)) {
                ::renameat2(AT_FDCWD, item.c_str(), AT_FDCWD, neighbour.c_str(), RENAME_EXCHANGE);
                started.store(true, std::memory_order_relaxed);
            }
        });
        while (!started.load(std::memory_order_relaxed))
            std::this_thread::yield();
        const RemovalReport report = Remover::removeFile(item, scanned);
        stop = true;
        swapper.join();

        const std::map<std::string, ino_t> entries = entriesOf(folder);
        if (!holdsInode(entries, kept))
            ++damaged;
        if ((report.outcome == Outcome::Removed) == holdsInode(entries, scanned.inode))
            ++misreported;
        for (const auto &[name, inode] : entries) {
            if (name != "item" && name != "neighbour")
                ++leftovers;
        }
        if (report.outcome == Outcome::Removed)
            ++removed;
        for (const auto &[name, inode] : entries)
            tree.remove("folder/" + name);
    }
    EXPECT_EQ(damaged, 0) << "rounds in which the neighbour was deleted, of " << Rounds;
    EXPECT_EQ(misreported, 0);
    EXPECT_EQ(leftovers, 0);
    RecordProperty("removed", removed);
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

class RemoverInterference : public ::testing::TestWithParam<InterferenceCase>
{
};

TEST_P(RemoverInterference, OnlyTheScannedFileGoesAndNothingIsOverwritten)
{
    const InterferenceCase &c = GetParam();
    TempTree tree;
    tree.file("folder/item", "scanned");
    tree.file("folder/neighbour", "neighbour");
    const FileIdentity scanned = fileIdentityOf(tree.path("folder/item"));
    RenameHookCalls calls;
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

INSTANTIATE_TEST_SUITE_P(Cases, RemoverInterference,
    ::testing::Values(
        // An editor saves atomically while the scanned file is set aside: the save stays.
        InterferenceCase { "AtomicSaveWhileAside", nullptr,
            [](TempTree &t) {
                t.file("folder/item.tmp", "saved");
                ASSERT_EQ(
                    ::rename(t.path("folder/item.tmp").c_str(), t.path("folder/item").c_str()), 0);
            },
            Outcome::Removed, Refusal::None,
            { { "item", "saved" }, { "neighbour", "neighbour" } } },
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
            { { "item", "new" }, { "neighbour", "scanned" }, { "<aside>", "neighbour" } } }),
    [](const auto &info) { return std::string(info.param.name); });
