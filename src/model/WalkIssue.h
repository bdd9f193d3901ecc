#pragma once

#include <cstddef>
#include <mutex>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

// A folder or entry a walk could not read, kept beside the walk's results for the log: never fatal,
// and not shown on any screen.
struct WalkIssue
{
    std::string path;
    std::error_code error;
};

// Collects a walk's issues from any number of walking threads. Keeps the first MaxKept (a tree of
// unreadable folders must not grow without bound) and counts them all.
class WalkIssues
{
public:
    static constexpr std::size_t MaxKept = 1000;

    void record(std::string path, int error);
    std::size_t count() const;
    // The kept issues in the order they were recorded; empties the list.
    std::vector<WalkIssue> take();

private:
    mutable std::mutex m_lock;
    std::vector<WalkIssue> m_kept; // guarded by m_lock
    std::size_t m_count = 0; // guarded by m_lock
};
