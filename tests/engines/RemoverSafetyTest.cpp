#include "engines/CleanerService.h"
#include "engines/Remover.h"
#include "engines/TreeSnapshot.h"
#include "support/LogCapture.h"
#include "support/MountNamespace.h"
#include "support/TempTree.h"
#include "support/TinyFileSystem.h"

#include <gtest/gtest.h>

#include <grp.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

// Removals on real fixtures where the hostile part is the machine itself: mounts, folders a tool
// made read-only, hard links that keep data allocated.

using Outcome = RemovalReport::Outcome;
using Status = CleanOutcome::Status;

namespace {

constexpr uid_t Nobody = 65534;

bool exists(const std::string &path)
{
    struct stat info
    {
    };
    return ::lstat(path.c_str(), &info) == 0;
}

mode_t modeOf(const std::string &path)
{
    struct stat info
    {
    };
    return ::lstat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

// A mount made for one test and detached when it ends. `failure` is empty once mounted.
class ScopedMount
{
public:
    ScopedMount(const std::string &source, const std::string &target, const char *type,
        unsigned long flags, const char *options = nullptr)
        : m_target(target)
    {
        if (::mount(source.c_str(), target.c_str(), type, flags, options) != 0)
            m_failure = std::strerror(errno);
    }
    ~ScopedMount()
    {
        if (m_failure.empty())
            ::umount2(m_target.c_str(), MNT_DETACH);
    }
    ScopedMount(const ScopedMount &) = delete;
    ScopedMount &operator=(const ScopedMount &) = delete;

    const std::string &failure() const { return m_failure; }

private:
    std::string m_target;
    std::string m_failure;
};

#define SKIP_UNLESS_MOUNTED(mount)                                                                 \
    if (!(mount).failure().empty())                                                                \
    GTEST_SKIP() << "mounting needs root (CAP_SYS_ADMIN): " << (mount).failure()

} // namespace

// ~/.cache/go-build bound onto a folder elsewhere: cleaning it must not empty that folder.
TEST(RemoverMounts, ItemThatIsAMountPointIsRefusedAndNothingInsideIsTouched)
{
    RUN_WHERE_MOUNTING_IS_ALLOWED();
    TempTree tree;
    tree.file("outside/data/keep.bin", "someone else's");
    tree.file("outside/data/sub/deep.bin", "deep");
    tree.dir("home/.cache/go-build");
    const std::string item = tree.path("home/.cache/go-build");
    ScopedMount mount(tree.path("outside/data"), item, nullptr, MS_BIND);
    SKIP_UNLESS_MOUNTED(mount);
    const TreeSnapshot outside = snapshotTree(tree.path("outside"));
    CleanerEnvironment environment;
    environment.home = tree.path("home");
    LogCapture log("Cleaner");

    const RemovalReport report = Remover::removeTree(item, std::nullopt, {});
    const CleanOutcome outcome
        = CleanerService::deleteItem({ "Go build cache", item, 9000, false, {} }, {}, environment);

    EXPECT_EQ(report.outcome, Outcome::Refused);
    EXPECT_EQ(report.refusal, RemovalReport::Refusal::MountPoint);
    EXPECT_EQ(outcome.status, Status::MountPoint);
    EXPECT_EQ(outcome.freedBytes, 0);
    EXPECT_EQ(snapshotTree(tree.path("outside")), outside);
    EXPECT_EQ(log.errors(),
        std::vector<std::string> {
            "Failed to delete " + item + ": a file system is mounted there" });
}

TEST(RemoverMounts, FileThatIsAMountPointIsRefused)
{
    RUN_WHERE_MOUNTING_IS_ALLOWED();
    TempTree tree;
    tree.file("outside/keep.bin", "someone else's");
    tree.file("home/big.iso", "placeholder");
    const std::string item = tree.path("home/big.iso");
    ScopedMount mount(tree.path("outside/keep.bin"), item, nullptr, MS_BIND);
    SKIP_UNLESS_MOUNTED(mount);

    const RemovalReport report = Remover::removeFile(item, std::nullopt);

    EXPECT_EQ(report.refusal, RemovalReport::Refusal::MountPoint);
    EXPECT_TRUE(exists(tree.path("outside/keep.bin")));
}

// A mount below the item is left with everything in it, reported as what remains; the rest goes.
TEST(RemoverMounts, MountInsideTheItemIsLeftAndReported)
{
    RUN_WHERE_MOUNTING_IS_ALLOWED();
    TempTree tree;
    tree.file("outside/data/keep.bin", "someone else's");
    tree.file("item/own.bin", "own");
    tree.dir("item/mounted");
    ScopedMount mount(tree.path("outside/data"), tree.path("item/mounted"), nullptr, MS_BIND);
    SKIP_UNLESS_MOUNTED(mount);
    const TreeSnapshot outside = snapshotTree(tree.path("outside"));

    const RemovalReport report = Remover::removeTree(tree.path("item"), std::nullopt, {});

    EXPECT_EQ(report.outcome, Outcome::Failed);
    EXPECT_EQ(report.remaining, std::vector<std::string> { tree.path("item/mounted") });
    EXPECT_FALSE(exists(tree.path("item/own.bin")));
    EXPECT_EQ(snapshotTree(tree.path("outside")), outside);
}

namespace {

struct ChildReport
{
    int outcome = -1;
    std::vector<std::string> remaining;
};

// Runs the removal of `path` as an unprivileged user: as root, in a child that drops to nobody
// and reports back through a pipe; otherwise the test already is unprivileged and runs it here.
ChildReport removeAsUnprivilegedUser(const std::string &path)
{
    if (::geteuid() != 0) {
        const RemovalReport report = Remover::removeTree(path, std::nullopt, {});
        return { static_cast<int>(report.outcome), report.remaining };
    }
    int fds[2];
    if (::pipe(fds) != 0)
        return {};
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(fds[0]);
        std::string text = "x";
        if (::setgroups(0, nullptr) == 0 && ::setresgid(Nobody, Nobody, Nobody) == 0
            && ::setresuid(Nobody, Nobody, Nobody) == 0) {
            const RemovalReport report = Remover::removeTree(path, std::nullopt, {});
            text = std::to_string(static_cast<int>(report.outcome));
            for (const std::string &remaining : report.remaining)
                text += "\n" + remaining;
        }
        const ssize_t written = ::write(fds[1], text.data(), text.size());
        ::_exit(written == static_cast<ssize_t>(text.size()) ? 0 : 1);
    }
    ::close(fds[1]);
    std::string text;
    char buffer[4096];
    for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;)
        text.append(buffer, static_cast<std::size_t>(n));
    ::close(fds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    ChildReport result;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || text.empty() || text[0] == 'x')
        return result;
    std::size_t start = 0;
    std::size_t end = text.find('\n');
    result.outcome = std::stoi(text.substr(0, end));
    while (end != std::string::npos) {
        start = end + 1;
        end = text.find('\n', start);
        result.remaining.push_back(text.substr(start, end - start));
    }
    return result;
}

