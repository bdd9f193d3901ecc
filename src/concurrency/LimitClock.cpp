#include "concurrency/LimitClock.h"

#include <atomic>

namespace {

std::atomic<std::chrono::steady_clock::rep> offset { 0 };

} // namespace

namespace LimitClock {

TimePoint now()
{
    return std::chrono::steady_clock::now() + std::chrono::steady_clock::duration(offset.load());
}

void advance(std::chrono::milliseconds step)
{
    offset += std::chrono::duration_cast<std::chrono::steady_clock::duration>(step).count();
}

} // namespace LimitClock
