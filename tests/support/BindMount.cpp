#include "support/BindMount.h"

#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

BindMount::BindMount(const std::string &source, const std::string &target)
    : m_target(target)
{
    if (::geteuid() != 0) {
        m_error = "bind mounts need root; this test runs as root in CI";
        return;
    }
    if (::mount(source.c_str(), target.c_str(), nullptr, MS_BIND, nullptr) != 0) {
        m_error = std::string("the system refused a bind mount: ") + std::strerror(errno);
        return;
    }
    m_mounted = true;
}

BindMount::~BindMount()
{
    if (m_mounted)
        ::umount2(m_target.c_str(), MNT_DETACH);
}
