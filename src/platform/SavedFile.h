#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <system_error>

// Reads, replaces and appends to the small files the program keeps between runs (settings, hash
// cache, usage events).
// Reading never blocks and never follows a link: only a regular file is read, and only up to a
// size cap, so a FIFO, a device, a link to /dev/zero or a runaway file is refused without being
// read. Replacing writes a temporary file beside the target, checks every write, flushes it to
// the disk and only then renames it over the target: a failed save leaves the old file whole, and
// a link at the target is replaced by a regular file, its target untouched. Plain functions, safe
// on any thread; errors are returned, never logged here.
namespace SavedFile {

enum class ReadStatus {
    Read, // `text` holds the whole file
    Missing, // nothing at the path (or a folder on the way is missing)
    NotRegular, // a link, folder, FIFO, device or socket: refused unread
    TooLarge, // a regular file larger than the cap: refused unread
    Failed, // opening or reading failed (`error`)
};

struct ReadResult
{
    ReadStatus status = ReadStatus::Failed;
    std::string text;
    std::string error; // what went wrong, for a log line; empty when read
};

ReadResult read(const std::string &path, std::size_t maxSize);

// Replaces the file at `path` with `data`. Keeps the old file's permission bits when it was a
// regular file. On failure the old file (or link) is left as it was and no temporary file remains.
std::error_code replace(const std::string &path, std::string_view data);

enum class AppendStatus {
    Appended,
    NotRegular, // a FIFO, device, socket or folder at the path: refused, never opened
    Failed, // creating, opening or writing failed (`error`)
};

struct AppendResult
{
    AppendStatus status = AppendStatus::Failed;
    std::string error; // what went wrong, for a log line; empty when appended
    bool replacedLink = false; // a symbolic link stood at the path and was replaced by the file
};

// Appends `data`, whole lines each ending in a newline, to the regular file at `path` in one write
// per call as far as the kernel allows, creating the file (not its folder) when missing. The file
// only ever grows by whole lines: a partial line at its end (an append cut short by a kill) is cut
// off before writing, and so is what reached the file of a write that failed part-way (a full
// disk). A link at the path is replaced by a new file, as replace() does, its target untouched;
// anything else that is not a regular file is refused without being opened, so a FIFO never
// blocks the caller.
AppendResult appendLines(const std::string &path, std::string_view data);

} // namespace SavedFile
