#include "platform/ProcessRunner.h"

#include "platform/Logging.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <set>

extern char **environ;

namespace {

// Closes a descriptor once; -1 means closed.
void closeFd(int &fd)
{
    if (fd >= 0) {
        ::close(fd);
        fd = -1;
    }
}

// A descriptor that becomes readable when the child ends, so the wait needs no polling. Kernels
// without pidfd_open get -1, and the loop below falls back to short poll intervals.
int openPidFd(pid_t pid)
{
#ifdef SYS_pidfd_open
    return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
#else
    (void)pid;
    return -1;
#endif
}

struct Pipes
{
    int out[2] = { -1, -1 };
    int err[2] = { -1, -1 };
    int input = -1;

    ~Pipes()
    {
        for (int *fd : { &out[0], &out[1], &err[0], &err[1], &input })
            closeFd(*fd);
    }

    bool open()
    {
        return ::pipe2(out, O_CLOEXEC) == 0 && ::pipe2(err, O_CLOEXEC) == 0
            && (input = ::open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;
    }
};

// Starts the child in its own process group with the three standard streams set up. Returns 0
// or an errno; glibc reports a failed exec here as well.
int spawnChild(const ProcessRequest &request, const Pipes &pipes, pid_t *pid)
{
    std::vector<char *> argv;
    argv.reserve(request.arguments.size() + 2);
    argv.push_back(const_cast<char *>(request.program.c_str()));
    for (const std::string &argument : request.arguments)
        argv.push_back(const_cast<char *>(argument.c_str()));
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attributes);
    posix_spawn_file_actions_adddup2(&actions, pipes.input, STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, pipes.out[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, pipes.err[1], STDERR_FILENO);

    // A GUI process may ignore SIGPIPE or block signals; the tool must start with the defaults.
    sigset_t none;
    sigset_t defaults;
    sigemptyset(&none);
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawnattr_setflags(
        &attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    const int rc
        = ::posix_spawn(pid, request.program.c_str(), &actions, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    return rc;
}

// The process groups of the tools running now, so that quitting can end them from any thread.
// A group's id is its first member's pid, which stays reserved while that process is unreaped, so
// a group is listed only while its leader is unreaped: a kill through the list never reaches a
// group that reused the number.
struct RunningGroups
{
    std::mutex mutex;
    std::set<pid_t> groups;
    bool isClosed = false; // the program is quitting: no tool starts any more
};

RunningGroups &runningGroups()
{
    // Never destroyed: a worker may still end its run while the process exits.
    static RunningGroups *const groups = new RunningGroups;
    return *groups;
}

// How often a run that may be stopped, or whose clock may jump, looks again.
constexpr long long CheckIntervalMs = 10;

// Reads what is available now. Returns false at end of file or on a read error.
bool drain(int fd, std::string *sink, std::array<char, 65536> &buffer)
{
    for (;;) {
        const ssize_t n = ::read(fd, buffer.data(), buffer.size());
        if (n > 0) {
            if (sink)
                sink->append(buffer.data(), static_cast<std::size_t>(n));
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return true;
        return false;
    }
}

} // namespace

ProcessResult SystemProcessRunner::run(const ProcessRequest &request) const
{
    ProcessResult result;
    Pipes pipes;
    if (!pipes.open()) {
        result.startError = errno;
        return result;
    }

    const auto now
        = [&request] { return request.now ? request.now() : std::chrono::steady_clock::now(); };
    // Counted from before the start: whatever the tool does first happens within its time.
    const auto deadline = now() + request.timeLimit;

    RunningGroups &running = runningGroups();
    pid_t pid = -1;
    {
        // Started and listed at once: quitting either comes first and nothing starts, or finds it.
        std::lock_guard lock(running.mutex);
        if (running.isClosed) {
            result.status = ProcessResult::Status::Stopped;
            return result;
        }
        if (const int rc = spawnChild(request, pipes, &pid); rc != 0) {
            result.startError = rc;
            return result;
        }
        running.groups.insert(pid);
    }
    closeFd(pipes.out[1]);
    closeFd(pipes.err[1]);
    closeFd(pipes.input);
    ::fcntl(pipes.out[0], F_SETFL, O_NONBLOCK);
    ::fcntl(pipes.err[0], F_SETFL, O_NONBLOCK);

    const bool checksOften = request.shouldStop || request.now;
    int pidFd = openPidFd(pid);
    std::array<char, 65536> buffer;
    bool exited = false;
    bool ended = false; // the tool ran to its end; otherwise it is killed below

    // Both streams are read while the tool runs; the run is over when the child has ended and
    // both pipes are at end of file (or at the deadline, whichever comes first). The child is
    // left unreaped until the end, which keeps its group's number reserved for the kill.
    for (;;) {
        siginfo_t info {};
        if (!exited
            && ::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0
            && info.si_pid == pid)
            exited = true;
        if (exited && pipes.out[0] < 0 && pipes.err[0] < 0) {
            ended = true;
            break;
        }
        if (request.shouldStop && request.shouldStop()) {
            result.status = ProcessResult::Status::Stopped;
            break;
        }
        const auto remaining
            = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now());
        if (remaining.count() <= 0) {
            result.status = ProcessResult::Status::TimedOut;
            break;
        }

        std::array<pollfd, 3> fds {};
        nfds_t count = 0;
        for (int fd : { pipes.out[0], pipes.err[0] }) {
            if (fd >= 0)
                fds[count++] = { fd, POLLIN, 0 };
        }
        long long timeout = remaining.count() + 1;
        if (!exited && pidFd >= 0)
            fds[count++] = { pidFd, POLLIN, 0 };
        else if (!exited)
            timeout = std::min(timeout, 20LL);
        if (checksOften)
            timeout = std::min(timeout, CheckIntervalMs);
        // An interrupted or failed poll only means another round; the deadline bounds the loop.
        ::poll(fds.data(), count, static_cast<int>(std::min(timeout, 60'000LL)));

        if (pipes.out[0] >= 0 && !drain(pipes.out[0], &result.standardOutput, buffer))
            closeFd(pipes.out[0]);
        if (pipes.err[0] >= 0 && !drain(pipes.err[0], nullptr, buffer))
            closeFd(pipes.err[0]);
        if (result.standardOutput.size() > request.maxOutputBytes) {
            result.status = ProcessResult::Status::OutputTooLarge;
            break;
        }
    }

    bool quitting = false;
    {
        // Whatever is left of the group goes with the run: all of it when the tool was cut
        // short, and anything it started and left behind when it ended by itself. Unlisted
        // before the leader is reaped, so that quitting never kills a reused number.
        std::lock_guard lock(running.mutex);
        ::kill(-pid, SIGKILL);
        running.groups.erase(pid);
        quitting = running.isClosed;
    }
    int waitStatus = 0;
    while (::waitpid(pid, &waitStatus, 0) < 0 && errno == EINTR)
        continue;
    closeFd(pidFd);

    if (ended && quitting && WIFSIGNALED(waitStatus) && WTERMSIG(waitStatus) == SIGKILL) {
        // Killed by endAll(), not by a fault of its own.
        ended = false;
        result.status = ProcessResult::Status::Stopped;
    }
    if (!ended) {
        const char *why = result.status == ProcessResult::Status::TimedOut
            ? "ran past its time limit"
            : result.status == ProcessResult::Status::OutputTooLarge ? "printed too much output"
                                                                     : "was stopped";
        qCInfo(lcPlatform, "%s %s: killed with its process group", request.program.c_str(), why);
        result.standardOutput.clear();
    } else if (WIFEXITED(waitStatus)) {
        result.status = ProcessResult::Status::Exited;
        result.exitCode = WEXITSTATUS(waitStatus);
    } else {
        result.status = ProcessResult::Status::Crashed;
    }
    return result;
}

void SystemProcessRunner::endAll()
{
    RunningGroups &running = runningGroups();
    std::lock_guard lock(running.mutex);
    running.isClosed = true;
    for (const pid_t group : running.groups)
        ::kill(-group, SIGKILL);
}
