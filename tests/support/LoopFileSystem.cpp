/*
 * Makes a file system of a given type inside an image file and loop-mounts it. The constructor
 * checks for root, the type's mkfs and loop devices. It then sizes the image with ftruncate,
 * formats it, makes the folder and mounts it. The first step that fails sets m_error and stops.
 * The destructor detaches the mount and deletes the image.
 */
#include "support/LoopFileSystem.h"

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {

// The command's exit status, its output thrown away; -1 when it could not run.
int run(const std::string &command)
{
    const int status = std::system((command + " >/dev/null 2>&1").c_str());
    // A command killed by a signal counts as failed, with -1, just like a shell that could not
    // start.
    return status != -1 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string quoted(const std::string &path)
{
    std::string text = "'";
    for (char c : path)
        text += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return text + "'";
}

} // namespace

LoopFileSystem::LoopFileSystem(
    const std::string &folder, const std::string &type, std::uint64_t bytes)
    : m_folder(folder)
    , m_image(folder + ".img")
{
    if (::geteuid() != 0) {
        m_error = "loop mounts need root; this test runs as root in CI";
        return;
    }
    if (run("command -v mkfs." + type) != 0) {
        m_error = "mkfs." + type + " is not installed (scripts/setup.sh installs it)";
        return;
    }
    if (::access("/dev/loop-control", R_OK | W_OK) != 0) {
        m_error = "no loop devices here (/dev/loop-control)";
        return;
    }
    const int fd = ::open(m_image.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    // ftruncate only sets the length, so the image takes disk space only as the file system writes
    // to it.
    const bool sized = fd >= 0 && ::ftruncate(fd, static_cast<off_t>(bytes)) == 0;
    if (fd >= 0)
        ::close(fd);
    if (!sized) {
        m_error = "cannot make the image file: " + std::string(std::strerror(errno));
        return;
    }
    if (run("mkfs." + type + " -q -f " + quoted(m_image)) != 0) {
        m_error = "mkfs." + type + " failed on the image file";
        return;
    }
    if (::mkdir(folder.c_str(), 0755) != 0 && errno != EEXIST) {
        m_error = std::string("mkdir: ") + std::strerror(errno);
        return;
    }
    if (run("mount -o loop -t " + type + " " + quoted(m_image) + " " + quoted(folder)) != 0) {
        m_error = "the system refused to loop-mount a " + type + " image";
        return;
    }
    m_mounted = true;
}

LoopFileSystem::~LoopFileSystem()
{
    // The loop device is set to clear itself once the file system lets it go.
    if (m_mounted)
        ::umount2(m_folder.c_str(), MNT_DETACH);
    ::unlink(m_image.c_str());
}
