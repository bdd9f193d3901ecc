#pragma once

#include <sys/types.h>

#include <ctime>
#include <string>
#include <string_view>

// A real directory tree in a fresh temporary folder, removed (links never followed) when the
// fixture goes away. Relative paths name entries below the root; missing parent folders are made.
// Tests run as root in CI, where permission bits do not stop reads: use injected failures for
// "unreadable" cases rather than chmod alone. dir() and file() take paths of any length (folders
// deeper than PATH_MAX); the other calls take the whole path to the kernel.
class TempTree
{
public:
    // What the tree is for. A socket's address holds at most 107 bytes of path: a tree for
    // sockets (a bus, a deaf listener) lies in TMPDIR only when that leaves room for the names
    // below it, else in /tmp, so that a long TMPDIR does not leave the socket tests without one.
    enum class Holds { Files, Sockets };

    TempTree();
    explicit TempTree(Holds holds);
    ~TempTree();
    TempTree(const TempTree &) = delete;
    TempTree &operator=(const TempTree &) = delete;

    const std::string &root() const { return m_root; }
    std::string path(std::string_view relative) const;

    void dir(std::string_view relative);
    void file(std::string_view relative, std::string_view content = {});
    // A file of `size` bytes, every byte `fill`: fully allocated.
    void fileOfSize(std::string_view relative, off_t size, char fill = 'x');
    // A file of logical length `length` with no data blocks.
    void sparseFile(std::string_view relative, off_t length);
    void append(std::string_view relative, std::string_view content);
    void hardLink(std::string_view existing, std::string_view link);
    // `target` is stored as given: relative to the link's folder, or absolute.
    void symlink(std::string_view target, std::string_view link);
    void chmod(std::string_view relative, mode_t mode);
    void setMtime(std::string_view relative, time_t seconds, long nanoseconds = 0);
    void remove(std::string_view relative);

private:
    void makeParents(std::string_view relative);
    int openFolder(std::string_view relative) const;

    std::string m_root;
};
