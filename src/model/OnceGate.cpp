/*
 * Tests and sets one flag under the mutex, so one claim wins.
 */
#include "model/OnceGate.h"

bool OnceGate::claim()
{
    std::lock_guard guard(m_lock);
    if (m_claimed)
        return false;
    // Set before unlocking, so two racing callers never both see false.
    m_claimed = true;
    return true;
}
