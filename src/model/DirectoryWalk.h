#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <functional>
#include <string>
#include <string_view>

class MountGate;
class VisitedFolders;

// The one physical tree walk every engine uses. It reads each folder through a descriptor opened
// relative to its parent (openat with O_NOFOLLOW | O_DIRECTORY) and stats each name relative to
// that descriptor (fstatat with AT_SYMLINK_NOFOLLOW), so no entry costs a lookup of its whole
// path. Entries are handed out one by one as the folder is read: a folder of a million files is
// never held in memory. Links are never followed, a folder on a virtual file system (proc, sysfs,
// ...) is never shown nor entered, and a folder is entered at most once per set of claims (or, with
// none, never inside itself). At most a few folders per walk are held open whatever the depth:
// deeper ones make the oldest give their descriptor back, and a folder whose descriptor was given
// back is opened again through its parent and checked to be the same folder when the walk returns
// to it. Paths may be longer than PATH_MAX: nothing below the start is reached by its whole path.
// Runs on the calling thread; any number of walks may run at once.
namespace DirectoryWalk {

enum class Kind {
    Directory, // before its contents; the visitor decides whether it is entered
    DirectoryDone, // after the contents of a folder the walk entered and read to its end
    File, // a regular file
    Other, // a link (never followed), a device, a FIFO or a socket
    Unreadable, // a folder the walk was to enter that could not be opened or read to its end
    NoStat, // an entry whose status could not be read
};

enum class Step {
    Enter, // for a Directory: walk its contents; for any other entry: go on
    Skip, // for a Directory: pass over it
    Stop, // end the whole walk here
};

struct Entry
{
    Kind kind = Kind::Other;
    const std::string &path; // the whole path: the start as given, then a "/" and each name
    std::string_view name; // the last name; the walk's start goes by the whole path given
    const struct stat *info
        = nullptr; // null for Unreadable, NoStat, DirectoryDone and entries not stat-ed
    int depth = 0; // 0 for the walk's start
    int error = 0; // errno of an Unreadable or NoStat entry
};

using Visitor = std::function<Step(const Entry &entry)>;

enum class StatFiles {
    Yes, // every regular file comes with its status
    No, // files typed by the folder listing come without it (directories always have theirs)
    All, // every entry comes with its status: links and special files too
};

struct Options
{
    StatFiles statFiles = StatFiles::Yes;
    // Not owned; shared by the walks of one tree. A folder is entered only if this claims it.
    VisitedFolders *visited = nullptr;
    // The start is a folder another walk already showed, decided on and claimed (work handed
    // over): it is entered without being shown again, if it still has this identity.
    bool startIsDecided = false;
    dev_t startDevice = 0;
    ino_t startInode = 0;
    // The decided start's descriptor, opened and checked by the walk that handed it over; the
    // walk takes it and closes it. -1: the start is opened by its path (of any length).
    int startFolder = -1;
    // The depth the start's own entries are shown at (a handed-over folder keeps its true depth).
    int startDepth = 0;
    // Asked for each folder below the start once it is claimed and opened, with its descriptor
    // `fd`: true takes the folder and the descriptor away from this walk (another walk enters it,
    // as a decided start), false lets this walk enter it. Asked too, with `fd` -1, for any folder
    // (the start too) the process has no descriptor left to open: true takes it to be walked
    // later, false makes this walk report it unreadable.
    std::function<bool(const Entry &folder, int fd)> handOver;
    // Folders held open at once; 0 takes a share of the process's descriptor limit.
    int maxOpenFolders = 0;
    // Not owned; shared by the walks of one scan. Null: no look first. An entry the walk is to
    // stat (the start too) that the gate says did not answer is neither stat-ed nor entered: it
    // comes as Unreadable with ETIMEDOUT.
    const MountGate *mounts = nullptr;
};

// Walks `start` in pre-order (a folder's contents between its Directory and DirectoryDone
// entries). Returns false when the visitor stopped it.
bool walk(const std::string &start, const Options &options, const Visitor &visit);

// The folders one walk holds open at most under the current descriptor limit.
int defaultMaxOpenFolders();

} // namespace DirectoryWalk
