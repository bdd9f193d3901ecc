#pragma once

#include "concurrency/CancellationToken.h"

#include <fts.h>

#include <functional>
#include <string>

// One tree walked by several threads at once (the caller and threads of the shared WorkerPool),
// each running its own physical fts walk (links never followed, no change of directory). A thread
// that enters a directory while another thread waits for work leaves that directory to it as the
// root of a new walk, so every thread stays busy whatever the shape of the tree; a waiting thread
// gives its pool slot back. Virtual file systems are never entered, and no directory is entered
// twice (by device and inode), whatever bind mounts show it again. run() blocks until every walk
// of the tree has ended; the callbacks run on all the walking threads at once. Every walk polls
// the token before each entry and stops there.
namespace SplitWalk {

enum class Step { Enter, Skip };

struct Outcome
{
    bool opened = true; // false: the root itself could not be walked
    int openError = 0; // errno of that failure
    bool cancelled = false; // some walk stopped at the token
};

// Decides on a pre-order directory; `isRoot` is true only for the tree's root. A handed-over
// directory was decided in the walk that handed it over and is not shown again; a directory
// already entered elsewhere in the tree is still shown, then skipped.
using DirectoryVisitor = std::function<Step(const FTSENT &entry, bool isRoot)>;
// An unreadable directory, an entry without stat data, or a handed-over folder that cannot be
// opened any more.
using ErrorHandler = std::function<void(const char *path, int error)>;

Outcome run(const std::string &root, int threadCount, const CancellationToken &token,
    const DirectoryVisitor &visitDirectory, const ErrorHandler &onError);

} // namespace SplitWalk