void handToNobody(TempTree &tree, const std::string &relative)
{
    if (::geteuid() != 0)
        return;
    const std::string command = "chown -R -h 65534:65534 '" + tree.path(relative) + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
}

} // namespace

// Go marks its module cache read-only: folders r-x, files r--. A normal user can still clean it,
// as `go clean -modcache` does, without any folder outside the item changing its mode.
TEST(RemoverReadOnly, GoModuleCacheIsRemovedByItsOwner)
{
    TempTree tree;
    tree.chmod("", 0755);
    const std::string item = "home/go/pkg/mod";
    tree.file(item + "/cache/download/golang.org/x/text/@v/v0.3.0.zip", "zip");
    tree.file(item + "/golang.org/x/text@v0.3.0/README.md", "readme");
    tree.file(item + "/golang.org/x/text@v0.3.0/unicode/tables.go", "tables");
    tree.file("home/elsewhere/ro/keep.txt", "keep");
    tree.symlink(tree.path("home/elsewhere/ro"), item + "/golang.org/link-to-ro");
    handToNobody(tree, "home");
    for (const char *file : { "/cache/download/golang.org/x/text/@v/v0.3.0.zip",
             "/golang.org/x/text@v0.3.0/README.md", "/golang.org/x/text@v0.3.0/unicode/tables.go" })
        tree.chmod(item + file, 0444);
    for (const char *folder : { "/golang.org/x/text@v0.3.0/unicode", "/golang.org/x/text@v0.3.0",
             "/golang.org/x", "/golang.org", "/cache/download/golang.org/x/text/@v" })
        tree.chmod(item + folder, 0555);
    tree.chmod(item, 0555);
    tree.chmod("home/elsewhere/ro", 0555);

    const ChildReport report = removeAsUnprivilegedUser(tree.path(item));

    EXPECT_EQ(report.outcome, static_cast<int>(Outcome::Removed));
    EXPECT_TRUE(report.remaining.empty());
    EXPECT_FALSE(exists(tree.path(item)));
    EXPECT_EQ(modeOf(tree.path("home/elsewhere/ro")), 0555u);
    EXPECT_TRUE(exists(tree.path("home/elsewhere/ro/keep.txt")));
}

