#include "model/PathList.h"

void PathList::push(std::string_view path)
{
    m_starts.push_back(m_text.size());
    m_text.append(path);
}

std::string PathList::at(std::size_t index) const
{
    const std::size_t end = index + 1 < m_starts.size() ? m_starts[index + 1] : m_text.size();
    return m_text.substr(m_starts[index], end - m_starts[index]);
}
