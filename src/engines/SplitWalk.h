#pragma once

#include "concurrency/CancellationToken.h"
#include "model/DirectoryWalk.h"

#include <functional>
#include <string>

class MountGate;

// One tree walked by several threads at once (the caller and threads of the shared WorkerPool,
// ParallelWalk), looking at folders only: links are never followed and files are never stat-ed.
// A thread that enters a directory while another thread waits for work leaves that directory to
// it as the start of a new walk, so every thread stays busy whatever the shape of the tree; a
// waiting thread gives its pool slot back. Virtual file systems are never entered, and no directory
// is entered twice (by device and inode), whatever bind mounts show it again. run() blocks until
// every walk of the tree has ended; the callbacks run on all the walking threads at once. Every
// walk polls the token before each entry and stops there.
namespace SplitWalk {

enum class Step { Enter, Skip };

// A root that cannot be walked reaches the error handler, like any other unreadable folder.
struct Outcome
{
    bool cancelled = false; // some walk stopped at the token
};

// Decides on a pre-order directory; `isRoot` is true only for the tree's root. A handed-over
// directory was decided in the walk that handed it over and is not shown again; a directory
// already entered elsewhere in the tree is still shown, then skipped.
using DirectoryVisitor = std::function<Step(const DirectoryWalk::Entry &entry, bool isRoot)>;
// An unreadable directory, an entry without stat data (the root too), or a handed-over folder
// that cannot be opened any more.
using ErrorHandler = std::function<void(const char *path, int error)>;

// `mounts` (may be null; not owned) is looked at before every mount point the walk meets, the root
// too: one that did not answer reaches the error handler with ETIMEDOUT and is not entered.
Outcome run(const std::string &root, int threadCount, const CancellationToken &token,
    const DirectoryVisitor &visitDirectory, const ErrorHandler &onError,
    const MountGate *mounts = nullptr);

} // namespace SplitWalk