// A read-only folder of another user cannot be made writable: what it holds is reported.
TEST(RemoverReadOnly, FolderOfAnotherUserIsReportedAsRemaining)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to give the fixture two owners";
    TempTree tree;
    tree.chmod("", 0755);
    tree.file("item/mine/a.txt", "a");
    tree.file("item/theirs/b.txt", "b");
    handToNobody(tree, "item");
    ASSERT_EQ(::chown(tree.path("item/theirs").c_str(), 0, 0), 0);
    tree.chmod("item/theirs", 0555);
    tree.chmod("item/mine", 0555);

    const ChildReport report = removeAsUnprivilegedUser(tree.path("item"));

    EXPECT_EQ(report.outcome, static_cast<int>(Outcome::Failed));
    EXPECT_EQ(report.remaining, std::vector<std::string> { tree.path("item/theirs/b.txt") });
    EXPECT_FALSE(exists(tree.path("item/mine")));
    EXPECT_EQ(modeOf(tree.path("item/theirs")), 0555u);
}

// The freed totals of a cleaning are what the file system got back: hard links inside an item,
// from an item to the outside, between duplicate copies and from a large file elsewhere keep
// their data allocated, and only the last link's removal counts. Run on a private file system so
// that nothing else writing to the disk disturbs the measurement.
TEST(RemoverFreedBytes, TotalsMatchTheFreeSpaceTheFileSystemGained)
{
    RUN_WHERE_MOUNTING_IS_ALLOWED();
    TempTree tree;
    tree.dir("fs");
    ScopedMount mount("quillbay-test", tree.path("fs"), "tmpfs", 0, "size=64m");
    SKIP_UNLESS_MOUNTED(mount);
    tree.fileOfSize("fs/home/.npm/a.bin", 300 * 1024);
    tree.hardLink("fs/home/.npm/a.bin", "fs/home/.npm/sub/a-again.bin"); // both inside: freed
    tree.fileOfSize("fs/home/.npm/b.bin", 200 * 1024);
    tree.hardLink("fs/home/.npm/b.bin", "fs/outside/b.bin"); // lives on outside: not freed
    tree.fileOfSize("fs/home/.npm/c.bin", 5000);
    tree.fileOfSize("fs/home/proj/node_modules/pkg/index.js", 70 * 1024);
    tree.file("fs/home/proj/package.json", "{}");
    for (const char *copy : { "fs/home/d1.bin", "fs/home/d2.bin", "fs/home/d3.bin" })
        tree.fileOfSize(copy, 128 * 1024, 'd');
    tree.hardLink("fs/home/d2.bin", "fs/outside/d2.bin"); // a copy with a name elsewhere
    tree.fileOfSize("fs/home/big.iso", 1024 * 1024);
    tree.hardLink("fs/home/big.iso", "fs/outside/big.iso");
    tree.fileOfSize("fs/home/large.iso", 512 * 1024);

    CleanerEnvironment environment;
    environment.home = tree.path("fs/home");
    const auto identity = [&](const std::string &relative) {
        struct stat info
        {
        };
        EXPECT_EQ(::lstat(tree.path(relative).c_str(), &info), 0);
        return FileIdentity::fromStat(info);
    };
    std::vector<CleanerService::DuplicateCopy> group;
    for (const char *copy : { "fs/home/d1.bin", "fs/home/d2.bin", "fs/home/d3.bin" })
        group.push_back({ tree.path(copy), identity(copy), true });
    const FileIdentity big = identity("fs/home/big.iso");
    const FileIdentity large = identity("fs/home/large.iso");

    struct statvfs before
    {
    };
    ASSERT_EQ(::statvfs(tree.path("fs").c_str(), &before), 0);
    std::vector<CleanOutcome> outcomes;
    outcomes.push_back(CleanerService::deleteItem(
        { "npm cache", tree.path("fs/home/.npm"), 0, false, {} }, {}, environment));
    outcomes.push_back(CleanerService::deleteNodeModules(
        { "proj", tree.path("fs/home/proj/node_modules"), 0 }, {}, environment));
    for (CleanOutcome &outcome : CleanerService::deleteDuplicateCopies(group, environment))
        outcomes.push_back(std::move(outcome));
    outcomes.push_back(
        CleanerService::deleteFile(tree.path("fs/home/big.iso"), big.size, big, environment));
    outcomes.push_back(
        CleanerService::deleteFile(tree.path("fs/home/large.iso"), large.size, large, environment));
    struct statvfs after
    {
    };
    ASSERT_EQ(::statvfs(tree.path("fs").c_str(), &after), 0);

    std::int64_t freed = 0;
    for (const CleanOutcome &outcome : outcomes) {
        EXPECT_TRUE(outcome.isGone() || outcome.status == Status::KeptAsLastCopy) << outcome.path;
        freed += outcome.freedBytes;
    }
    const auto gained
        = static_cast<std::int64_t>((after.f_bfree - before.f_bfree) * after.f_frsize);
    constexpr std::int64_t RemovedFiles = 10;
    EXPECT_LE(std::abs(freed - gained), RemovedFiles * static_cast<std::int64_t>(after.f_frsize))
        << "freed " << freed << ", file system gained " << gained;
    // What stayed allocated under another name was not counted.
    EXPECT_LT(freed, (300 + 200 + 70 + 128 + 128 + 1024 + 512) * 1024);
    EXPECT_GE(freed, (300 + 70 + 128 + 512) * 1024);
    EXPECT_TRUE(exists(tree.path("fs/outside/b.bin")));
    EXPECT_TRUE(exists(tree.path("fs/home/d1.bin")));
}

