#pragma once

#include <cstdint>
#include <string>

// A tmpfs of a few KiB mounted on a fresh folder (normally inside a TempTree), unmounted when the
// fixture goes away: the place to show what a save does on a full disk. Mounting needs root;
// isMounted() says whether it worked and error() why not, for GTEST_SKIP. Declare it after the
// TempTree that holds its folder, so it is unmounted first.
class TinyFileSystem
{
public:
    TinyFileSystem(const std::string &folder, std::uint64_t bytes);
    ~TinyFileSystem();
    TinyFileSystem(const TinyFileSystem &) = delete;
    TinyFileSystem &operator=(const TinyFileSystem &) = delete;

    bool isMounted() const { return m_mounted; }
    const std::string &error() const { return m_error; }
    const std::string &folder() const { return m_folder; }

    // Fills the file system with a filler file, then gives `leaveFree` bytes (whole pages) back.
    void fill(std::uint64_t leaveFree = 0);
    std::uint64_t freeBytes() const;

private:
    std::string m_folder;
    std::string m_error;
    bool m_mounted = false;
};
