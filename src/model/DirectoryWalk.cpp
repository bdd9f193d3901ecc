#include "model/DirectoryWalk.h"

#include "model/MountGate.h"
#include "model/VisitedFolders.h"
#include "platform/LongPath.h"
#include "platform/VirtualFileSystems.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <vector>

namespace {

constexpr int OpenFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK;
constexpr int FewestOpenFolders = 4;
constexpr int MostOpenFolders = 32;

bool isSameFolder(int fd, dev_t device, ino_t inode)
{
    struct stat info = {};
    return ::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode) && info.st_dev == device
        && info.st_ino == inode;
}

bool isOutOfDescriptors(int error)
{
    return error == EMFILE || error == ENFILE;
}

using DirectoryWalk::Entry;
using DirectoryWalk::Kind;
using DirectoryWalk::Step;

class Walker
{
public:
    Walker(const DirectoryWalk::Options &options, const DirectoryWalk::Visitor &visit)
        : m_options(options)
        , m_visit(visit)
        , m_maxOpen(options.maxOpenFolders > 0 ? options.maxOpenFolders
                                               : DirectoryWalk::defaultMaxOpenFolders())
    {
    }

    ~Walker()
    {
        for (Frame &frame : m_frames) {
            if (frame.dir)
                ::closedir(frame.dir);
        }
    }

    Walker(const Walker &) = delete;
    Walker &operator=(const Walker &) = delete;

