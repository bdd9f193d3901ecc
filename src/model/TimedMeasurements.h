#pragma once

#include "concurrency/CancellationToken.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class VisitedFolders;

namespace TimedMeasurementsDetail {
struct Group;
}

// A batch of FileSizeCalculator::measurePath runs on the shared WorkerPool, each under its own
// time limit counted on LimitClock from the moment its walk starts. The constructor queues every
// path at once; wait() blocks the calling worker with deadlines until each one has finished or
// timed out, giving its pool slot back meanwhile, so a pool thread may wait here. The batch's
// state is shared with the pool jobs, so a walk that ends after its caller has gone touches
// nothing freed. Timed-out or abandoned walks are told to stop and their slots are lent to other
// work until they end.
class TimedMeasurements
{
public:
    enum class OnCancel {
        WaitForWalks, // stop every walk and take the partial totals they return
        KeepFinishedOnly, // stop every walk and return at once with what has finished
    };

    // `visited` (may be null) is shared by the walks, so no folder is counted twice across them.
    // `threadsPerWalk` other than 1 splits each walk over idle pool threads (0: up to the budget).
    TimedMeasurements(const std::vector<std::string> &paths, std::chrono::milliseconds limit,
        std::shared_ptr<VisitedFolders> visited = nullptr, int threadsPerWalk = 1);
    // Stops whatever a caller left running without waiting for it.
    ~TimedMeasurements();
    TimedMeasurements(const TimedMeasurements &) = delete;
    TimedMeasurements &operator=(const TimedMeasurements &) = delete;

    // The sum of the results: a finished walk's total, a timed-out walk's accumulator value.
    std::int64_t wait(const CancellationToken &token, OnCancel onCancel);
    // After wait(): whether some walk ran out of its own time (time spent queued never counts).
    bool hasTimedOut() const { return m_timedOut; }

private:
    std::shared_ptr<TimedMeasurementsDetail::Group> m_group;
    std::chrono::milliseconds m_limit;
    bool m_timedOut = false;
};
