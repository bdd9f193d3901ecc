#pragma once

#include <atomic>

// The stop signal shared by a caller and one long operation (a scan, a walk, a measurement).
// The caller cancels it from any thread; walkers poll it before every entry. It never resets:
// every run gets a new token. Share it by std::shared_ptr when the caller may go away first.
class CancellationToken
{
public:
    void cancel() { m_cancelled.store(true, std::memory_order_relaxed); }
    bool isCancelled() const { return m_cancelled.load(std::memory_order_relaxed); }

private:
    std::atomic<bool> m_cancelled { false };
};
