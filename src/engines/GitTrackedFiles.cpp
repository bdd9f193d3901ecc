#include "engines/GitTrackedFiles.h"

#include "concurrency/TimedCall.h"
#include "concurrency/WorkerPool.h"
#include "model/ScanPaths.h"
#include "platform/LongPath.h"
#include "platform/MountTable.h"
#include "platform/PathComponents.h"

#include <fcntl.h>
#include <git2.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <map>
#include <optional>
#include <vector>

namespace {

// libgit2 is set up once per process and never shut down: scans on several threads share it.
void initialiseLibgit2()
{
    static const bool initialised = [] {
        git_libgit2_init();
        // Only the index is read, and nothing a repository's configuration names is run: a
        // repository of another owner tracks its files all the same.
        git_libgit2_opts(GIT_OPT_SET_OWNER_VALIDATION, 0);
        return true;
    }();
    (void)initialised;
}

std::string lastGitError(const char *what)
{
    const git_error *error = git_error_last();
    return std::string(what) + ": " + (error && error->message ? error->message : "unknown error");
}

std::string noAnswer()
{
    const auto seconds
        = std::chrono::duration_cast<std::chrono::seconds>(GitTrackedFiles::LookupLimit).count();
    return "no answer within " + std::to_string(seconds) + " s";
}

enum class GitEntry { Absent, Present, NoAnswer };

struct FirstGitEntry
{
    std::size_t index = 0; // into the folders looked at; their count when none holds one
    GitEntry entry = GitEntry::Absent;
};

// The first of `folders` (each the parent of the one before) that holds a ".git" entry. A ".git"
// that cannot be looked at is taken as there: the repository then cannot be read, and the folder
// is kept. `reached`: the folder being looked at. Folders deeper than PATH_MAX are looked at in
// pieces.
FirstGitEntry lookForGit(const std::vector<std::string> &folders, std::atomic<std::size_t> &reached)
{
    for (std::size_t i = 0; i < folders.size(); ++i) {
        reached.store(i);
        struct stat info
        {
        };
        if (LongPath::lstat(PathComponents::join(folders[i], ".git"), info) == 0
            || (errno != ENOENT && errno != ENOTDIR))
            return FirstGitEntry { i, GitEntry::Present };
    }
    return FirstGitEntry { folders.size(), GitEntry::Absent };
}

// The same, in one timed call: a scan asks about thousands of folders, so one hand-over per
// question, not per folder. When the limit passes first, the folder being looked at is the one
// that did not answer.
FirstGitEntry firstGitEntry(const std::vector<std::string> &folders)
{
    const auto reached = std::make_shared<std::atomic<std::size_t>>(0);
    const std::optional<FirstGitEntry> found = TimedCall::run<FirstGitEntry>(
        [folders, reached] { return lookForGit(folders, *reached); }, GitTrackedFiles::LookupLimit);
    return found.value_or(FirstGitEntry { reached->load(), GitEntry::NoAnswer });
}

// Each mount point of this process's mount table and the type of what is mounted there (the
// last mount wins where several share a point).
std::map<std::string, std::string, std::less<>> mountTypes()
{
    std::map<std::string, std::string, std::less<>> types;
    for (MountTable::Mount &mount : MountTable::read())
        types[std::move(mount.point)] = std::move(mount.type);
    return types;
}

// File systems on a local disk or in memory: a look into them answers or fails, it never waits
// on a server that stopped answering as a FUSE or network file system can.
bool isLocalType(std::string_view type)
{
    static constexpr std::string_view Local[] = { "ext2", "ext3", "ext4", "xfs", "btrfs", "f2fs",
        "jfs", "reiserfs", "zfs", "bcachefs", "tmpfs", "ramfs", "overlay" };
    return std::find(std::begin(Local), std::end(Local), type) != std::end(Local);
}

std::uint32_t bigEndian32(const unsigned char *bytes)
{
    return (std::uint32_t(bytes[0]) << 24) | (std::uint32_t(bytes[1]) << 16)
        | (std::uint32_t(bytes[2]) << 8) | std::uint32_t(bytes[3]);
}

// The fewest bytes an entry of an index of `version` takes on disk. Every entry starts with 62
// fixed bytes (times, device, inode, mode, owner, size, a SHA-1 object name, flags). Up to
// version 3 the path follows with 1 to 8 NUL bytes that end the entry on a multiple of 8 bytes:
// 64 at least. In version 4 a number of at least 1 byte and the NUL-terminated rest of the path
// follow: 64 at least too. Longer object names only make entries larger.
constexpr std::uint64_t smallestEntrySize(std::uint32_t version)
{
    return version <= 3 ? 64 : 62 + 1 + 1;
}

// The largest index read. libgit2 reads the whole file into memory and then builds an entry for
// each record, so a reading holds about twice the file's size however long it runs: a reading
// abandoned at the limit (a slow disk, a file that only claims to be an index) must not hold more
// than this bound allows. An entry takes 62 bytes and its path, about 100 to 140 bytes in large
// trees (98 in this project's own). The largest trees kept as ordinary repositories stay below:
// the Linux kernel's ~90,000 files make a ~10 MB index, Chromium's ~500,000 about 65 MB. A
// tree of 3.5 million files, the largest monorepos described in public, would need about 450 MB
// and such repositories work through sparse or virtual indexes that are far smaller on disk.
// Refusing a larger one only keeps its folders, as for any repository that cannot be read.
constexpr std::uint64_t LargestIndexSize = std::uint64_t(512) << 20;

// Why the index file at `path` must not be handed to libgit2, or empty when it may be (also when
// there is none: a repository with no index yet tracks nothing). libgit2 sizes its tables from
// the entry count of the header before it reads any entry, so a header that promises more entries
// than the file can hold costs many seconds and hundreds of megabytes before it fails: such an
// index is refused here, from its 12-byte header (signature, version, count) and its size, and so
// is one larger than LargestIndexSize.
std::string indexHeaderProblem(const std::string &path)
{
    constexpr std::uint64_t HeaderSize = 12;
    constexpr std::uint64_t SmallestChecksum = 20; // SHA-1's; SHA-256's is longer
    // Not held up by a FIFO put in the index's place.
    const int file = LongPath::open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (file < 0) {
        if (errno == ENOENT)
            return {};
        return std::string("cannot read the index: ") + std::strerror(errno);
    }
    struct stat info
    {
    };
    unsigned char header[HeaderSize] = {};
    std::size_t got = 0;
    int error = 0;
    if (::fstat(file, &info) != 0) {
        error = errno;
    } else {
        while (got < sizeof header) {
            const ssize_t read = ::read(file, header + got, sizeof header - got);
            if (read < 0 && errno == EINTR)
                continue;
            if (read <= 0) {
                error = read < 0 ? errno : 0;
                break;
            }
            got += static_cast<std::size_t>(read);
        }
    }
    ::close(file);
    if (error != 0)
        return std::string("cannot read the index: ") + std::strerror(error);
    if (!S_ISREG(info.st_mode))
        return "the index is not a file";
    const auto size = static_cast<std::uint64_t>(info.st_size);
    if (size > LargestIndexSize)
        return "the index is larger (" + std::to_string(size)
            + " bytes) than any repository's index (" + std::to_string(LargestIndexSize)
            + " bytes at most)";
    if (got < sizeof header || size < HeaderSize + SmallestChecksum)
        return "the index is too short to be one (" + std::to_string(size) + " bytes)";
    if (std::memcmp(header, "DIRC", 4) != 0)
        return "the index does not start with the signature of one";
    const std::uint32_t version = bigEndian32(header + 4);
    if (version < 2 || version > 4)
        return "the index has version " + std::to_string(version) + ", not 2, 3 or 4";
    const std::uint64_t count = bigEndian32(header + 8);
    if (count > (size - HeaderSize - SmallestChecksum) / smallestEntrySize(version))
        return "the index claims " + std::to_string(count) + " entries, more than its "
            + std::to_string(size) + " bytes can hold";
    return {};
}

struct Reading
{
    bool isReadable = false;
    std::string problem;
    std::vector<std::string> paths; // sorted
};

Reading readRepository(const std::string &top)
{
    initialiseLibgit2();
    Reading reading;
    git_repository *repository = nullptr;
    if (git_repository_open_ext(&repository, top.c_str(), GIT_REPOSITORY_OPEN_NO_SEARCH, nullptr)
        != 0) {
        reading.problem = lastGitError("cannot open");
        return reading;
    }
    // The index lists paths relative to the work tree, which for a worktree or a submodule is
    // the folder holding its ".git" file; a repository whose work tree lies elsewhere (or has
    // none) is not read as if it were here.
    const char *workdir = git_repository_workdir(repository);
    if (!workdir) {
        reading.problem = "a bare repository";
    } else if (const std::string tree(PathComponents::trimmed(workdir));
               tree != top && resolvePath(tree) != resolvePath(top)) {
        reading.problem = std::string("its work tree is ") + workdir;
    } else if (std::string refusal
               = indexHeaderProblem(PathComponents::join(git_repository_path(repository), "index"));
               !refusal.empty()) {
        reading.problem = std::move(refusal);
    } else {
        git_index *index = nullptr;
        if (git_repository_index(&index, repository) != 0) {
            reading.problem = lastGitError("cannot read the index");
        } else {
            const std::size_t count = git_index_entrycount(index);
            reading.paths.reserve(count);
            for (std::size_t i = 0; i < count; ++i) {
                if (const git_index_entry *entry = git_index_get_byindex(index, i))
                    reading.paths.emplace_back(entry->path);
            }
            git_index_free(index);
            std::sort(reading.paths.begin(), reading.paths.end());
            reading.isReadable = true;
        }
    }
    git_repository_free(repository);
    return reading;
}

} // namespace

