#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

// One piece of work that may sit in a system call on a hung mount, run on a thread of its own
// while the caller waits for it under a time limit counted on LimitClock from the moment the work
// starts. The calling thread is never the one stuck: past the limit the caller goes on and the
// work is left to return whenever it does, on its thread, which nothing ever waits for (quitting
// included). The work must own whatever it touches (copies, shared pointers): it may run on long
// after its caller has gone.
//
// The threads are this unit's own, started as calls need them and kept for later calls, not the
// shared pool's: the work stands in for its caller, which waits keeping its pool slot (so the
// budget holds), and on the pool it would queue behind the very scan that asks (its measurements
// hold the slots), costing that scan more than the work itself. Any thread.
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
