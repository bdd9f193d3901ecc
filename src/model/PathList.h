#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// A list of paths packed into one buffer: a scan of a folder with a million entries makes a
// million work items, which as separate strings cost about 100 bytes each with the lists around
// them, and packed about 35. Plain value; not thread-safe while it grows, safe to read from many
// threads once built.
class PathList
{
public:
    void push(std::string_view path);
    std::size_t size() const { return m_starts.size(); }
    bool empty() const { return m_starts.empty(); }
    // A copy of the path at `index`.
    std::string at(std::size_t index) const;

private:
    std::string m_text;
    std::vector<std::size_t> m_starts;
};
