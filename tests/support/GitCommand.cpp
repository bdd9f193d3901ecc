#include "support/GitCommand.h"

#include "support/SpawnedTool.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>

extern char **environ;

namespace {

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

SpawnedTool::Result runGit(const std::string &folder, const std::vector<std::string> &arguments)
{
    std::vector<std::string> words { "-c", "init.defaultBranch=main", "-c",
        "protocol.file.allow=always" };
    words.insert(words.end(), arguments.begin(), arguments.end());
    const SpawnedTool::Result result = SpawnedTool::run("git", words, gitEnvironment(), folder);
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
