#pragma once

#include <cstdint>
#include <mutex>

// A running byte total shared between threads: walkers add to it as they go, a waiting caller
// reads it at any moment (for instance when a time limit passes). Its owner keeps it alive for as
// long as any walker may add to it (a timed measurement holds it in state shared with its pool
// jobs); every access takes its one lock, and nothing else is ever locked while it is held.
class SizeAccumulator
{
public:
    void add(std::int64_t amount);
    std::int64_t value() const;

private:
    mutable std::mutex m_lock;
    std::int64_t m_value = 0;
};