namespace {

struct stat statOf(const std::string &path)
{
    struct stat info
    {
    };
    EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
    return info;
}

} // namespace

// An overlay as containers and live systems mount one: files in the lower layer, an upper layer
// too small for a copy of the large one. Removing lower files through the overlay copies nothing
// into the upper layer (which would fail for lack of room, or else write all that the removal
// claims to free) and frees nothing: the lower layer keeps their data. A file of the upper layer
// frees its blocks, and a lower file replaced since the scan is refused.
TEST(RemoverOverlay, LowerLayerFilesGoWithoutACopyAndFreeNothing)
{
    RUN_WHERE_MOUNTING_IS_ALLOWED();
    TempTree tree;
    tree.fileOfSize("lower/Downloads/big.iso", 4 * 1024 * 1024);
    tree.fileOfSize("lower/Downloads/other.bin", 64 * 1024);
    tree.fileOfSize("lower/proj/node_modules/pkg/index.js", 512 * 1024);
    tree.dir("merged");
    TinyFileSystem upper(tree.path("upper"), 1024 * 1024);
    if (!upper.isMounted())
        GTEST_SKIP() << upper.error();
    tree.dir("upper/data");
    tree.dir("upper/work");
    const std::string layers = "lowerdir=" + tree.path("lower")
        + ",upperdir=" + tree.path("upper/data") + ",workdir=" + tree.path("upper/work");
    // Its own records in user xattrs, which a user namespace may write (on a kernel whose tmpfs
    // has none, trusted ones, as root).
    std::optional<ScopedMount> overlay;
    overlay.emplace("overlay", tree.path("merged"), "overlay", 0, (layers + ",userxattr").c_str());
    if (!overlay->failure().empty())
        overlay.emplace("overlay", tree.path("merged"), "overlay", 0, layers.c_str());
    SKIP_UNLESS_MOUNTED(*overlay);
    tree.fileOfSize("merged/Downloads/new.bin", 256 * 1024); // made in the upper layer
    const FileIdentity big = FileIdentity::fromStat(statOf(tree.path("merged/Downloads/big.iso")));
    const FileIdentity other
        = FileIdentity::fromStat(statOf(tree.path("merged/Downloads/other.bin")));
    const struct stat fresh = statOf(tree.path("merged/Downloads/new.bin"));
    const std::uint64_t freeBefore = upper.freeBytes();

    const RemovalReport lowerFile = Remover::removeFile(tree.path("merged/Downloads/big.iso"), big);
    const RemovalReport lowerTree
        = Remover::removeTree(tree.path("merged/proj/node_modules"), std::nullopt, {});

    EXPECT_EQ(lowerFile.outcome, Outcome::Removed) << lowerFile.error;
    EXPECT_EQ(lowerFile.removedBytes, 0);
    EXPECT_EQ(lowerTree.outcome, Outcome::Removed) << lowerTree.error;
    EXPECT_EQ(lowerTree.removedBytes, 0);
    EXPECT_FALSE(exists(tree.path("merged/Downloads/big.iso")));
    EXPECT_FALSE(exists(tree.path("merged/proj/node_modules")));
    EXPECT_TRUE(exists(tree.path("lower/Downloads/big.iso")));
    EXPECT_EQ(upper.freeBytes(), freeBefore);

    const RemovalReport upperFile
        = Remover::removeFile(tree.path("merged/Downloads/new.bin"), FileIdentity::fromStat(fresh));

    EXPECT_EQ(upperFile.outcome, Outcome::Removed) << upperFile.error;
    EXPECT_GT(upperFile.removedBytes, 0);
    EXPECT_EQ(upperFile.removedBytes, static_cast<std::int64_t>(fresh.st_blocks) * 512);
    EXPECT_EQ(upper.freeBytes(), freeBefore + static_cast<std::uint64_t>(upperFile.removedBytes));

    // Saved over since the scan, with the same size and time: a new file of the upper layer.
    tree.fileOfSize("merged/Downloads/other.bin.tmp", 64 * 1024, 'n');
    const timespec times[2] = { { other.mtimeSeconds, other.mtimeNanoseconds },
        { other.mtimeSeconds, other.mtimeNanoseconds } };
    ASSERT_EQ(
        ::utimensat(AT_FDCWD, tree.path("merged/Downloads/other.bin.tmp").c_str(), times, 0), 0);
    ASSERT_EQ(::rename(tree.path("merged/Downloads/other.bin.tmp").c_str(),
                  tree.path("merged/Downloads/other.bin").c_str()),
        0);

    const RemovalReport replaced
        = Remover::removeFile(tree.path("merged/Downloads/other.bin"), other);

    EXPECT_EQ(replaced.outcome, Outcome::Refused);
    EXPECT_EQ(replaced.refusal, RemovalReport::Refusal::ChangedSinceScan);
    EXPECT_TRUE(exists(tree.path("merged/Downloads/other.bin")));
}

