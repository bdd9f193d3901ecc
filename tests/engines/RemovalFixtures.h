#pragma once

// Helpers the removal tests share: file-system calls that fail on purpose, and a change to a file
// that only its status-change time gives away.

#include "engines/Remover.h"
#include "support/TempTree.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <string_view>

// True when `name` is `entry` or the private name the remover gives `entry` just before it
// unlinks it.
inline bool namesEntry(std::string_view name, const std::string &entry)
{
    return name == entry || name.starts_with(entry + Remover::SetAsideMark);
}

// Real calls, except that unlinking a given name fails (tests run as root, where permission bits
// stop nothing).
struct FailingCalls : FileSystemCalls
{
    std::string failUnlinkOf;
    int unlinkAt(int dirFd, const char *name, int flags) const override
    {
        if (!failUnlinkOf.empty() && namesEntry(name, failUnlinkOf)) {
            errno = EPERM;
            return -1;
        }
        return FileSystemCalls::unlinkAt(dirFd, name, flags);
    }
};

// Rewrites `relative` in place with `content` (the same length as before) and sets its times back,
// as `touch -d` or a time-preserving copy would: size and modification time stay, only the
// status-change time moves. On a kernel with coarse timestamps the change could land in the same
// tick as the scan's look, so it is repeated until the status-change time moved (milliseconds).
inline void rewriteKeepingTimes(
    TempTree &tree, const std::string &relative, const std::string &content)
{
    const std::string path = tree.path(relative);
    struct stat scanned
    {
    };
    ASSERT_EQ(::lstat(path.c_str(), &scanned), 0);
    ASSERT_EQ(static_cast<std::size_t>(scanned.st_size), content.size());
    struct stat now = scanned;
    for (int attempt = 0; attempt < 1000 && now.st_ctim.tv_sec == scanned.st_ctim.tv_sec
         && now.st_ctim.tv_nsec == scanned.st_ctim.tv_nsec;
         ++attempt) {
        if (attempt > 0)
            ::usleep(1000);
        tree.file(relative, content);
        const timespec times[2] = { scanned.st_atim, scanned.st_mtim };
        ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0);
        ASSERT_EQ(::lstat(path.c_str(), &now), 0);
    }
    ASSERT_EQ(now.st_size, scanned.st_size);
    ASSERT_EQ(now.st_mtim.tv_sec, scanned.st_mtim.tv_sec);
    ASSERT_EQ(now.st_mtim.tv_nsec, scanned.st_mtim.tv_nsec);
}
