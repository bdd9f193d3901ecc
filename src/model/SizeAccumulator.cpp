#include "model/SizeAccumulator.h"

void SizeAccumulator::add(std::int64_t amount)
{
    std::lock_guard guard(m_lock);
    m_value += amount;
}

std::int64_t SizeAccumulator::value() const
{
    std::lock_guard guard(m_lock);
    return m_value;
}
