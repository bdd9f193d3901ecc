/*
 * Mounts the hung-fuse program on a folder and watches it. The constructor first detaches mounts
 * left by dead tests, then spawns the daemon with one pipe for its standard input and one for its
 * output, and polls until the folder becomes a mount point or ten seconds pass. readOutput
 * collects the daemon's output into m_printed, where waitForHungCall looks for the "blocked" lines
 * the daemon prints as each call hangs. The destructor kills and reaps the daemon before it
 * detaches the mount and closes both pipe ends.
 */
#include "support/HungFuse.h"

#include <QDeadlineTimer>
#include <QThread>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fstream>
#include <sstream>
#include <vector>

extern char **environ;

namespace {

// The name every mount of the fixture has as its source, followed by its test's process id.
constexpr std::string_view SourcePrefix = "hung-fuse-test-";

// Cuts at the last slash: "/mnt/x" gives "/mnt", and "/x", whose only slash is its first
// character, gives "/".
std::string parentOf(const std::string &path)
{
    const auto slash = path.rfind('/');
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

// A folder is a mount point when it lies on another device than its parent, which avoids reading
// the mount table.
bool isMountPoint(const std::string &folder)
{
    struct stat self
    {
    };
    struct stat parent
    {
    };
    return ::stat(folder.c_str(), &self) == 0 && ::stat(parentOf(folder).c_str(), &parent) == 0
        && self.st_dev != parent.st_dev;
}

// A field of the mount table with its octal escapes ("\040" for a space) undone.
std::string unescaped(const std::string &field)
{
    std::string text;
    for (std::size_t i = 0; i < field.size(); ++i) {
        // Decodes three octal digits after a backslash: "a\040b" becomes "a b", because 040 is
        // code 32, a space.
        if (field[i] == '\\' && i + 3 < field.size()) {
            text += static_cast<char>(std::stoi(field.substr(i + 1, 3), nullptr, 8));
            i += 3;
        } else {
            text += field[i];
        }
    }
    return text;
}

} // namespace

void HungFuse::detachOrphanedMounts()
{
    std::ifstream table("/proc/self/mountinfo");
    std::string line;
    while (std::getline(table, line)) {
        // "<id> <parent> <major:minor> <root> <mount point> <options> ... - <type> <source> ..."
        std::istringstream fields(line);
        std::string id, parent, device, root, mountPoint, field;
        fields >> id >> parent >> device >> root >> mountPoint;
        // Skips the optional fields up to the "-" separator, whose count varies from line to line,
        // so that type and source are read from their right places.
        while (fields >> field && field != "-") { }
        std::string type, source;
        fields >> type >> source;
        if (type.rfind("fuse", 0) != 0 || source.rfind(SourcePrefix, 0) != 0)
            continue;
        const pid_t owner = static_cast<pid_t>(std::stol(source.substr(SourcePrefix.size())));
        // A mount stays when it is this process's own, when its owner still runs, or when kill
        // fails with an error other than ESRCH, such as EPERM for another user's process. Only an
        // owner known to be gone frees its mount.
        if (owner == ::getpid() || ::kill(owner, 0) == 0 || errno != ESRCH)
            continue;
        ::umount2(unescaped(mountPoint).c_str(), MNT_DETACH);
    }
}

HungFuse::HungFuse(const std::string &folder, Listing listing)
    : m_folder(folder)
{
    const std::string program = QB_HUNG_FUSE;
    if (program.empty()) {
        m_error = "the tests were built without libfuse3 (install fuse3 and libfuse3-dev)";
        return;
    }
    if (::access("/dev/fuse", R_OK | W_OK) != 0) {
        m_error = "/dev/fuse is missing or not usable here (needs the fuse3 package and root)";
        return;
    }
    detachOrphanedMounts();
    // Passed as fsname, this becomes the source that detachOrphanedMounts reads back from the
    // mount table.
    const std::string source = std::string(SourcePrefix) + std::to_string(::getpid());
    std::vector<std::string> arguments = { program };
    if (listing == Listing::Untyped)
        arguments.emplace_back("--untyped");
    for (const std::string &argument :
        { std::string("-o"), "fsname=" + source + ",noforget", std::string("-f"), folder })
        arguments.push_back(argument);
    std::vector<char *> argv;
    for (std::string &argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);

    int input[2] = { -1, -1 };
    int output[2] = { -1, -1 };
    // Close-on-exec keeps these pipes out of other children, and dup2 in the spawned process gives
    // its standard streams copies without the flag, so those copies survive the exec.
    if (::pipe2(input, O_CLOEXEC) != 0 || ::pipe2(output, O_CLOEXEC) != 0) {
        m_error = "no pipe for hung-fuse";
        return;
    }
    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init(&actions);
    // Its standard input stays open while this process lives: it ends when the test dies.
    ::posix_spawn_file_actions_adddup2(&actions, input[0], STDIN_FILENO);
    ::posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
    ::posix_spawn_file_actions_adddup2(&actions, output[1], STDERR_FILENO);
    const int spawned
        = ::posix_spawn(&m_daemon, program.c_str(), &actions, nullptr, argv.data(), environ);
    ::posix_spawn_file_actions_destroy(&actions);
    ::close(input[0]);
    ::close(output[1]);
    // The daemon's ends are closed here, so m_output reaches end of file once the daemon exits,
    // and the daemon's input ends once this process closes m_input or dies.
    m_input = input[1];
    m_output = output[0];
    if (spawned != 0) {
        m_daemon = -1;
        m_error = std::string("hung-fuse did not start: ") + std::strerror(spawned);
        return;
    }
    const QDeadlineTimer deadline(10'000);
    // Polls every 20 ms for at most ten seconds. A daemon that exits early is reaped at once and
    // ends the wait.
    while (!isMountPoint(folder) && !deadline.hasExpired()) {
        if (::waitpid(m_daemon, nullptr, WNOHANG) == m_daemon) {
            m_daemon = -1; // ended, and reaped: its id may be another's now
            break;
        }
        QThread::msleep(20);
    }
    m_mounted = isMountPoint(folder);
    if (!m_mounted) {
        readOutput(std::chrono::milliseconds(0));
        m_error = "could not mount: " + m_printed;
    }
}

HungFuse::~HungFuse()
{
    if (m_daemon > 0) {
        // The kernel fails every call still waiting on the file system when its process dies.
        ::kill(m_daemon, SIGKILL);
        ::waitpid(m_daemon, nullptr, 0);
    }
    // The mount is detached only after the daemon is gone, so calls hung in it have already
    // failed; MNT_DETACH succeeds even while something inside is still open.
    if (m_mounted)
        ::umount2(m_folder.c_str(), MNT_DETACH);
    if (m_input >= 0)
        ::close(m_input);
    if (m_output >= 0)
        ::close(m_output);
}

bool HungFuse::readOutput(std::chrono::milliseconds limit)
{
    pollfd ready { m_output, POLLIN, 0 };
    // With nothing to read within the limit, or a poll error, this returns true while the pipe is
    // open, because the daemon may still print.
    if (m_output < 0 || ::poll(&ready, 1, static_cast<int>(limit.count())) <= 0)
        return m_output >= 0;
    char buffer[4096];
    const ssize_t got = ::read(m_output, buffer, sizeof buffer);
    // Zero is end of file: every write end is closed, so the daemon has exited.
    if (got <= 0)
        return false;
    m_printed.append(buffer, static_cast<std::size_t>(got));
    return true;
}

bool HungFuse::waitForHungCall(std::chrono::milliseconds limit)
{
    const QDeadlineTimer deadline(limit.count());
    for (;;) {
        // Only whole lines are taken, and a trailing partial line is kept for the next read. Lines
        // that do not start with "blocked " are dropped. With "ok\nblocked read /file.bin\nbl",
        // "ok" is dropped, the second line returns true, and "bl" stays.
        for (std::size_t end = m_printed.find('\n'); end != std::string::npos;
             end = m_printed.find('\n')) {
            const bool blocked = m_printed.rfind("blocked ", 0) == 0;
            m_printed.erase(0, end + 1);
            if (blocked)
                return true;
        }
        if (deadline.hasExpired())
            return false;
        // Reads in slices of at most 100 ms, so the deadline is checked at least that often.
        if (!readOutput(std::chrono::milliseconds(std::min<qint64>(deadline.remainingTime(), 100))))
            QThread::msleep(10); // the process has ended: only the deadline is left
    }
}
