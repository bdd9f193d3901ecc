#include "support/TinyFileSystem.h"

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <vector>

TinyFileSystem::TinyFileSystem(const std::string &folder, std::uint64_t bytes)
    : m_folder(folder)
{
    if (::geteuid() != 0) {
        m_error = "mounting a tmpfs needs root";
        return;
    }
    if (::mkdir(folder.c_str(), 0755) != 0 && errno != EEXIST) {
        m_error = std::string("mkdir: ") + std::strerror(errno);
        return;
    }
    const std::string options = "size=" + std::to_string(bytes) + ",mode=0755";
    if (::mount("tmpfs", folder.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) != 0) {
        m_error = std::string("mount tmpfs: ") + std::strerror(errno);
        return;
    }
    m_mounted = true;
}

TinyFileSystem::~TinyFileSystem()
{
    if (m_mounted)
        ::umount2(m_folder.c_str(), MNT_DETACH);
}

void TinyFileSystem::fill(std::uint64_t leaveFree)
{
    const std::string filler = m_folder + "/filler";
    const int fd = ::open(filler.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0)
        throw std::runtime_error("open filler: " + std::string(std::strerror(errno)));
    const std::vector<char> block(4096, 'f');
    while (::write(fd, block.data(), block.size()) > 0) { }
    struct stat info
    {
    };
    ::fstat(fd, &info);
    const auto keep = static_cast<off_t>(leaveFree) >= info.st_size
        ? 0
        : info.st_size - static_cast<off_t>(leaveFree);
    if (::ftruncate(fd, keep) != 0)
        throw std::runtime_error("truncate filler: " + std::string(std::strerror(errno)));
    ::close(fd);
}

std::uint64_t TinyFileSystem::freeBytes() const
{
    struct statvfs info
    {
    };
    if (::statvfs(m_folder.c_str(), &info) != 0)
        return 0;
    return static_cast<std::uint64_t>(info.f_bavail) * info.f_frsize;
}