struct GitTrackedFiles::Repository
{
    // Guarded by the object's lock: the first caller reads the repository, later ones wait.
    bool isReading = false;
    bool isRead = false;
    std::atomic<bool> isReported { false };
    // Written once, before isRead is set; never after.
    bool isReadable = false;
    std::string problem;
    std::vector<std::string> paths; // sorted; relative to the work tree, "/" between components

    bool holds(const std::string &relative) const;
};

bool GitTrackedFiles::Repository::holds(const std::string &relative) const
{
    if (relative.empty())
        return !paths.empty();
    // The folder itself (a submodule's entry), or any path below it; "build.txt" and "build-x"
    // sort between "build" and "build/", so both are looked for separately.
    if (std::binary_search(paths.begin(), paths.end(), relative))
        return true;
    const std::string prefix = relative + "/";
    const auto below = std::lower_bound(paths.begin(), paths.end(), prefix);
    return below != paths.end() && below->starts_with(prefix);
}

GitTrackedFiles::GitTrackedFiles() = default;
GitTrackedFiles::~GitTrackedFiles() = default;

std::string GitTrackedFiles::repositoryFolderOf(const std::string &folder)
{
    const auto isTop
        = [](const std::string &path) { return path == "/" || !path.starts_with('/'); };
    // Folders this caller looked at and found no ".git" in; marked as being looked at until their
    // owner is known, so that others wait for it rather than look again.
    std::vector<std::string> asked;
    std::string owner;
    std::string current = folder;
    std::atomic<std::size_t> reached { 0 };
    std::unique_lock lock(m_lock);
    for (;;) {
        // The folders from `current` up that nobody has answered for or is looking at now.
        std::vector<std::string> chain;
        std::optional<std::string> known;
        for (;;) {
            if (const auto found = m_owners.find(current); found != m_owners.end()) {
                known = found->second;
                break;
            }
            if (m_looking.contains(current))
                break;
            chain.push_back(current);
            m_looking.insert(current);
            if (isTop(current))
                break;
            current = PathComponents::parent(current);
        }
        if (!chain.empty()) {
            lock.unlock();
            const FirstGitEntry found
                = isOnLocalDisks(chain) ? lookForGit(chain, reached) : firstGitEntry(chain);
            lock.lock();
            // Folders above the first ".git" were not looked at: someone else may.
            for (std::size_t i = found.index + 1; i < chain.size(); ++i)
                m_looking.erase(chain[i]);
            for (std::size_t i = 0; i < std::min(found.index, chain.size()); ++i)
                asked.push_back(chain[i]);
            if (found.entry != GitEntry::Absent) {
                owner = chain[found.index];
                asked.push_back(owner);
                if (found.entry == GitEntry::NoAnswer) {
                    // Whatever holds the ".git" that never answered is not read: that would only
                    // wait as long again.
                    auto &slot = m_repositories[owner];
                    if (!slot) {
                        slot = std::make_shared<Repository>();
                        slot->problem = noAnswer();
                        slot->isRead = true;
                    }
                }
                break;
            }
            if (isTop(chain.back()))
                break;
        }
        if (known) {
            owner = *known;
            break;
        }
        // Another caller is looking at `current`: its answer is this one's too. Waits only ever
        // go up the tree, to a folder above every one this caller has marked: never in a circle.
        WorkerPool::waitUntil(lock, m_changed, [&] { return !m_looking.contains(current); });
    }
    for (std::string &path : asked) {
        m_looking.erase(path);
        m_owners.emplace(std::move(path), owner);
    }
    lock.unlock();
    m_changed.notify_all();
    return owner;
}

