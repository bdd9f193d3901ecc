#pragma once

#include "concurrency/CancellationToken.h"
#include "model/SizeAccumulator.h"

#include "model/DirectoryWalk.h"
#include "model/HardLinkSet.h"

#include <sys/stat.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

class MountGate;
class VisitedFolders;

// The one way directory trees are measured: allocated bytes (st_blocks * 512) of every entry, the
// folders themselves and the links (a long target takes a block) included: what removing the tree
// releases, as `du` counts it and the remover frees it. Each file counts once however many names
// it has in the tree, in a physical walk that never follows links, never enters a virtual file
// system or a folder it entered before (by device and inode: bind mounts, mount loops) and skips
// five system folder names. A file with several names counts at the first of them met, or, for a
// figure that promises the space a removal releases (HardLinkSet::Names::All), only once every one
// of its names lies in the tree. Every function blocks its calling thread, which must be a worker
// (never the GUI thread; a thread of the shared WorkerPool may call any of them, its waits give its
// slot back), and returns a number: failures give 0 or a partial total plus a log line. Every walk
// polls its token before each entry and returns what it counted.
namespace FileSizeCalculator {

// The walk itself, on the calling thread. Adds to `accumulator` (may be null) in portions of at
// least 10 MiB and once at the end, so others can read a running total. 0 for a missing path or a
// path that is not a directory. `visited` (may be null: the walk keeps its own) is shared by the
// walks that measure one tree together; a folder it holds already is left out whole, so a caller
// may claim folders beforehand to leave them out. `links` is shared likewise, for the files
// counted (its rule decides at which name a file counts; null: the walk keeps its own, counting
// each at its first name).
// `threads` other than 1 splits the walk over that many threads of the shared WorkerPool (0: the
// pool's budget), sub-folders handed to idle ones at any depth; CallerAndDiskWaiters walks on the
// calling thread (one from outside the pool first takes a slot of it) and lets in extra walkers
// only while it waits on the disk.
// `mounts` OwnOnly leaves out every folder on which something is mounted.
enum class Mounts {
    Any, // every mount reached is walked (never a virtual file system)
    OwnOnly, // only the mount `path` lies on: another file system or a bind mount is left out
};
namespace WalkerThreads {
constexpr int CallerAndDiskWaiters = -1;
}
// `gate` (may be null) is looked at before the start and every mount point below it: one that did
// not answer is left out, with one log line, and the start then measures 0.
std::int64_t walkSize(const std::string &path, SizeAccumulator *accumulator,
    const CancellationToken &token, VisitedFolders *visited = nullptr, int threads = 1,
    HardLinkSet *links = nullptr, Mounts mounts = Mounts::Any, const MountGate *gate = nullptr);

// walkSize without a limit; a cancelled caller gets the partial total. `names` is the rule for
// files with several names.
std::int64_t directorySize(const std::string &path, const CancellationToken &token,
    HardLinkSet::Names names = HardLinkSet::Names::First, const MountGate *gate = nullptr);

// walkSize on the mount of `path` only, on the calling thread, without a limit: what a removal,
// which never leaves that mount, could still remove (a file only with every name in the tree).
std::int64_t sizeOnOwnMount(const std::string &path, const CancellationToken &token);

// Measures a tree, or a single entry of another kind, on the shared WorkerPool and waits at most
// `limit` from the moment the walk starts. When the limit passes first the walk is told to stop and
// abandoned, and the caller gets what the walk had handed to its accumulator by then. A cancelled
// caller gets the walk's own partial total.
std::int64_t sizeWithTimeout(
    const std::string &path, std::chrono::milliseconds limit, const CancellationToken &token);

// Sums the sizes of the direct children of `path`, all queued on the shared WorkerPool at once,
// each under its own `limitPerChild`, and the folder's own blocks. 0 for a folder that cannot be
// listed; an empty one gives its own blocks. A cancelled caller gets the sum of the children
// finished so far. `timedOut`, when given, tells whether some child's walk ran out of its own time
// (time spent waiting in the queue never counts). `names` is the rule for files with several
// names, across all the children. `visited` (may be null) holds folders to leave out, as in
// walkSize.
std::int64_t parallelDirectorySize(const std::string &path, std::chrono::milliseconds limitPerChild,
    const CancellationToken &token, bool *timedOut = nullptr,
    HardLinkSet::Names names = HardLinkSet::Names::First,
    std::shared_ptr<VisitedFolders> visited = nullptr);

// The body of one time-limited measurement: a regular file, a link or a special file counts its
// own allocated size (added to `accumulator` at once, as inside a walk), a directory is walked on
// `threads` threads as in walkSize.
std::int64_t measurePath(const std::string &path, SizeAccumulator &accumulator,
    const CancellationToken &token, VisitedFolders *visited = nullptr, int threads = 1,
    HardLinkSet *links = nullptr);

// The blocks an entry takes itself (st_blocks * 512), as a walk counts a folder: a tree measured at
// no more than its start's own bytes holds nothing else that takes space (an empty folder).
std::int64_t ownAllocatedBytes(const struct stat &info);

// Test seam, installed for the whole process; walks started afterwards call it. A hook that
// blocks stands for a walk stuck in a slow system call.
class WalkObserver
{
public:
    virtual ~WalkObserver() = default;
    // On the walking thread, before the entry is handled. `stop` is the walk's own stop signal.
    virtual void beforeEntry(const DirectoryWalk::Entry &entry, const CancellationToken &stop);
    // True makes listing `folder` in parallelDirectorySize fail, as for an unreadable folder.
    virtual bool failsToList(const std::string &folder);
    // On the pool thread, once a queued measurement has handed `result` to its waiting caller.
    virtual void measured(const std::string &path, std::int64_t result);
};
std::shared_ptr<WalkObserver> currentWalkObserver();
void setWalkObserver(std::shared_ptr<WalkObserver> observer);

} // namespace FileSizeCalculator
