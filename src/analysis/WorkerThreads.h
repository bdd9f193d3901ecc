#pragma once

#include <functional>

// A bounded set of threads for one step of a scan: runs `work(index)` on `count` threads, the
// calling thread being index 0, and returns once every one has returned. The work must pull its
// items from shared state, so that it still all gets done when the system refuses a new thread
// (then fewer threads run, never an exception).
void runOnWorkerThreads(int count, const std::function<void(int)> &work);
