#pragma once

#include <string>
#include <string_view>
#include <vector>

// The process's mount table (/proc/self/mountinfo): where each file system is mounted and of what
// type. The folder scans look at each mount point under a time limit before they enter it, and
// the git check runs its lookups inline on local file systems only. Reading the table never waits
// on a file system. Plain functions; safe on any thread.
namespace MountTable {

struct Mount
{
    std::string point; // with the table's octal escapes undone
    std::string type; // "ext4", "fuse.sshfs", "nfs4", ...
};

// The mounts of a mount table's text, in its order (a later mount on a point hides an earlier).
std::vector<Mount> parse(std::string_view mountInfo);
// The mounts of this process's table; none when it cannot be read.
std::vector<Mount> read();

} // namespace MountTable
