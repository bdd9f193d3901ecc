#include "platform/VirtualFileSystems.h"

#include "platform/PathComponents.h"

#include <sys/stat.h>
#include <sys/vfs.h>

#include <array>
#include <cstring>
#include <string_view>

namespace {

// Magic numbers from linux/magic.h, kept here so the build needs no kernel headers.
constexpr std::array<unsigned long, 24> VirtualMagics = {
    0x9fa0, // proc
    0x62656572, // sysfs
    0x1cd1, // devpts
    0x27e0eb, // cgroup
    0x63677270, // cgroup2
    0x64626720, // debugfs
    0x74726163, // tracefs
    0x73636673, // securityfs
    0x6165676c, // pstore
    0xcafe4a11, // bpf
    0x62656570, // configfs
    0x65735543, // fusectl
    0x19800202, // mqueue
    0x958458f6, // hugetlbfs
    0x42494e4d, // binfmt_misc
    0x0187, // autofs
    0xde5e81e4, // efivarfs
    0xf97cff8c, // selinuxfs
    0x6e736673, // nsfs
    0x67596969, // rpc_pipefs
    0x454d444d, // devmem
    0x50495045, // pipefs
    0x534f434b, // sockfs
    0x09041934, // anon_inode
};
constexpr unsigned long TmpfsMagic = 0x01021994;

} // namespace

namespace VirtualFileSystems {

bool isVirtual(const char *path)
{
    struct statfs info
    {
    };
    if (statfs(path, &info) != 0)
        return false;
    const auto type = static_cast<unsigned long>(info.f_type);
    for (unsigned long magic : VirtualMagics) {
        if (type == magic)
            return true;
    }
    // devtmpfs reports the tmpfs magic; /run and /dev hold sockets, locks and device nodes.
    if (type == TmpfsMagic)
        return PathComponents::isAtOrAbove("/dev", path)
            || PathComponents::isAtOrAbove("/run", path);
    return false;
}

} // namespace VirtualFileSystems
