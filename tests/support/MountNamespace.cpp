/*
 * Runs the current test again as root of a fresh user and mount namespace when the caller is not
 * root. It forks a child, which unshares the namespaces, maps its own uid and gid to 0, makes
 * every mount private and execs this program with a filter for the one test. The child's output
 * comes back through one pipe, and a failed step is reported through another. The parent turns
 * that report, the child's exit status and its GoogleTest summary into a skip reason, a failure or
 * a pass.
 */
#include "support/MountNamespace.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <climits>
#include <cstring>
#include <iostream>
#include <string_view>
#include <vector>

extern char **environ;

namespace {

// What the child was doing when it gave up, before its test program started.
enum class Step : int { Unshare, Setgroups, UidMap, GidMap, Propagation, Exec };

const char *describe(Step step)
{
    switch (step) {
    case Step::Unshare:
        return "unshare(CLONE_NEWUSER | CLONE_NEWNS)";
    case Step::Setgroups:
        return "writing /proc/self/setgroups";
    case Step::UidMap:
        return "writing /proc/self/uid_map";
    case Step::GidMap:
        return "writing /proc/self/gid_map";
    case Step::Propagation:
        return "making the mounts private";
    case Step::Exec:
        return "starting the test program again";
    }
    return "?";
}

// Only async-signal-safe calls from here to the exec: the child of a process with threads runs
// them. Each step returns 0 or the errno of its failure.
int writeFile(const char *path, std::string_view text)
{
    const int fd = ::open(path, O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return errno;
    // A short write counts as a failure as well.
    const int error = ::write(fd, text.data(), text.size()) == ssize_t(text.size()) ? 0 : errno;
    ::close(fd);
    return error;
}

int orErrno(int result)
{
    return result == 0 ? 0 : errno;
}

// _exit rather than exit, so the child runs none of the parent's exit handlers and does not flush
// stdio buffers copied from the parent.
[[noreturn]] void runChild(int output, int failures, std::string_view uidMap,
    std::string_view gidMap, char *const argv[], char *const envp[])
{
    ::dup2(output, STDOUT_FILENO);
    ::dup2(output, STDERR_FILENO);
    std::array<int, 2> report = { static_cast<int>(Step::Unshare), 0 };
    const auto failed = [&report](Step step, int error) {
        report = { static_cast<int>(step), error };
        return error != 0;
    };
    // Setgroups must be set to "deny" before an unprivileged process may write gid_map, so this
    // order is needed. The steps stop at the first failure, which is recorded in report.
    if (!failed(Step::Unshare, orErrno(::unshare(CLONE_NEWUSER | CLONE_NEWNS)))
        && !failed(Step::Setgroups, writeFile("/proc/self/setgroups", "deny"))
        && !failed(Step::UidMap, writeFile("/proc/self/uid_map", uidMap))
        && !failed(Step::GidMap, writeFile("/proc/self/gid_map", gidMap))
        && !failed(Step::Propagation,
            orErrno(::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr)))) {
        ::execve(argv[0], argv, envp);
        report = { static_cast<int>(Step::Exec), errno };
    }
    // The failures pipe is close-on-exec, so after a successful exec it closes with nothing
    // written. A failed step instead writes two ints: the step and its errno.
    [[maybe_unused]] const ssize_t sent = ::write(failures, report.data(), sizeof report);
    ::_exit(127);
}

std::string readAll(int fd)
{
    std::string text;
    char buffer[4096];
    // Reads until end of file, retries on EINTR and stops on any other error.
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) != 0;) {
        if (n < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        text.append(buffer, static_cast<std::size_t>(n));
    }
    return text;
}

// The message of a skip in GoogleTest's output: the lines after "file:line: Skipped".
std::string skipMessage(const std::string &output)
{
    const std::string marker = ": Skipped\n";
    const std::size_t at = output.find(marker);
    if (at == std::string::npos)
        return "skipped";
    const std::size_t start = at + marker.size();
    // From "a.cpp:9: Skipped\nno fuse\n\n[  SKIPPED ]" this gives "no fuse". If no blank line
    // follows, it takes the rest of the output.
    return output.substr(start, output.find("\n\n", start) - start);
}

} // namespace