bool GitTrackedFiles::isOnLocalDisks(const std::vector<std::string> &folders)
{
    std::call_once(m_mountsRead, [this] { m_mountTypes = mountTypes(); });
    for (const std::string &folder : folders) {
        // The file system the folder's ".git" lies on: the nearest mount point at or above it.
        const std::string git
            = PathComponents::lexicallyNormal(PathComponents::join(folder, ".git"));
        if (!git.starts_with('/'))
            return false;
        std::string_view at = git;
        for (;;) {
            if (const auto found = m_mountTypes.find(at); found != m_mountTypes.end()) {
                if (!isLocalType(found->second))
                    return false;
                break;
            }
            if (at == "/")
                return false; // no root in the table: nothing is known
            at = at.substr(0, std::max<std::size_t>(at.rfind('/'), 1));
        }
    }
    return true;
}

std::shared_ptr<GitTrackedFiles::Repository> GitTrackedFiles::repositoryAt(const std::string &top)
{
    std::unique_lock lock(m_lock);
    auto &slot = m_repositories[top];
    if (!slot)
        slot = std::make_shared<Repository>();
    const std::shared_ptr<Repository> repository = slot;
    if (repository->isReading || repository->isRead) {
        WorkerPool::waitUntil(lock, m_changed, [&] { return repository->isRead; });
        return repository;
    }
    repository->isReading = true;
    lock.unlock();
    std::optional<Reading> reading
        = TimedCall::run<Reading>([top] { return readRepository(top); }, LookupLimit);
    if (reading) {
        repository->isReadable = reading->isReadable;
        repository->problem = std::move(reading->problem);
        repository->paths = std::move(reading->paths);
    } else {
        repository->problem = noAnswer();
    }
    lock.lock();
    repository->isRead = true;
    lock.unlock();
    m_changed.notify_all();
    return repository;
}

GitTrackedFiles::Answer GitTrackedFiles::check(const std::string &folder)
{
    Answer answer;
    // The index names paths without "//", "." or "..": "website/./build" must find "website/build".
    // With no link on the way, the text alone says where a ".." leads.
    const std::string path = PathComponents::lexicallyNormal(folder);
    answer.repository = repositoryFolderOf(path);
    if (answer.repository.empty())
        return answer;
    const std::shared_ptr<Repository> repository = repositoryAt(answer.repository);
    if (!repository->isReadable) {
        answer.verdict = Verdict::Unreadable;
        answer.problem = repository->problem;
        answer.isFirstReport = !repository->isReported.exchange(true);
        return answer;
    }
    const std::string relative = path.size() > answer.repository.size()
        ? path.substr(answer.repository == "/" ? 1 : answer.repository.size() + 1)
        : std::string();
    answer.verdict = repository->holds(relative) ? Verdict::Tracked : Verdict::Untracked;
    return answer;
}
