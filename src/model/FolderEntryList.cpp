/*
 * Packs pushed names, each ended by a NUL, into reserved string blocks and records a run each time
 * the pushed folder changes. Reader::next walks the same blocks in push order, moving its run and
 * block forward as entries pass them, and joins each name to its run's folder path. Folder indexes
 * come from addFolder and must be valid when read.
 */
#include "model/FolderEntryList.h"

#include "platform/PathComponents.h"

#include <algorithm>

namespace {

// Large enough that the vector of blocks stays small, small enough that the unused tail of the
// last block does not matter.
constexpr std::size_t BlockSize = 64 * 1024;

} // namespace

std::size_t FolderEntryList::addFolder(std::string path)
{
    m_folders.push_back(std::move(path));
    return m_folders.size() - 1;
}

void FolderEntryList::push(std::size_t folder, std::string_view name)
{
    // A run starts only when the folder differs from the last push: pushing to folders A, A, B, A
    // gives three runs, starting at entries 0, 2 and 3.
    if (m_runs.empty() || m_runs.back().folder != folder)
        m_runs.push_back({ folder, m_count });
    const std::size_t needed = name.size() + 1;
    // Free capacity is checked, not size, so a block never reallocates and no name spans two
    // blocks; a name longer than BlockSize gets a block of its own length.
    if (m_blocks.empty() || m_blocks.back().capacity() - m_blocks.back().size() < needed) {
        m_blocks.emplace_back();
        m_blocks.back().reserve(std::max(BlockSize, needed));
    }
    std::string &block = m_blocks.back();
    block.append(name);
    block.push_back('\0');
    ++m_count;
}

bool FolderEntryList::Reader::next(std::string &path)
{
    if (m_entry >= m_list.m_count)
        return false;
    // Runs are in entry order, so the reader's run only moves forward as entries reach the next
    // run's first entry.
    while (m_run + 1 < m_list.m_runs.size() && m_list.m_runs[m_run + 1].firstEntry <= m_entry)
        ++m_run;
    // The end of a block means the next name starts the following block, since push never splits a
    // name.
    if (m_offset >= m_list.m_blocks[m_block].size()) {
        ++m_block;
        m_offset = 0;
    }
    const std::string &block = m_list.m_blocks[m_block];
    const std::size_t end = block.find('\0', m_offset);
    const std::string_view name(block.data() + m_offset, end - m_offset);
    path = PathComponents::join(m_list.m_folders[m_list.m_runs[m_run].folder], name);
    m_offset = end + 1;
    ++m_entry;
    return true;
}
