#pragma once

#include "concurrency/CpuShare.h"
#include "model/DirectoryWalk.h"

#include <string>

class MountGate;
class VisitedFolders;

// One tree walked by several threads at once: the caller and threads of the shared WorkerPool,
// each running DirectoryWalks. A walk that is about to enter a folder while another thread of the
// tree waits for work hands the folder over to it as the start of a new walk, so every thread
// stays busy at any depth whatever the shape of the tree; a waiting thread gives its pool slot
// back. A folder is handed over open, so no path is looked up again, however long. A folder
// without sub-folders is handed over only once the walk is seen waiting on the disk: on a warm
// tree, waking a thread for it costs more than walking it. A folder that found no descriptor left
// (the process at its limit) is walked once the other walks have ended and given theirs back.
// While walkers are seen waiting on the disk (mostly off the CPU, reading), more walkers are
// admitted beyond the CPU budget, on slots the pool lends, up to walkerCount(): a cold tree is read
// at the disk's pace only with more reads asked for at once than there are CPUs, while a warm walk
// never pays for threads it cannot use. The visitor runs on all the walking threads at once and is
// told which one calls (0 .. walkerCount(threads) - 1), so each thread may keep state of its own. A
// handed-over folder was shown and decided in the walk that handed it over and is not shown again;
// depths are those of the whole tree. run() blocks until every walk of the tree has ended.
namespace ParallelWalk {

using Visitor = std::function<DirectoryWalk::Step(const DirectoryWalk::Entry &entry, int thread)>;
using DiskReads = CpuShare::DiskReads;

struct Options
{
    DirectoryWalk::StatFiles statFiles = DirectoryWalk::StatFiles::Yes;
    // Not owned; shared by every walk of the tree. Null: the run keeps its own.
    VisitedFolders *visited = nullptr;
    // Empty: the kernel's count of the thread's block reads. Tests give their own.
    DiskReads diskReads;
    // Not owned; as in DirectoryWalk::Options, for every walk of the tree.
    const MountGate *mounts = nullptr;
};

// The number of threads run() uses on the CPU at once for `threads` (0 or less: the pool's
// budget).
int threadCount(int threads);
// The most walkers run() may use for `threads`, those admitted while others wait on the disk
// included: the bound of the thread numbers the visitor is told.
int walkerCount(int threads);

// False when the visitor stopped some walk (the others stop at their next entry).
bool run(const std::string &start, int threads, const Options &options, const Visitor &visit);

// The general form, for many starts: each thread takes the next start from `nextStart` (false:
// none is left; called by one thread at a time, so it may read a plain list in order) or a folder
// another walk handed over, and walks it with `walkOne`, which must run DirectoryWalk::walk with
// the options given (they carry the hand-over and, for a handed-over folder, its decided start and
// the descriptor the walk closes) and return what that returned. `isListed` is true for a start of
// `nextStart`. Hand-overs begin once the starts have run out. False when some walk was stopped.
using NextStart = std::function<bool(std::string &start)>;
using WalkOne = std::function<bool(
    const std::string &start, const DirectoryWalk::Options &options, int thread, bool isListed)>;
bool runMany(int threads, DirectoryWalk::StatFiles statFiles, VisitedFolders *visited,
    const NextStart &nextStart, const WalkOne &walkOne);

} // namespace ParallelWalk
