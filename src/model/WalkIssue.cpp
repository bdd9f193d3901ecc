#include "model/WalkIssue.h"

void WalkIssues::record(std::string path, int error)
{
    std::lock_guard lock(m_lock);
    ++m_count;
    if (m_kept.size() < MaxKept)
        m_kept.push_back({ std::move(path), std::error_code(error, std::generic_category()) });
}

std::size_t WalkIssues::count() const
{
    std::lock_guard lock(m_lock);
    return m_count;
}

std::vector<WalkIssue> WalkIssues::take()
{
    std::lock_guard lock(m_lock);
    return std::exchange(m_kept, {});
}
