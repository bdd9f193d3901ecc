#include "platform/LogLimiter.h"

std::uint64_t LogLimiter::heldBack() const
{
    const std::uint64_t seen = m_seen.load(std::memory_order_relaxed);
    return seen > m_limit ? seen - m_limit : 0;
}

void LogLimiter::logSummary(const QLoggingCategory &(*category)(), const char *what) const
{
    const std::uint64_t count = heldBack();
    if (count == 0)
        return;
    qCInfo(category, "... and %s more %s", grouped(count).c_str(), what);
}

std::string LogLimiter::grouped(std::uint64_t count)
{
    std::string digits = std::to_string(count);
    for (auto at = static_cast<std::ptrdiff_t>(digits.size()) - 3; at > 0; at -= 3)
        digits.insert(static_cast<std::size_t>(at), 1, ',');
    return digits;
}
