#include "platform/SavedFile.h"

#include "platform/PathComponents.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <optional>

namespace {

std::error_code lastError()
{
    return { errno, std::generic_category() };
}

std::string kindOf(mode_t mode)
{
    if (S_ISLNK(mode))
        return "a symbolic link";
    if (S_ISDIR(mode))
        return "a folder";
    if (S_ISFIFO(mode))
        return "a FIFO";
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return "a device";
    if (S_ISSOCK(mode))
        return "a socket";
    return "not a regular file";
}

std::string parentOf(const std::string &path)
{
    const auto slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// What temporaryName() puts after the target's name, before the pid.
constexpr std::string_view TemporaryMarker = ".tmp-";

// A fresh name beside `path`: "<name>.tmp-<pid>-<count>-<ticks>". O_EXCL at creation settles
// any clash; the pid tells which process may still be writing it.
std::string temporaryName(const std::string &path)
{
    static std::atomic<unsigned long> counter { 0 };
    const auto ticks = static_cast<unsigned long long>(
        std::chrono::steady_clock::now().time_since_epoch().count());
    return path + std::string(TemporaryMarker) + std::to_string(::getpid()) + "-"
        + std::to_string(++counter) + "-" + std::to_string(ticks % 1'000'000'007ULL);
}

// The pid in a temporary's name after "<name>.tmp-"; nothing when the rest is not exactly
// "<pid>-<count>-<ticks>".
std::optional<pid_t> temporaryWriter(std::string_view rest)
{
    std::string_view numbers[3];
    for (std::string_view &number : numbers) {
        const std::size_t dash = &number == &numbers[2] ? rest.size() : rest.find('-');
        if (dash == std::string_view::npos)
            return std::nullopt;
        number = rest.substr(0, dash);
        rest.remove_prefix(std::min(rest.size(), dash + 1));
        if (number.empty() || !std::all_of(number.begin(), number.end(), [](char c) {
                return c >= '0' && c <= '9';
            }))
            return std::nullopt;
    }
    pid_t pid = 0;
    const char *last = numbers[0].data() + numbers[0].size();
    const auto [end, error] = std::from_chars(numbers[0].data(), last, pid);
    if (error != std::errc() || end != last || pid <= 0)
        return std::nullopt;
    return pid;
}

bool isRunning(pid_t pid)
{
    return ::kill(pid, 0) == 0 || errno == EPERM;
}

// A temporary younger than this may belong to a save still under way in a process this one
// cannot see (another pid namespace); a save takes well under a second.
constexpr std::time_t StaleTemporaryAge = 60;

// Removes the temporaries that saves of `path` killed half-way left beside it: only names of
// exactly our pattern for this target, regular files (a link is never touched), owned by this
// user, untouched for a minute, and written by a process that no longer runs. A live instance's
// save in progress is therefore never disturbed. Best effort: what cannot be checked stays.
void removeStaleTemporaries(const std::string &path)
{
    const std::string prefix = PathComponents::last(path) + std::string(TemporaryMarker);
    const int folder = ::open(parentOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0)
        return;
    DIR *entries = ::fdopendir(folder);
    if (!entries) {
        ::close(folder);
        return;
    }
    const std::time_t now = std::time(nullptr);
    while (const dirent *entry = ::readdir(entries)) {
        const std::string_view name = entry->d_name;
        if (!name.starts_with(prefix))
            continue;
        const std::optional<pid_t> writer = temporaryWriter(name.substr(prefix.size()));
        if (!writer || *writer == ::getpid())
            continue;
        struct stat seen
        {
        };
        if (::fstatat(folder, entry->d_name, &seen, AT_SYMLINK_NOFOLLOW) != 0
            || !S_ISREG(seen.st_mode) || seen.st_uid != ::geteuid()
            || now - seen.st_mtime < StaleTemporaryAge || isRunning(*writer))
            continue;
        ::unlinkat(folder, entry->d_name, 0);
    }
    ::closedir(entries);
}

std::error_code writeAll(int fd, std::string_view data)
{
    std::size_t done = 0;
    while (done < data.size()) {
        const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return lastError();
        if (n == 0) // no progress and no error: the disk took nothing more
            return std::make_error_code(std::errc::no_space_on_device);
        done += static_cast<std::size_t>(n);
    }
    return {};
}

// Cuts the file open at `fd` back to just after its last newline (to nothing when it has none):
// what follows is a line some append left unfinished. Reads only that tail, from the end.
std::error_code cutToLastWholeLine(int fd)
{
    struct stat info
    {
    };
    if (::fstat(fd, &info) != 0)
        return lastError();
    off_t end = info.st_size;
    char buffer[4096];
    while (end > 0) {
        const off_t start = std::max<off_t>(0, end - static_cast<off_t>(sizeof buffer));
        const ssize_t n = ::pread(fd, buffer, static_cast<std::size_t>(end - start), start);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return n < 0 ? lastError() : std::make_error_code(std::errc::io_error);
        const char *data = buffer;
        const char *newline
            = static_cast<const char *>(::memrchr(data, '\n', static_cast<std::size_t>(n)));
        if (newline) {
            const off_t keep = start + (newline - data) + 1;
            if (keep == info.st_size)
                return {};
            return ::ftruncate(fd, keep) == 0 ? std::error_code() : lastError();
        }
        end = start;
    }
    return info.st_size == 0 || ::ftruncate(fd, 0) == 0 ? std::error_code() : lastError();
}

} // namespace

namespace SavedFile {

ReadResult read(const std::string &path, std::size_t maxSize)
{
    ReadResult result;
    // Looked at before opening: opening a device or FIFO can itself have effects.
    struct stat seen
    {
    };
    if (::lstat(path.c_str(), &seen) != 0) {
        result.status
            = (errno == ENOENT || errno == ENOTDIR) ? ReadStatus::Missing : ReadStatus::Failed;
        result.error = std::strerror(errno);
        return result;
    }
    if (!S_ISREG(seen.st_mode)) {
        result.status = ReadStatus::NotRegular;
        result.error = kindOf(seen.st_mode);
        return result;
    }
    if (static_cast<std::uint64_t>(seen.st_size) > maxSize) {
        result.status = ReadStatus::TooLarge;
        result.error = "larger than " + std::to_string(maxSize) + " bytes ("
            + std::to_string(seen.st_size) + " bytes)";
        return result;
    }

    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY);
    if (fd < 0) {
        result.status = errno == ELOOP ? ReadStatus::NotRegular
            : errno == ENOENT          ? ReadStatus::Missing
                                       : ReadStatus::Failed;
        result.error = errno == ELOOP ? std::string("a symbolic link") : std::strerror(errno);
        return result;
    }
    // Whatever took the path's place since the look above is checked again.
    struct stat opened
    {
    };
    if (::fstat(fd, &opened) != 0) {
        result.error = std::strerror(errno);
    } else if (!S_ISREG(opened.st_mode)) {
        result.status = ReadStatus::NotRegular;
        result.error = kindOf(opened.st_mode);
    } else {
        // Read up to one byte past the cap, so a file that grew after the look is still caught.
        result.text.resize(
            std::min<std::size_t>(static_cast<std::size_t>(opened.st_size), maxSize) + 1);
        std::size_t done = 0;
        bool failed = false;
        while (done < result.text.size()) {
            const ssize_t n = ::read(fd, result.text.data() + done, result.text.size() - done);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0) {
                result.error = std::strerror(errno);
                failed = true;
                break;
            }
            if (n == 0)
                break;
            done += static_cast<std::size_t>(n);
            if (done == result.text.size() && done <= maxSize)
                result.text.resize(std::min(done * 2, maxSize + 1));
        }
        if (failed) {
            result.text.clear();
        } else if (done > maxSize) {
            result.status = ReadStatus::TooLarge;
            result.error = "larger than " + std::to_string(maxSize) + " bytes";
            result.text.clear();
        } else {
            result.text.resize(done);
            result.status = ReadStatus::Read;
        }
    }
    ::close(fd);
    if (result.status != ReadStatus::Read)
        result.text.shrink_to_fit();
    return result;
}

std::error_code replace(const std::string &path, std::string_view data)
{
    // Before writing: on a disk that filled up with them, they are the room this save needs.
    removeStaleTemporaries(path);
    std::string temporary;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temporary = temporaryName(path);
        fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
        if (fd < 0 && errno != EEXIST)
            return lastError();
    }
    if (fd < 0)
        return std::make_error_code(std::errc::file_exists);

