#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

// Whether a folder holds files that the git repository it lies in tracks: a committed build or
// node_modules folder is the project's source, not something a tool makes again. The repository
// of a folder is the nearest folder at or above it that holds a ".git" entry (a folder, or a file
// as worktrees and submodules have); libgit2 opens it and reads its index once, into a sorted
// list of paths, and every later question about that repository is a binary search. One object
// serves one scan (or one deletion) and is safe on any number of threads at once: each list is
// built once by one caller while the others wait, and never changes after, no libgit2 object
// outlives the reading, and the lock of the folder table is never held during a system call. A
// repository that cannot be read answers Unreadable for every folder in it; nothing is logged here
// (the caller words it).
//
// A repository may lie on a mount whose server stopped answering: every look at the disk that may
// reach such a mount (for a ".git", through a "gitdir:" file, into the index) is a TimedCall under
// LookupLimit, and one that has not answered by then leaves its thread behind, stuck in the
// kernel, while the caller goes on with Unreadable ("no answer within 30 s"), so no scan, cleaning
// or quitting waits for it. Only the looks for ".git" entries that all lie on local file systems
// (ext4, xfs, tmpfs, ...: no FUSE or network file system, nor a mount of one at a ".git", by the
// mount table as the object's first look read it) run on the caller's thread: there the hand-over
// cost more than the look. Each folder's ".git" is looked for, and each repository read, by one
// caller at a time.
class GitTrackedFiles
{
public:
    // As long as a cache scan gives one hung folder.
    static constexpr std::chrono::milliseconds LookupLimit { std::chrono::seconds(30) };

    enum class Verdict {
        Untracked, // no repository, or none of its tracked paths lies in the folder
        Tracked, // the repository tracks the folder itself (a submodule) or a path inside it
        Unreadable, // the repository could not be opened or its index read, or did not answer
    };

    struct Answer
    {
        Verdict verdict = Verdict::Untracked;
        std::string repository; // the folder holding ".git"; empty when there is none
        std::string problem; // why the repository could not be read, when Unreadable
        // True for the first Unreadable answer about its repository, so that a scan says once
        // why every folder in it is kept.
        bool isFirstReport = false;
    };

    GitTrackedFiles();
    ~GitTrackedFiles();
    GitTrackedFiles(const GitTrackedFiles &) = delete;
    GitTrackedFiles &operator=(const GitTrackedFiles &) = delete;

    // `folder`: an absolute path with no link in it (as the walks reach it, or as the remover,
    // which refuses a link on the way, would); "//", "." and ".." in it are read as written.
    Answer check(const std::string &folder);

private:
    struct Repository;

    std::string repositoryFolderOf(const std::string &folder);
    // True when the ".git" entry of each of `folders` lies on a local disk's file system.
    bool isOnLocalDisks(const std::vector<std::string> &folders);
    std::shared_ptr<Repository> repositoryAt(const std::string &top);

    std::once_flag m_mountsRead;
    // Each mount point and the type mounted there; written once, under m_mountsRead.
    std::map<std::string, std::string, std::less<>> m_mountTypes;
    std::mutex m_lock;
    // Every change below that someone may wait for: a folder's owner found, a repository read.
    std::condition_variable m_changed;
    // Each folder asked about and each folder above it: the folder holding the ".git" it lies
    // under, or "" for none. Guarded by m_lock.
    std::unordered_map<std::string, std::string> m_owners;
    // Folders whose ".git" one caller is looking for now; the others wait for its answer.
    // Guarded by m_lock.
    std::unordered_set<std::string> m_looking;
    // Guarded by m_lock; a Repository is read outside it.
    std::unordered_map<std::string, std::shared_ptr<Repository>> m_repositories;
};
