#include "platform/VirtualFileSystems.h"
#include "support/TempTree.h"

#include <gtest/gtest.h>

struct MountCase
{
    const char *name;
    const char *path;
    bool isVirtual;
};

class VirtualFileSystemsCase : public ::testing::TestWithParam<MountCase>
{
};

TEST_P(VirtualFileSystemsCase, DecidesByFileSystemType)
{
    EXPECT_EQ(VirtualFileSystems::isVirtual(GetParam().path), GetParam().isVirtual)
        << GetParam().path;
}

INSTANTIATE_TEST_SUITE_P(Mounts, VirtualFileSystemsCase,
    ::testing::Values(MountCase { "Proc", "/proc", true },
        MountCase { "ProcSelf", "/proc/self", true }, MountCase { "Sys", "/sys", true },
        MountCase { "Dev", "/dev", true }, MountCase { "Root", "/", false },
        MountCase { "Usr", "/usr", false }, MountCase { "Missing", "/no/such/folder", false }),
    [](const auto &info) { return std::string(info.param.name); });

TEST(VirtualFileSystems, OrdinaryTemporaryTreeIsNotVirtual)
{
    TempTree tree;
    tree.dir("a/b");
    EXPECT_FALSE(VirtualFileSystems::isVirtual(tree.path("a/b").c_str()));
}
