#pragma once

// Linux mounts kernel and device views (proc, sysfs, devtmpfs, cgroups, ...) inside the ordinary
// tree. They hold no user data, report absurd sizes (/proc/kcore) and some never end, so every walk
// stops at their top. The decision is by file-system type; tmpfs counts only under /dev and /run,
// because /tmp and similar tmpfs mounts do hold user files.
namespace VirtualFileSystems {

// True when the directory at `path` lies on a virtual file system. One statfs call.
bool isVirtual(const char *path);

} // namespace VirtualFileSystems
