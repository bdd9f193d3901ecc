#pragma once

#include <mutex>

// Decides which of several racing parties goes on: the first claim succeeds, every later one
// fails. Safe from any thread; one lock of its own, held only for the test-and-set.
class OnceGate
{
public:
    bool claim();

private:
    std::mutex m_lock;
    bool m_claimed = false;
};
