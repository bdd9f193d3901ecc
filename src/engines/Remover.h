#pragma once

#include "model/FileIdentity.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The calls through which the remover changes the file system, so tests can make a removal fail
// (tests run as root, where permission bits stop nothing). The default makes the real calls.
class FileSystemCalls
{
public:
    virtual ~FileSystemCalls() = default;
    virtual int openAt(int dirFd, const char *name, int flags) const;
    virtual int unlinkAt(int dirFd, const char *name, int flags) const;
    // renameat2 within one folder (`flags`: RENAME_NOREPLACE and the like).
    virtual int renameAt(int dirFd, const char *from, const char *to, unsigned flags) const;

    static const FileSystemCalls &system();
};

struct RemovalReport
{
    enum class Outcome {
        Removed, // the path is gone
        Missing, // nothing was there
        Failed, // the path, or something below it, remains
        Refused, // not the kind of entry the caller asked to remove; nothing was touched
    };
    enum class Kind { None, Directory, RegularFile, Link, Other };
    // Why a removal was refused.
    enum class Refusal {
        None,
        InvalidPath, // relative, holding a NUL byte, or naming no entry of its own ("/", "..")
        MountPoint, // another file system is mounted on the path itself
        NotARegularFile, // a folder or a device where a file was asked for
        ChangedSinceScan, // not the entry the scan saw (device, inode), or a file changed since
        LinkInPath, // a folder on the way to the entry is a link: it is not followed
    };

    Outcome outcome = Outcome::Missing;
    Kind kind = Kind::None; // what the path named when the removal started
    Refusal refusal = Refusal::None;
    // Allocated bytes the removal released: entries whose last link went (files, links, devices)
    // and the folders removed. A file that keeps another name releases nothing, nor does an entry
    // of an overlay's lower layer, nor (not to count a lower one) any folder on an overlay.
    std::int64_t removedBytes = 0;
    std::size_t remainingCount = 0; // entries that could not be removed
    std::vector<std::string> remaining; // the first few of them
    std::string error; // description of the first failure

    bool isGone() const { return outcome == Outcome::Removed; }
};

// Every permanent deletion goes through here. No link is ever followed: the entry's folder is
// reached from "/" one component at a time with O_NOFOLLOW, so a link anywhere on the way (or
// swapped in meanwhile) refuses the removal; a link as the entry is removed as a link; a folder
// is emptied through descriptors opened with O_NOFOLLOW (openat/unlinkat), so a link or a swapped
// folder inside the tree cannot lead anywhere else. Given the identity the scan saw, another
// entry at the path is refused untouched. Nothing on a file system other than the one holding the
// path's folder is touched: a path that is itself a mount point is refused, a mount inside is left.
// A folder inside the item that the user owns but cannot write (a Go module cache) is made writable
// through its own descriptor just before its entries go. Blocking; runs on the caller's (worker)
// thread. The outcome is the RemovalReport; entries inside a folder that could not be removed are
// also logged one by one (the caller logs the outcome itself).
//
// An entry that is not a folder is never unlinked by the name it was checked under: another
// process may rename something onto that name in between (an editor's atomic save, a sync
// client). It is first renamed, without replacing anything, to a private name in the same open
// folder (SetAsideMark), looked at there, and unlinked only if it is still the entry that was
// checked; otherwise it gets its name back, and if that name was taken meanwhile it stays under
// the private name, which the report gives. A process that ends in that instant leaves the entry
// under the private name, which carries its own name first so the user can tell what it is; it is
// never removed on the strength of that name alone: the next removal of a file in that folder (in
// a later run of the program) first gives such entries their own names back where those are free,
// and the scans list no entry under a private name.
//
// On a layered file system (overlayfs, fuse-overlayfs) an entry that is not a folder is not set
// aside: renaming a file of a lower layer makes the file system copy it whole into the upper layer.
// It is held open and checked instead, and unlinked under its own name (Remover.cpp says why that
// check holds there). Only what a layer lets go of counts as freed: nothing for a lower file.
namespace Remover {

// What the private name adds to the entry's own name (cut to fit), before 16 random hex digits.
inline constexpr const char *SetAsideMark = ".quillbay-deleting-";

// Whether `name` is a private name: it ends with the mark and 16 lowercase hex digits.
bool isSetAsideName(std::string_view name);

using Progress = std::function<void(double)>;

// Removes whatever `path` names: a folder with its whole contents, anything else as itself. With
// `expected`, the entry must be the one the scan saw (device and inode). For a folder with n
// entries, `progress` gets k / n after its k-th entry and 1.0 at the end.
RemovalReport removeTree(const std::string &path, const std::optional<EntryIdentity> &expected,
    const Progress &progress, const FileSystemCalls &calls = FileSystemCalls::system());

// Whether a file's status-change time must still be the scan's. Removing one name of a file
// changes it for the names left, so a cleaning that removed another name of the same file
// (device and inode) checks the rest without it.
enum class StatusChange { MustMatch, SiblingNameRemoved };

// Removes a regular file, or a link as a link; refuses anything else. With `expected`, a regular
// file must still be exactly what the scan saw (size, modification and status-change times,
// device, inode): a file rewritten in place with its modification time set back is refused too.
RemovalReport removeFile(const std::string &path, const std::optional<FileIdentity> &expected,
    const FileSystemCalls &calls = FileSystemCalls::system(),
    StatusChange statusChange = StatusChange::MustMatch);

} // namespace Remover
