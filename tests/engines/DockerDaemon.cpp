/*
 * Starts a private dockerd whose files all live in a fresh /tmp folder, and removes it and
 * everything it left. The constructor calls start, which checks for root and both programs, clears
 * folders whose owning test process is gone, forks dockerd with its output going to a log, and
 * polls the client until the daemon answers. stop (also run when start fails) ends the daemon and
 * then calls clearFolder, which kills every process naming the folder, detaches its mounts deepest
 * first and deletes it. client runs the docker client against this daemon's socket and
 * configuration.
 */
#include "engines/DockerDaemon.h"

#include "platform/ProcessRunner.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

constexpr const char *Dockerd = "/usr/sbin/dockerd";
constexpr const char *FolderPrefix = "quillbay-dockerd-";

std::string readAll(const std::string &path)
{
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// The last lines of the daemon's log, for a skip message.
std::string logTail(const std::string &folder)
{
    const std::string log = readAll(folder + "/dockerd.log");
    std::vector<std::string> lines;
    std::istringstream stream(log);
    for (std::string line; std::getline(stream, line);)
        lines.push_back(line);
    std::string tail;
    // Keeps the last four lines: with 10 lines the loop starts at index 6, and with 3 lines it
    // starts at 0.
    for (std::size_t i = lines.size() > 4 ? lines.size() - 4 : 0; i < lines.size(); ++i)
        tail += "\n  " + lines[i];
    return tail.empty() ? " (its log is empty)" : tail;
}

bool isAlive(pid_t pid)
{
    // Signal 0 only probes whether the process exists; EPERM still counts as alive.
    if (::kill(pid, 0) != 0 && errno == ESRCH)
        return false;
    // A zombie has ended; only its parent's wait is missing.
    const std::string stat = readAll("/proc/" + std::to_string(pid) + "/stat");
    // The command name sits in parentheses and may itself contain ')', so the last one is used;
    // the state letter is two characters after it.
    const auto close = stat.rfind(')');
    // An unreadable stat (empty string) counts as alive.
    return close == std::string::npos || close + 2 >= stat.size() || stat[close + 2] != 'Z';
}

// Every process whose command line names `folder`: the daemon, its containerd and the shims of
// its containers, and nothing else.
std::vector<pid_t> processesNaming(const std::string &folder)
{
    std::vector<pid_t> found;
    std::error_code error;
    for (const auto &entry : fs::directory_iterator("/proc", error)) {
        const std::string name = entry.path().filename();
        if (name.empty() || !std::all_of(name.begin(), name.end(), ::isdigit))
            continue;
        const pid_t pid = std::atoi(name.c_str());
        // Skips this process, since its own command line may name the folder.
        if (pid == ::getpid())
            continue;
        std::string command = readAll(entry.path() / "cmdline");
        // cmdline separates arguments with NULs, and the trailing NUL also becomes a space. So a
        // folder given as the last argument still matches "folder ", while a folder whose name
        // merely begins with this one does not.
        std::replace(command.begin(), command.end(), '\0', ' ');
        if (command.find(folder + "/") != std::string::npos
            || command.find(folder + " ") != std::string::npos)
            found.push_back(pid);
    }
    return found;
}

void killProcessesNaming(const std::string &folder)
{
    const std::vector<pid_t> pids = processesNaming(folder);
    for (const pid_t pid : pids)
        ::kill(pid, SIGKILL);
    // Waits up to 100 × 50 ms = 5 s; isAlive treats zombies as ended.
    for (int i = 0; i < 100; ++i) {
        if (std::none_of(pids.begin(), pids.end(), isAlive))
            return;
        std::this_thread::sleep_for(50ms);
    }
}

// The mount points under `folder` (a container's /dev/shm, a network namespace file), deepest
// first, as /proc/self/mountinfo escapes them undone.
std::vector<std::string> mountsUnder(const std::string &folder)
{
    std::vector<std::string> mounts;
    std::istringstream info(readAll("/proc/self/mountinfo"));
    for (std::string line; std::getline(info, line);) {
        std::istringstream fields(line);
        std::string field;
        std::string point;
        // Keeps the fifth field, which is the mount point.
        for (int i = 0; i < 5 && fields >> field; ++i)
            point = field;
        std::string unescaped;
        for (std::size_t i = 0; i < point.size(); ++i) {
            // An escape is a backslash plus three octal digits, so "\040" becomes a space.
            if (point[i] == '\\' && i + 3 < point.size()) {
                unescaped += static_cast<char>(std::stoi(point.substr(i + 1, 3), nullptr, 8));
                i += 3;
            } else {
                unescaped += point[i];
            }
        }
        if (unescaped == folder || unescaped.starts_with(folder + "/"))
            mounts.push_back(unescaped);
    }
    // Longer paths first, so a nested mount is detached before the mount that contains it.
    std::sort(mounts.begin(), mounts.end(),
        [](const std::string &a, const std::string &b) { return a.size() > b.size(); });
    return mounts;
}

// Whatever a daemon of `folder` left: its processes, its mounts, then the folder.
void clearFolder(const std::string &folder)
{
    killProcessesNaming(folder);
    for (const std::string &mount : mountsUnder(folder))
        ::umount2(mount.c_str(), MNT_DETACH);
    std::error_code error;
    fs::remove_all(folder, error);
}

// Folders of daemons whose test process is gone (it crashed or was killed before its teardown).
void clearStaleDaemons()
{
    std::error_code error;
    for (const auto &entry : fs::directory_iterator("/tmp", error)) {
        const std::string name = entry.path().filename();
        if (!name.starts_with(FolderPrefix) || !entry.is_directory())
            continue;
        const std::string owner = readAll(entry.path() / "owner");
        // An empty owner file gives its writer a minute before the folder counts as stale; a
        // folder whose age cannot be read is left alone.
        if (owner.empty()) {
            // Just made by a test that has not written its owner yet.
            const auto age = fs::file_time_type::clock::now() - entry.last_write_time(error);
            if (error || age < 1min)
                continue;
        } else if (isAlive(std::atoi(owner.c_str()))) {
            continue;
        }
        clearFolder(entry.path());
    }
}

} // namespace

