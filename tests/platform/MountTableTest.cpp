#include "platform/MountTable.h"

#include <gtest/gtest.h>

namespace {

TEST(MountTable, ReadsEveryMountPointWithItsEscapesUndoneAndItsType)
{
    const std::string table
        = "22 1 0:21 / /proc rw,nosuid shared:12 - proc proc rw\n"
          "1 0 252:1 / / rw,relatime shared:1 - ext4 /dev/vda1 rw\n"
          "40 1 0:35 / /home/ann/My\\040Drive\\011x rw - fuse.sshfs ann@host: rw\n"
          "41 1 0:36 /sub /mnt/back\\134slash rw - nfs4 srv:/ rw";
    std::vector<std::pair<std::string, std::string>> read;
    for (const MountTable::Mount &mount : MountTable::parse(table))
        read.emplace_back(mount.point, mount.type);
    EXPECT_EQ(read,
        (std::vector<std::pair<std::string, std::string>> { { "/proc", "proc" }, { "/", "ext4" },
            { "/home/ann/My Drive\tx", "fuse.sshfs" }, { "/mnt/back\\slash", "nfs4" } }));
}

TEST(MountTable, ThisProcesssTableHoldsTheRoot)
{
    bool hasRoot = false;
    for (const MountTable::Mount &mount : MountTable::read())
        hasRoot = hasRoot || (mount.point == "/" && !mount.type.empty());
    EXPECT_TRUE(hasRoot);
}

} // namespace