    bool run(const std::string &start)
    {
        m_path = start;
        if (m_options.startIsDecided) {
            const int fd = m_options.startFolder >= 0 ? m_options.startFolder : openDecidedStart();
            if (fd < 0)
                return !m_stopped;
            push(fd, 0, m_options.startDevice, m_options.startInode);
        } else {
            if (!answers()) {
                emitError(Kind::Unreadable, ETIMEDOUT, 0);
                return !m_stopped;
            }
            const PathAt at(start);
            struct stat info = {};
            if (!at.isReachable()
                || ::fstatat(at.folder(), at.rest(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
                emitError(Kind::NoStat, at.isReachable() ? errno : at.error(), 0);
                return !m_stopped;
            }
            handle(at.folder(), at.rest(), info, 0);
        }
        readFrames();
        return !m_stopped;
    }

private:
    // A decided start handed over without a descriptor: opened by its path and checked to be the
    // folder that was decided on. -1 once it was reported or taken for later.
    int openDecidedStart()
    {
        const PathAt at(m_path);
        const int fd = at.isReachable() ? openFolder(at.folder(), at.rest()) : -1;
        const int error = at.isReachable() ? errno : at.error();
        if (fd < 0) {
            struct stat info = {};
            info.st_mode = S_IFDIR;
            info.st_dev = m_options.startDevice;
            info.st_ino = m_options.startInode;
            const Entry entry { Kind::Directory, m_path, m_path, &info, shown(0), 0 };
            if (!takenForLater(entry, error))
                emitError(Kind::Unreadable, error, 0);
            return -1;
        }
        if (!isSameFolder(fd, m_options.startDevice, m_options.startInode)) {
            ::close(fd); // replaced since it was handed over
            emitError(Kind::Unreadable, ESTALE, 0);
            return -1;
        }
        return fd;
    }

    // A folder that could not be opened for want of descriptors goes to whoever takes it for
    // later, if anyone does.
    bool takenForLater(const Entry &folder, int error) const
    {
        return isOutOfDescriptors(error) && m_options.handOver && m_options.handOver(folder, -1);
    }

    struct Frame
    {
        DIR *dir = nullptr; // null while its descriptor is given back
        long position = 0; // where reading goes on once it is opened again
        std::size_t pathLength = 0;
        std::size_t nameOffset = 0; // where its name starts in the path
        dev_t device = 0;
        ino_t inode = 0;
    };

    void readFrames()
    {
        while (!m_frames.empty() && !m_stopped) {
            const std::size_t top = m_frames.size() - 1;
            if (!m_frames[top].dir && !reopen(top)) {
                emitError(Kind::Unreadable, errno != 0 ? errno : ESTALE, static_cast<int>(top));
                pop(false);
                continue;
            }
            errno = 0;
            const dirent *item = ::readdir(m_frames[top].dir);
            if (!item) {
                const int error = errno;
                if (error != 0)
                    emitError(Kind::Unreadable, error, static_cast<int>(top));
                pop(error == 0);
                continue;
            }
            const char *name = item->d_name;
            if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0')))
                continue;
            const std::size_t base = m_frames[top].pathLength;
            if (base == 0 || m_path[base - 1] != '/')
                m_path += '/';
            m_path += name;
            visitChild(top, name, item->d_type);
            if (m_frames.size() == top + 1)
                m_path.resize(base);
        }
    }

    void visitChild(std::size_t parent, const char *name, unsigned char type)
    {
        const int depth = static_cast<int>(parent) + 1;
        const bool needsStat = type == DT_DIR || type == DT_UNKNOWN
            || m_options.statFiles == DirectoryWalk::StatFiles::All
            || (type == DT_REG && m_options.statFiles == DirectoryWalk::StatFiles::Yes);
        if (!needsStat) {
            const Entry entry { type == DT_REG ? Kind::File : Kind::Other, m_path, name, nullptr,
                shown(depth), 0 };
            if (m_visit(entry) == Step::Stop)
                m_stopped = true;
            return;
        }
        if (!answers()) {
            emitError(Kind::Unreadable, ETIMEDOUT, depth);
            return;
        }
        struct stat info = {};
        if (::fstatat(::dirfd(m_frames[parent].dir), name, &info, AT_SYMLINK_NOFOLLOW) != 0) {
            const Entry entry { Kind::NoStat, m_path, name, nullptr, shown(depth), errno };
            if (m_visit(entry) == Step::Stop)
                m_stopped = true;
            return;
        }
        handle(::dirfd(m_frames[parent].dir), name, info, depth);
    }

    // One stat-ed entry: shown, and entered when it is a folder the visitor and the claims let in.
    void handle(int parentFd, const char *name, const struct stat &info, int depth)
    {
        const std::string_view shownName = depth == 0 ? std::string_view(m_path) : name;
        if (!S_ISDIR(info.st_mode)) {
            const Entry entry { S_ISREG(info.st_mode) ? Kind::File : Kind::Other, m_path, shownName,
                &info, shown(depth), 0 };
            if (m_visit(entry) == Step::Stop)
                m_stopped = true;
            return;
        }
        const bool crossesDevice = depth == 0 || m_frames.back().device != info.st_dev;
        if (crossesDevice && VirtualFileSystems::isVirtual(m_path.c_str()))
            return;
        const Entry entry { Kind::Directory, m_path, shownName, &info, shown(depth), 0 };
        const Step step = m_visit(entry);
        if (step == Step::Stop) {
            m_stopped = true;
            return;
        }
        if (step == Step::Skip || !claim(info))
            return;
        const int fd = openFolder(parentFd, name);
        if (fd < 0) {
            const int error = errno;
            if (!takenForLater(entry, error))
                emitError(Kind::Unreadable, error, depth);
            return;
        }
        // Replaced between the stat and the open: not the folder that was decided on.
        if (!isSameFolder(fd, info.st_dev, info.st_ino)) {
            ::close(fd);
            emitError(Kind::Unreadable, ESTALE, depth);
            return;
        }
        // Handed over open: the walk that takes it never looks its path up again.
        if (depth > 0 && m_options.handOver && m_options.handOver(entry, fd))
            return;
        push(fd, depth, info.st_dev, info.st_ino);
    }

    bool claim(const struct stat &info)
    {
        if (m_options.visited)
            return m_options.visited->claim(info.st_dev, info.st_ino);
        // Without claims, a bind mount of an ancestor still never walks in a circle.
        return std::none_of(m_frames.begin(), m_frames.end(), [&info](const Frame &frame) {
            return frame.device == info.st_dev && frame.inode == info.st_ino;
        });
    }

    void push(int fd, int depth, dev_t device, ino_t inode)
    {
        DIR *dir = ::fdopendir(fd);
        if (!dir) {
            const int error = errno;
            ::close(fd);
            emitError(Kind::Unreadable, error, depth);
            return;
        }
        Frame frame;
        frame.dir = dir;
        frame.pathLength = m_path.size();
        if (depth > 0) {
            const std::size_t parentLength = m_frames.back().pathLength;
            frame.nameOffset = m_path[parentLength] == '/' ? parentLength + 1 : parentLength;
        }
        frame.device = device;
        frame.inode = inode;
        m_frames.push_back(frame);
        ++m_open;
    }

    void pop(bool readToEnd)
    {
        Frame &frame = m_frames.back();
        if (frame.dir) {
            ::closedir(frame.dir);
            --m_open;
        }
        const int depth = static_cast<int>(m_frames.size()) - 1;
        if (readToEnd) {
            const std::string_view name = depth == 0
                ? std::string_view(m_path)
                : std::string_view(m_path).substr(frame.nameOffset);
            const Entry entry { Kind::DirectoryDone, m_path, name, nullptr, shown(depth), 0 };
            if (m_visit(entry) == Step::Stop)
                m_stopped = true;
        }
        m_frames.pop_back();
        if (!m_frames.empty())
            m_path.resize(m_frames.back().pathLength);
    }

    // openat with room made first: past the walk's share, or when the process is out of
    // descriptors, the oldest open folder gives its descriptor back.
    int openFolder(int parentFd, const char *name, std::size_t protect = SIZE_MAX)
    {
        if (m_open >= m_maxOpen)
            releaseOldest(protect);
        for (;;) {
            const int fd = ::openat(parentFd, name, OpenFlags);
            if (fd >= 0 || !isOutOfDescriptors(errno) || !releaseOldest(protect))
                return fd;
        }
    }

    // Gives back the descriptor of the open folder nearest the start, never the one being read
    // (the last) nor `protect`. False when there is none to give.
    bool releaseOldest(std::size_t protect)
    {
        for (std::size_t i = 0; i + 1 < m_frames.size(); ++i) {
            Frame &frame = m_frames[i];
            if (!frame.dir || i == protect)
                continue;
            frame.position = ::telldir(frame.dir);
            ::closedir(frame.dir);
            frame.dir = nullptr;
            --m_open;
            return true;
        }
        return false;
    }

    // Opens frame `index` again through its nearest open ancestor (or, with none, the start's
    // path), each folder on the way checked by identity; the folders just above it stay open for
    // the walk's way back. errno tells the cause of a failure.
    bool reopen(std::size_t index)
    {
        std::size_t from = index;
        while (from > 0 && !m_frames[from - 1].dir)
            --from;
        int current = AT_FDCWD;
        bool owned = false;
        std::size_t currentIndex = SIZE_MAX;
        if (from > 0) {
            currentIndex = from - 1;
            current = ::dirfd(m_frames[currentIndex].dir);
        }
        const std::size_t keepFrom
            = index - std::min(index, static_cast<std::size_t>(m_maxOpen / 2));
        std::string name;
        for (std::size_t i = from; i <= index; ++i) {
            Frame &frame = m_frames[i];
            name.assign(m_path, frame.nameOffset, frame.pathLength - frame.nameOffset);
            int fd = -1;
            int error = 0;
            if (i == 0) {
                // The start goes by its whole path, which may be longer than one call takes.
                const PathAt at(name);
                fd = at.isReachable() ? openFolder(at.folder(), at.rest(), currentIndex) : -1;
                error = at.isReachable() ? errno : at.error();
            } else {
                fd = openFolder(current, name.c_str(), currentIndex);
                error = errno;
            }
            if (owned)
                ::close(current);
            owned = false;
            if (fd < 0) {
                errno = error;
                return false;
            }
            if (!isSameFolder(fd, frame.device, frame.inode)) {
                ::close(fd);
                errno = ESTALE;
                return false;
            }
            if (i < keepFrom) {
                current = fd;
                owned = true;
                currentIndex = SIZE_MAX;
                continue;
            }
            DIR *dir = ::fdopendir(fd);
            if (!dir) {
                ::close(fd);
                return false;
            }
            ::seekdir(dir, frame.position);
            frame.dir = dir;
            ++m_open;
            current = fd;
            currentIndex = i;
        }
        return true;
    }

    int shown(int depth) const { return depth + m_options.startDepth; }

    // Whether the entry at hand may be stat-ed: a mount point whose server stopped answering
    // would hold the walk in that call for ever.
    bool answers() const { return !m_options.mounts || m_options.mounts->answers(m_path); }

    void emitError(Kind kind, int error, int depth)
    {
        const std::string_view name = depth == 0
            ? std::string_view(m_path)
            : std::string_view(m_path).substr(m_path.rfind('/') + 1);
        const Entry entry { kind, m_path, name, nullptr, shown(depth), error };
        if (m_visit(entry) == Step::Stop)
            m_stopped = true;
    }

    const DirectoryWalk::Options &m_options;
    const DirectoryWalk::Visitor &m_visit;
    const int m_maxOpen;
    std::string m_path; // the path of the entry at hand
    std::vector<Frame> m_frames; // the folders being read, the start first
    int m_open = 0;
    bool m_stopped = false;
};

} // namespace

namespace DirectoryWalk {

int defaultMaxOpenFolders()
{
    struct rlimit limit = {};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return MostOpenFolders;
    // Many walks run at once, beside hashing and the rest of the process: each takes a small share.
    const auto share = static_cast<long long>(limit.rlim_cur / 64);
    return static_cast<int>(std::clamp<long long>(share, FewestOpenFolders, MostOpenFolders));
}

bool walk(const std::string &start, const Options &options, const Visitor &visit)
{
    Walker walker(options, visit);
    return walker.run(start);
}

} // namespace DirectoryWalk
