#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

// One piece of work that may sit in a system call on a hung mount, run as a job of the shared
// WorkerPool while the caller waits for it under a time limit counted on LimitClock from the
// moment the job starts (time spent queued never counts). The calling thread is never the one
// stuck: past the limit the caller goes on and the job is abandoned, lending its slot to other
// work until it returns, as a timed-out measurement's walk does. The work must own whatever it
// touches (copies, shared pointers): it may run on long after its caller has gone. A pool thread
// may call it; its slot is given back while it waits. Any thread.
namespace TimedCall {

// True when `work` returned within `limit`.
bool run(std::function<void()> work, std::chrono::milliseconds limit);

// What `work` returned, or nothing when it did not return within `limit`.
template <typename Result>
std::optional<Result> run(std::function<Result()> work, std::chrono::milliseconds limit)
{
    // Written by the job; read here only once the job has said it returned.
    auto result = std::make_shared<std::optional<Result>>();
    if (!run([result, work = std::move(work)] { *result = work(); }, limit))
        return std::nullopt;
    return std::move(*result);
}

} // namespace TimedCall