DockerDaemon::DockerDaemon()
{
    // stop also clears what a failed start left behind: a forked process, or a folder.
    m_skipReason = start();
    if (!m_skipReason.empty())
        stop();
}

DockerDaemon::~DockerDaemon()
{
    stop();
}

std::string DockerDaemon::start()
{
    if (::geteuid() != 0)
        return "a container daemon needs root, and this test runs as another user";
    for (const char *program : { Dockerd, DebianClient }) {
        if (::access(program, X_OK) != 0)
            return std::string(program)
                + " is missing: scripts/setup.sh installs Debian's docker.io";
    }
    clearStaleDaemons();

    // mkdtemp replaces the XXXXXX in place and creates the folder with mode 0700.
    std::string pattern = std::string("/tmp/") + FolderPrefix + "XXXXXX";
    if (!::mkdtemp(pattern.data()))
        return "no temporary folder for the daemon";
    m_folder = pattern;
    // Another test process's clearStaleDaemons reads this pid to decide whether the folder is
    // abandoned.
    std::ofstream(m_folder + "/owner") << ::getpid();
    std::ofstream(m_folder + "/daemon.json") << "{}\n";
    fs::create_directories(configFolder());

    // Socket, data root, exec root and pid file all sit in the folder; vfs storage and no bridge
    // or iptables leave the host's networking untouched.
    const std::vector<std::string> arguments { Dockerd, "--host", host(), "--config-file",
        m_folder + "/daemon.json", "--data-root", dataRoot(), "--exec-root", m_folder + "/exec",
        "--pidfile", m_folder + "/dockerd.pid", "--storage-driver=vfs", "--bridge=none",
        "--iptables=false", "--ip6tables=false", "--shutdown-timeout=2" };
    std::vector<char *> argv;
    for (const std::string &argument : arguments)
        argv.push_back(const_cast<char *>(argument.c_str()));
    argv.push_back(nullptr);
    const std::string log = m_folder + "/dockerd.log";

    m_pid = ::fork();
    if (m_pid < 0)
        return "could not start dockerd: fork failed";
    // The opened descriptors are close-on-exec, but dup2 clears that flag on 0, 1 and 2, so only
    // those reach dockerd; exit code 127 means the setup or exec failed.
    if (m_pid == 0) {
        // A process group of its own, so that a kill reaches what it started.
        ::setsid();
        const int out = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        const int in = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
        if (out >= 0 && in >= 0) {
            ::dup2(in, 0);
            ::dup2(out, 1);
            ::dup2(out, 2);
            ::execv(Dockerd, argv.data());
        }
        ::_exit(127);
    }

    const auto deadline = std::chrono::steady_clock::now() + 60s;
    while (std::chrono::steady_clock::now() < deadline) {
        int status = 0;
        // The daemon has already ended and been reaped here; m_pid is reset so stop signals no
        // reused pid.
        if (::waitpid(m_pid, &status, WNOHANG) == m_pid) {
            m_pid = -1;
            return "dockerd could not start here; the end of its log:" + logTail(m_folder);
        }
        // Each probe may take 10 s and the loop sleeps 200 ms between probes, all within the
        // one-minute deadline.
        if (client({ "version", "--format", "{{.Server.APIVersion}}" }, {}, 10s))
            return {};
        std::this_thread::sleep_for(200ms);
    }
    return "dockerd did not answer within a minute; the end of its log:" + logTail(m_folder);
}

void DockerDaemon::stop()
{
    if (m_pid > 0) {
        // A clean stop ends the containers, unmounts what they used and stops containerd.
        ::kill(m_pid, SIGTERM);
        int status = 0;
        bool ended = false;
        // Gives the clean stop up to 300 × 100 ms = 30 s.
        for (int i = 0; i < 300 && !ended; ++i) {
            ended = ::waitpid(m_pid, &status, WNOHANG) == m_pid;
            if (!ended)
                std::this_thread::sleep_for(100ms);
        }
        if (!ended) {
            ::kill(-m_pid, SIGKILL);
            ::waitpid(m_pid, &status, 0);
        }
        m_pid = -1;
    }
    if (!m_folder.empty())
        clearFolder(m_folder);
    m_folder.clear();
}

std::optional<std::string> DockerDaemon::client(const std::vector<std::string> &arguments,
    const std::vector<std::string> &environment, std::chrono::seconds limit) const
{
    ProcessRequest request;
    request.program = "/usr/bin/env";
    // The command becomes env -u DOCKER_CONTEXT DOCKER_HOST=… DOCKER_CONFIG=… [environment…]
    // /usr/bin/docker [arguments…], so the caller's own Docker settings do not apply.
    request.arguments
        = { "-u", "DOCKER_CONTEXT", "DOCKER_HOST=" + host(), "DOCKER_CONFIG=" + configFolder() };
    request.arguments.insert(request.arguments.end(), environment.begin(), environment.end());
    request.arguments.push_back(DebianClient);
    request.arguments.insert(request.arguments.end(), arguments.begin(), arguments.end());
    request.timeLimit = limit;
    const ProcessResult result = SystemProcessRunner().run(request);
    // A failed run or one over the limit gives nullopt; a success returns standard output, which
    // may be empty.
    if (!result.succeeded())
        return std::nullopt;
    return result.standardOutput;
}
