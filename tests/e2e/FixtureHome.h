#pragma once

#include "platform/XdgEnvironment.h"
#include "support/TempTree.h"

#include <sys/types.h>

#include <string>
#include <string_view>
#include <vector>

// A developer's home as the whole program meets it, built for real in a temporary folder: the
// caches of several catalogue tools at their Linux locations, node_modules projects (nested ones
// too), projects with build folders and a Python virtual environment, large files, duplicate sets
// (a hard link and a changed copy among them), a large file with two names, a folder the user
// excludes, a folder granted through a symbolic link, and traps: links from inside items to a
// folder outside the home, items that are themselves links, two versions of one project (one
// swapped for a link to the other between scan and cleaning), a name that is not UTF-8 and a file
// that cannot be removed (immutable, where the file system and the process allow it).
//
// Beside "home" the temporary root holds "outside" (what the traps point at: never to change),
// "elsewhere/work" (the granted folder's real place) and "sysroot" (an empty machine root for tool
// detection, so no tool of the real machine is found). Every path is listed below by role, so the
// tests pick their selections by name. The immutable flag is lifted before the tree goes away.
class FixtureHome
{
public:
    FixtureHome();
    ~FixtureHome();
    FixtureHome(const FixtureHome &) = delete;
    FixtureHome &operator=(const FixtureHome &) = delete;

    const std::string &root() const { return m_tree.root(); }
    std::string path(std::string_view relative) const { return m_tree.path(relative); }
    std::string home() const { return path("home"); }
    // The XDG folders, set explicitly to the home's own (as a user's environment might).
    XdgEnvironment xdg() const;
    std::string systemRoot() const { return path("sysroot"); }

    // What the user grants besides the home: a link in the home to elsewhere/work.
    std::string grantedLink() const { return path("home/shortcut"); }
    std::string grantedTarget() const { return path("elsewhere/work"); }
    // What the user excludes: holds a project, a large file and a duplicate copy.
    std::string excludedFolder() const { return path("home/private"); }
    // The traps' targets, outside the home: nothing below must ever change.
    std::string outside() const { return path("outside"); }

    // The file the process cannot remove, or empty when the immutable flag could not be set.
    const std::string &stuckFile() const { return m_stuckFile; }
    bool hasStuckFile() const { return !m_stuckFile.empty(); }

    // Swaps the folder at `relative` for a link to `target`, as a tool or the user might between
    // a scan and its cleaning.
    void replaceWithLink(std::string_view relative, const std::string &target);

    // The project two versions of which are listed, and `mv app app.old && ln -s app-v2 app`,
    // which makes the first one's path lead into the second.
    std::string swappedProject() const { return path("home/code/app"); }
    std::string projectVersionTwo() const { return path("home/code/app-v2"); }
    std::string movedProject() const { return path("home/code/app.old"); }
    void swapProjectForLink();

    // The large file with two names (hard links), and its second name.
    std::string linkedImage() const { return path("home/vm/base.qcow2"); }
    std::string linkedImageOtherName() const { return path("home/vm/backup/base.qcow2"); }

    // The project whose name is not UTF-8 ("caf" then byte 0xE9).
    std::string nonUtf8Project() const { return path("home/code/caf\xe9"); }

    // Sizes the scans must see, in bytes (large files have no two alike).
    static constexpr off_t LargeIso = 120 * 1024 * 1024; // over the default minimum
    static constexpr off_t LargeVideo = 105 * 1024 * 1024;
    static constexpr off_t LargeArchive = 30 * 1024 * 1024; // under it, over the smallest choice
    static constexpr off_t LargeGranted = 60 * 1024 * 1024;
    static constexpr off_t LargeExcluded = 110 * 1024 * 1024;
    static constexpr off_t LargeLinked = 40 * 1024 * 1024; // under the default minimum

    // The size groups of the duplicate sets.
    static constexpr off_t PhotoSize = 2 * 1024 * 1024;
    static constexpr off_t SongSize = 1536 * 1024;

private:
    // A file of `size` bytes of content unique to `seed` (the same seed gives the same bytes).
    void uniqueFile(std::string_view relative, off_t size, std::string_view seed);
    // A file of `size` bytes allocated on disk without writing them (zeros when read).
    void allocatedFile(std::string_view relative, off_t size);
    void buildCaches();
    void buildProjects();
    void buildLargeFiles();
    void buildDuplicates();
    void buildTraps();
    void makeStuckFile(const std::string &relative);

    TempTree m_tree;
    std::string m_stuckFile;
};
