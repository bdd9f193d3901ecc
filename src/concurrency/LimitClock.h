#pragma once

#include <chrono>

// The clock that time limits on work are counted on: the steady clock, which a test may move
// forward. A test moves it past a limit at the moment it chooses, so whether a limit passed never
// depends on how fast a loaded machine runs. Real time never jumps like that, so a wait that ends
// at a limit wakes at least every few milliseconds to look at the clock again. Any thread.
namespace LimitClock {

using TimePoint = std::chrono::steady_clock::time_point;

TimePoint now();

// Test seam: moves now() forward by `step` for the whole process, for good.
void advance(std::chrono::milliseconds step);

} // namespace LimitClock
