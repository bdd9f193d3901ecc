#pragma once

#include <cstdint>
#include <string>

// A file system of `type` made in an image file and loop-mounted on a fresh folder (normally
// inside a TempTree), unmounted when the fixture goes away: the place to show what happens on a
// file system other than the one the tests run on (btrfs, whose files share extents). It needs
// root, loop devices and the type's mkfs (Debian's btrfs-progs for btrfs, installed by
// scripts/setup.sh); isMounted() says whether it worked and error() why not, for GTEST_SKIP.
// Declare it after the TempTree that holds its folder, so it is unmounted first.
class LoopFileSystem
{
public:
    LoopFileSystem(const std::string &folder, const std::string &type, std::uint64_t bytes);
    ~LoopFileSystem();
    LoopFileSystem(const LoopFileSystem &) = delete;
    LoopFileSystem &operator=(const LoopFileSystem &) = delete;

    bool isMounted() const { return m_mounted; }
    const std::string &error() const { return m_error; }
    const std::string &folder() const { return m_folder; }

private:
    std::string m_folder;
    std::string m_image;
    std::string m_error;
    bool m_mounted = false;
};
