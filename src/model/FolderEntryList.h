#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// Entries listed from folders, each held as its folder (kept once) and its own name, not as a
// whole path: a folder of a million entries costs about the bytes of its names, however long the
// folder's path. Names are packed into large blocks, so the list never copies itself as it grows.
// A whole path is made only when an entry is read. Plain value; not thread-safe while it grows,
// and one Reader reads it at a time.
class FolderEntryList
{
public:
    // A folder the entries pushed with its index belong to, by the path they are listed under.
    std::size_t addFolder(std::string path);
    // An entry named `name` of the folder numbered `folder`.
    void push(std::size_t folder, std::string_view name);
    std::size_t size() const { return m_count; }
    bool empty() const { return m_count == 0; }

    // The entries in the order they were pushed, each as its whole path.
    class Reader
    {
    public:
        explicit Reader(const FolderEntryList &list)
            : m_list(list)
        {
        }
        // False once every entry was read.
        bool next(std::string &path);

    private:
        const FolderEntryList &m_list;
        std::size_t m_entry = 0;
        std::size_t m_run = 0;
        std::size_t m_block = 0;
        std::size_t m_offset = 0;
    };

private:
    // Entries from `firstEntry` on belong to `folder`, up to the next run's first entry.
    struct Run
    {
        std::size_t folder = 0;
        std::size_t firstEntry = 0;
    };

    std::vector<std::string> m_folders;
    std::vector<Run> m_runs;
    std::vector<std::string> m_blocks; // names, each ended by a NUL; no name spans two blocks
    std::size_t m_count = 0;
};
