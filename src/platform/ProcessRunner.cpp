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

extern char **environ;

namespace {

using Clock = std::chrono::steady_clock;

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

    pid_t pid = -1;
    if (const int rc = spawnChild(request, pipes, &pid); rc != 0) {
        result.startError = rc;
        return result;
    }
    closeFd(pipes.out[1]);
    closeFd(pipes.err[1]);
    closeFd(pipes.input);
    ::fcntl(pipes.out[0], F_SETFL, O_NONBLOCK);
    ::fcntl(pipes.err[0], F_SETFL, O_NONBLOCK);

    int pidFd = openPidFd(pid);
    const Clock::time_point deadline = Clock::now() + request.timeLimit;
    std::array<char, 65536> buffer;
    bool exited = false;
    int waitStatus = 0;
    bool killed = false;

    // Both streams are read while the tool runs; the run is over when the child has ended and
    // both pipes are at end of file (or at the deadline, whichever comes first).
    for (;;) {
        if (!exited && ::waitpid(pid, &waitStatus, WNOHANG) == pid)
            exited = true;
        if (exited && pipes.out[0] < 0 && pipes.err[0] < 0)
            break;
        const auto remaining
            = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (remaining.count() <= 0) {
            result.status = ProcessResult::Status::TimedOut;
            killed = true;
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
        // An interrupted or failed poll only means another round; the deadline bounds the loop.
        ::poll(fds.data(), count, static_cast<int>(std::min(timeout, 60'000LL)));

        if (pipes.out[0] >= 0 && !drain(pipes.out[0], &result.standardOutput, buffer))
            closeFd(pipes.out[0]);
        if (pipes.err[0] >= 0 && !drain(pipes.err[0], nullptr, buffer))
            closeFd(pipes.err[0]);
        if (result.standardOutput.size() > request.maxOutputBytes) {
            result.status = ProcessResult::Status::OutputTooLarge;
            killed = true;
            break;
        }
    }

    if (killed) {
        // The group id is the child's pid, which stays reserved while any member lives.
        ::kill(-pid, SIGKILL);
        qCInfo(lcPlatform, "%s %s: stopped and killed", request.program.c_str(),
            result.status == ProcessResult::Status::TimedOut ? "ran past its time limit"
                                                             : "printed too much output");
        if (!exited) {
            while (::waitpid(pid, &waitStatus, 0) < 0 && errno == EINTR)
                continue;
        }
        result.standardOutput.clear();
    } else if (WIFEXITED(waitStatus)) {
        result.status = ProcessResult::Status::Exited;
        result.exitCode = WEXITSTATUS(waitStatus);
    } else {
        result.status = ProcessResult::Status::Crashed;
    }
    closeFd(pidFd);
    return result;
}