MountNamespaceRun runInMountNamespaceUnlessRoot()
{
    if (::geteuid() == 0)
        return {};
    const ::testing::TestInfo *test = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::string name = std::string(test->test_suite_name()) + "." + test->name();

    // Everything the child needs is built before the fork.
    char self[PATH_MAX] = {};
    if (::readlink("/proc/self/exe", self, sizeof self - 1) <= 0) {
        ADD_FAILURE() << "cannot find the test program: " << std::strerror(errno);
        return { true, {} };
    }
    std::string filter = "--gtest_filter=" + name;
    // Colour codes off, so the summary markers searched for below appear as plain text.
    std::string color = "--gtest_color=no";
    std::vector<char *> argv = { self, filter.data(), color.data(), nullptr };
    // The child is one test of its own: no shard of a larger run, no report over this one's.
    std::vector<char *> envp;
    // GoogleTest applies sharding after the filter, so a shard index could leave the one filtered
    // test outside the child's shard and run nothing.
    for (char **variable = environ; *variable; ++variable) {
        const std::string_view text = *variable;
        if (!text.starts_with("GTEST_OUTPUT=") && !text.starts_with("GTEST_SHARD_INDEX=")
            && !text.starts_with("GTEST_TOTAL_SHARDS="))
            envp.push_back(*variable);
    }
    envp.push_back(nullptr);
    // Maps one id: with euid 1000 this is "0 1000 1", so root inside the namespace is the caller
    // outside it.
    const std::string uidMap = "0 " + std::to_string(::geteuid()) + " 1";
    const std::string gidMap = "0 " + std::to_string(::getegid()) + " 1";

    int output[2];
    int failures[2];
    if (::pipe2(output, O_CLOEXEC) != 0 || ::pipe2(failures, O_CLOEXEC) != 0) {
        ADD_FAILURE() << "pipe: " << std::strerror(errno);
        return { true, {} };
    }
    const pid_t child = ::fork();
    if (child == 0)
        runChild(output[1], failures[1], uidMap, gidMap, argv.data(), envp.data());
    ::close(output[1]);
    ::close(failures[1]);
    // Empty once the exec closed the child's end: the test program runs.
    std::array<int, 2> report = {};
    // The failures pipe is read first. It ends at the exec or at the child's exit. The output pipe
    // is then read until the child exits, and only then is the child reaped.
    const std::string failure = readAll(failures[0]);
    const std::string text = readAll(output[0]);
    ::close(failures[0]);
    ::close(output[0]);
    int status = 0;
    while (child > 0 && ::waitpid(child, &status, 0) < 0 && errno == EINTR) { }
    if (child < 0) {
        ADD_FAILURE() << "fork: " << std::strerror(errno);
        return { true, {} };
    }

    // Exactly two ints means a step failed. A refused namespace step becomes a skip, but a failed
    // exec is an error of the test program, so it fails the test.
    if (failure.size() == sizeof report) {
        std::memcpy(report.data(), failure.data(), sizeof report);
        const auto step = static_cast<Step>(report[0]);
        const std::string why = std::string(describe(step)) + ": " + std::strerror(report[1]);
        if (step == Step::Exec) {
            ADD_FAILURE() << why;
            return { true, {} };
        }
        return { true,
            "mounting needs root, or a user namespace, which this system refuses (" + why + ")" };
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) {
        // Any result other than an exit status of zero with one of these two summaries fails this
        // test, and the child's output is shown.
        if (text.find("\n[  SKIPPED ] 1 test") != std::string::npos)
            return { true, "as root of a user namespace: " + skipMessage(text) };
        if (text.find("\n[  PASSED  ] 1 test.") != std::string::npos) {
            std::cout << "Ran as root of its own user and mount namespace." << std::endl;
            return { true, {} };
        }
    }
    ADD_FAILURE() << "Run again as root of its own user and mount namespace, the test "
                  << (WIFSIGNALED(status)
                             ? "was killed by signal " + std::to_string(WTERMSIG(status))
                             : "failed")
                  << ":\n"
                  << text;
    return { true, {} };
}