    std::error_code error;
    struct stat old
    {
    };
    if (::lstat(path.c_str(), &old) == 0 && S_ISREG(old.st_mode))
        ::fchmod(fd, old.st_mode & 07777); // best effort: the data matters more than the bits
    error = writeAll(fd, data);
    // Some file systems report a full disk only when the data reaches it.
    if (!error && ::fsync(fd) != 0)
        error = lastError();
    if (::close(fd) != 0 && !error)
        error = lastError();
    // rename() replaces a link itself, never what it points to.
    if (!error && ::rename(temporary.c_str(), path.c_str()) != 0)
        error = lastError();
    if (error) {
        ::unlink(temporary.c_str());
        return error;
    }
    // The new name must survive a crash too; a folder that cannot be synced is no failure.
    const int folder = ::open(parentOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
    return {};
}

AppendResult appendLines(const std::string &path, std::string_view data)
{
    AppendResult result;
    struct stat seen
    {
    };
    if (::lstat(path.c_str(), &seen) == 0) {
        if (S_ISLNK(seen.st_mode)) {
            if (::unlink(path.c_str()) != 0 && errno != ENOENT) {
                result.error = std::strerror(errno);
                return result;
            }
            result.replacedLink = true;
        } else if (!S_ISREG(seen.st_mode)) {
            result.status = AppendStatus::NotRegular;
            result.error = kindOf(seen.st_mode);
            return result;
        }
    } else if (errno != ENOENT) {
        result.error = std::strerror(errno);
        return result;
    }

    // O_NOFOLLOW and O_NONBLOCK: whatever took the path's place since the look above is neither
    // followed nor waited for.
    const int fd = ::open(path.c_str(),
        O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY, 0666);
    if (fd < 0) {
        // ELOOP: a link; ENXIO: a FIFO without a reader or a device without its driver.
        result.status
            = (errno == ELOOP || errno == ENXIO) ? AppendStatus::NotRegular : AppendStatus::Failed;
        result.error = errno == ELOOP ? std::string("a symbolic link")
            : errno == ENXIO          ? std::string("a FIFO or device")
                                      : std::string(std::strerror(errno));
        return result;
    }
    struct stat opened
    {
    };
    if (::fstat(fd, &opened) != 0) {
        result.error = std::strerror(errno);
    } else if (!S_ISREG(opened.st_mode)) {
        result.status = AppendStatus::NotRegular;
        result.error = kindOf(opened.st_mode);
    } else if (const std::error_code cutError = cutToLastWholeLine(fd)) {
        // A process killed during its append left part of a line; appending onto it would join
        // two events into one line no reader can parse.
        result.error = cutError.message();
    } else if (const std::error_code error = writeAll(fd, data)) {
        // Part of the data may have reached the file (a disk that filled up half-way): the
        // partial line goes, the whole lines before it stay.
        result.error = error.message();
        cutToLastWholeLine(fd);
    } else {
        result.status = AppendStatus::Appended;
    }
    if (::close(fd) != 0 && result.status == AppendStatus::Appended) {
        result.status = AppendStatus::Failed;
        result.error = std::strerror(errno);
    }
    return result;
}

} // namespace SavedFile
