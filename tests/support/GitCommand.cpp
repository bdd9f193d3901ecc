#include "support/GitCommand.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>

extern char **environ;

namespace {

struct Result
{
    bool ok = false;
    std::string output;
};

// This process's environment with git's configuration cut off from the user's and the system's,
// and a fixed author and committer.
std::vector<std::string> gitEnvironment()
{
    static const std::array<const char *, 6> fixed { "GIT_CONFIG_NOSYSTEM=1",
        "GIT_CONFIG_GLOBAL=/dev/null", "GIT_AUTHOR_NAME=Test", "GIT_COMMITTER_NAME=Test",
        "GIT_AUTHOR_EMAIL=test@example.invalid", "GIT_COMMITTER_EMAIL=test@example.invalid" };
    std::vector<std::string> variables;
    for (char **entry = environ; *entry; ++entry) {
        const std::string variable = *entry;
        bool replaced = false;
        for (const char *value : fixed) {
            const char *equals = std::strchr(value, '=');
            const auto nameLength = static_cast<std::size_t>(equals - value + 1);
            replaced = replaced || variable.compare(0, nameLength, value, nameLength) == 0;
        }
        if (!replaced)
            variables.push_back(variable);
    }
    variables.insert(variables.end(), fixed.begin(), fixed.end());
    return variables;
}

// Started with posix_spawn rather than QProcess: QProcess starts its child with a clone that
// shares this process's memory and runs intercepted library calls in it, which leaves
// ThreadSanitizer's view of the calling thread wrong for the rest of the test program, so that
// every later test reports races that are not there.
Result runGit(const std::string &folder, const std::vector<std::string> &arguments)
{
    std::vector<std::string> words { "git", "-c", "init.defaultBranch=main", "-c",
        "protocol.file.allow=always" };
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char *> argv;
    for (std::string &word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    std::vector<std::string> variables = gitEnvironment();
    std::vector<char *> envp;
    for (std::string &variable : variables)
        envp.push_back(variable.data());
    envp.push_back(nullptr);

    Result result;
    int pipe[2];
    if (::pipe2(pipe, O_CLOEXEC) != 0) {
        ADD_FAILURE() << "pipe: " << std::strerror(errno);
        return result;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, pipe[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, pipe[1], STDERR_FILENO);
    posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    pid_t child = -1;
    const int started = ::posix_spawnp(&child, "git", &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipe[1]);
    if (started == 0) {
        char buffer[4096];
        for (;;) {
            const ssize_t count = ::read(pipe[0], buffer, sizeof buffer);
            if (count > 0)
                result.output.append(buffer, static_cast<std::size_t>(count));
            else if (count == 0 || errno != EINTR)
                break;
        }
        int status = 0;
        while (::waitpid(child, &status, 0) < 0 && errno == EINTR) { }
        result.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    } else {
        result.output = std::string("could not start git: ") + std::strerror(started);
    }
    ::close(pipe[0]);
    if (!result.ok) {
        std::string command = "git";
        for (const std::string &argument : arguments)
            command += " " + argument;
        ADD_FAILURE() << command << " in " << folder << " failed:\n" << result.output;
    }
    return result;
}

} // namespace

namespace GitCommand {

bool run(const std::string &folder, const std::vector<std::string> &arguments)
{
    return runGit(folder, arguments).ok;
}

bool commitRepository(const std::string &folder, const std::vector<std::string> &paths)
{
    std::vector<std::string> add { "add", "--" };
    add.insert(add.end(), paths.begin(), paths.end());
    return run(folder, { "init", "-q" }) && run(folder, add)
        && run(folder, { "commit", "-q", "-m", "first" });
}

std::string status(const std::string &folder)
{
    return runGit(folder, { "status", "--porcelain" }).output;
}

} // namespace GitCommand
