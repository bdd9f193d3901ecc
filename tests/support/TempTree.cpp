#include "support/TempTree.h"

#include <fcntl.h>
#include <fts.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <vector>

namespace {

[[noreturn]] void fail(const std::string &what, const std::string &path)
{
    throw std::runtime_error(what + " " + path + ": " + std::strerror(errno));
}

void check(int rc, const char *what, const std::string &path)
{
    if (rc != 0)
        fail(what, path);
}

// Makes every folder below `root` enterable and writable again, so removal cannot stall on a
// folder a test locked. Physical walk: links are never followed.
void unlockTree(const std::string &root)
{
    std::vector<char> buffer(root.begin(), root.end());
    buffer.push_back('\0');
    char *roots[] = { buffer.data(), nullptr };
    FTS *fts = fts_open(roots, FTS_PHYSICAL | FTS_NOCHDIR, nullptr);
    if (!fts)
        return;
    while (FTSENT *entry = fts_read(fts)) {
        if (entry->fts_info == FTS_D || entry->fts_info == FTS_DNR)
            ::chmod(entry->fts_accpath, 0700);
    }
    fts_close(fts);
}

} // namespace

TempTree::TempTree()
    : TempTree(Holds::Files)
{
}

TempTree::TempTree(Holds holds)
{
    // Room for the tree's own folder and a socket's name or two folders below it.
    constexpr std::size_t SocketRoom = sizeof(sockaddr_un::sun_path) - 1 - 48;
    const char *variable = std::getenv("TMPDIR");
    std::string base = variable && *variable ? variable : "/tmp";
    if (holds == Holds::Sockets && base.size() > SocketRoom)
        base = "/tmp";
    std::string pattern = base + "/quillbay-test-XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (!mkdtemp(buffer.data()))
        fail("mkdtemp", pattern);
    // realpath, so paths the code under test resolves compare equal to ours.
    char *resolved = realpath(buffer.data(), nullptr);
    m_root = resolved ? resolved : buffer.data();
    std::free(resolved);
}

TempTree::~TempTree()
{
    unlockTree(m_root);
    std::error_code ignored;
    std::filesystem::remove_all(m_root, ignored);
}

std::string TempTree::path(std::string_view relative) const
{
    if (relative.empty())
        return m_root;
    return m_root + "/" + std::string(relative);
}

void TempTree::makeParents(std::string_view relative)
{
    const auto slash = relative.rfind('/');
    if (slash != std::string_view::npos)
        dir(relative.substr(0, slash));
}

// Made one name at a time through descriptors, so a tree may be deeper than the kernel takes in
// one path. Returns the last folder's descriptor (the caller closes it).
int TempTree::openFolder(std::string_view relative) const
{
    int current = ::open(m_root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (current < 0)
        fail("open", m_root);
    std::size_t start = 0;
    while (start < relative.size()) {
        std::size_t end = relative.find('/', start);
        if (end == std::string_view::npos)
            end = relative.size();
        const std::string name(relative.substr(start, end - start));
        start = end + 1;
        if (name.empty() || name == ".")
            continue;
        if (::mkdirat(current, name.c_str(), 0755) != 0 && errno != EEXIST) {
            ::close(current);
            fail("mkdir", path(relative));
        }
        const int next = ::openat(current, name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ::close(current);
        if (next < 0)
            fail("open", path(relative));
        current = next;
    }
    return current;
}

void TempTree::dir(std::string_view relative)
{
    ::close(openFolder(relative));
}

void TempTree::file(std::string_view relative, std::string_view content)
{
    const auto slash = relative.rfind('/');
    const int folder = openFolder(slash == std::string_view::npos ? "" : relative.substr(0, slash));
    const std::string full = path(relative);
    const std::string name(slash == std::string_view::npos ? relative : relative.substr(slash + 1));
    const int fd = ::openat(
        folder, name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
    ::close(folder);
    if (fd < 0)
        fail("open", full);
    size_t written = 0;
    while (written < content.size()) {
        const ssize_t n = ::write(fd, content.data() + written, content.size() - written);
        if (n <= 0) {
            ::close(fd);
            fail("write", full);
        }
        written += static_cast<size_t>(n);
    }
    ::close(fd);
}

void TempTree::fileOfSize(std::string_view relative, off_t size, char fill)
{
    file(relative, std::string(static_cast<size_t>(size), fill));
}

void TempTree::sparseFile(std::string_view relative, off_t length)
{
    file(relative);
    check(::truncate(path(relative).c_str(), length), "truncate", path(relative));
}

void TempTree::append(std::string_view relative, std::string_view content)
{
    const std::string full = path(relative);
    const int fd = ::open(full.c_str(), O_WRONLY | O_APPEND | O_NOFOLLOW);
    if (fd < 0)
        fail("open", full);
    const ssize_t n = ::write(fd, content.data(), content.size());
    ::close(fd);
    if (n != static_cast<ssize_t>(content.size()))
        fail("append", full);
}

void TempTree::hardLink(std::string_view existing, std::string_view link)
{
    makeParents(link);
    check(::link(path(existing).c_str(), path(link).c_str()), "link", path(link));
}

void TempTree::symlink(std::string_view target, std::string_view link)
{
    makeParents(link);
    check(::symlink(std::string(target).c_str(), path(link).c_str()), "symlink", path(link));
}

void TempTree::chmod(std::string_view relative, mode_t mode)
{
    check(::chmod(path(relative).c_str(), mode), "chmod", path(relative));
}

void TempTree::setMtime(std::string_view relative, time_t seconds, long nanoseconds)
{
    const timespec times[2] = { { seconds, nanoseconds }, { seconds, nanoseconds } };
    check(::utimensat(AT_FDCWD, path(relative).c_str(), times, AT_SYMLINK_NOFOLLOW), "utimensat",
        path(relative));
}

void TempTree::remove(std::string_view relative)
{
    std::error_code ignored;
    std::filesystem::remove_all(path(relative), ignored);
}
