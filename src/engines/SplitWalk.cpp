#include "engines/SplitWalk.h"

#include "model/ParallelWalk.h"

namespace SplitWalk {

Outcome run(const std::string &root, int threadCount, const CancellationToken &token,
    const DirectoryVisitor &visitDirectory, const ErrorHandler &onError, const MountGate *mounts)
{
    ParallelWalk::Options options;
    options.mounts = mounts;
    // Only folders matter here: files go by the type the listing gives, never stat-ed.
    options.statFiles = DirectoryWalk::StatFiles::No;
    const bool finished = ParallelWalk::run(
        root, threadCount, options, [&](const DirectoryWalk::Entry &entry, int) {
            if (token.isCancelled())
                return DirectoryWalk::Step::Stop;
            switch (entry.kind) {
            case DirectoryWalk::Kind::Directory:
                return visitDirectory(entry, entry.depth == 0) == Step::Skip
                    ? DirectoryWalk::Step::Skip
                    : DirectoryWalk::Step::Enter;
            case DirectoryWalk::Kind::Unreadable:
            case DirectoryWalk::Kind::NoStat:
                onError(entry.path.c_str(), entry.error);
                break;
            default:
                break;
            }
            return DirectoryWalk::Step::Enter;
        });
    Outcome outcome;
    outcome.cancelled = !finished;
    return outcome;
}

} // namespace SplitWalk