namespace {

// Allocated bytes of every entry below `folder`.
std::int64_t allocatedBelow(const std::string &folder)
{
    std::int64_t total = 0;
    for (const auto &entry : std::filesystem::recursive_directory_iterator(folder))
        total += static_cast<std::int64_t>(statOf(entry.path().string()).st_blocks) * 512;
    return total;
}

} // namespace

// The same on fuse-overlayfs, which a rename makes copy a lower file whole into the upper layer
// too: the lower file goes from the overlay without a copy and frees nothing.
TEST(RemoverOverlay, FuseOverlayLowerFileGoesWithoutACopy)
{
    RUN_WHERE_MOUNTING_IS_ALLOWED();
    if (std::system("command -v fuse-overlayfs >/dev/null") != 0)
        GTEST_SKIP() << "fuse-overlayfs is not installed (scripts/setup.sh installs it)";
    TempTree tree;
    tree.fileOfSize("lower/Downloads/big.iso", 4 * 1024 * 1024);
    tree.dir("merged");
    tree.dir("upper/data");
    tree.dir("upper/work");
    const std::string command = "fuse-overlayfs -o lowerdir=" + tree.path("lower")
        + ",upperdir=" + tree.path("upper/data") + ",workdir=" + tree.path("upper/work") + " "
        + tree.path("merged") + " 2>/dev/null";
    if (std::system(command.c_str()) != 0)
        GTEST_SKIP() << "fuse-overlayfs could not mount (needs /dev/fuse)";
    struct Unmount
    {
        std::string folder;
        ~Unmount() { ::umount2(folder.c_str(), MNT_DETACH); }
    } unmount { tree.path("merged") };
    const std::string item = tree.path("merged/Downloads/big.iso");
    const FileIdentity big = FileIdentity::fromStat(statOf(item));

    const RemovalReport report = Remover::removeFile(item, big);

    EXPECT_EQ(report.outcome, Outcome::Removed) << report.error;
    EXPECT_EQ(report.removedBytes, 0);
    EXPECT_FALSE(exists(item));
    EXPECT_TRUE(exists(tree.path("lower/Downloads/big.iso")));
    EXPECT_LT(allocatedBelow(tree.path("upper/data")), 1024 * 1024);
}
