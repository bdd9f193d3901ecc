#pragma once

#include "model/CancellationToken.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace TimedMeasurementsDetail {
struct Group;
}

// A batch of FileSizeCalculator::measurePath runs on SizingPool, each under its own time limit
// counted from the moment its walk starts. The constructor queues every path at once; wait()
// blocks the calling worker with deadlines until each one has finished or timed out. The batch's
// state is shared with the pool jobs, so a walk that ends after its caller has gone touches
// nothing freed. Timed-out or abandoned walks are told to stop and give their pool slot back.
class TimedMeasurements
{
public:
    enum class OnCancel {
        WaitForWalks, // stop every walk and take the partial totals they return
        KeepFinishedOnly, // stop every walk and return at once with what has finished
    };

    TimedMeasurements(const std::vector<std::string> &paths, std::chrono::milliseconds limit);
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
    std::vector<std::string> m_inlinePaths; // measured by wait() itself on a pool thread
    std::chrono::milliseconds m_limit;
    bool m_timedOut = false;
};
