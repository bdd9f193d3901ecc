#include "support/ProcessGroup.h"

#include <signal.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

using namespace std::chrono_literals;

namespace {

// Not a time limit on the code under test: only how long a test waits for something that happens
// at once when the code is right.
constexpr auto Patience = 60s;

// Whether a process of `group` still runs: one that has ended but waits for its reaper (a zombie)
// does not, and how soon a reaper takes it is no part of the code under test.
bool hasLiveMember(pid_t group)
{
    if (::kill(-group, 0) != 0 && errno == ESRCH)
        return false;
    std::error_code error;
    for (const auto &entry : std::filesystem::directory_iterator("/proc", error)) {
        const std::string name = entry.path().filename();
        if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        std::ifstream file(entry.path() / "stat");
        std::string stat((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        // "pid (comm) state ppid pgrp ...": the command may hold spaces and parentheses.
        const auto close = stat.rfind(')');
        if (close == std::string::npos)
            continue;
        std::istringstream fields(stat.substr(close + 1));
        char state = 0;
        pid_t parent = 0;
        pid_t processGroup = 0;
        if (fields >> state >> parent >> processGroup && processGroup == group && state != 'Z')
            return true;
    }
    return false;
}

} // namespace

namespace ProcessGroup {

std::string recordLine(const std::string &file)
{
    return "echo $$ > '" + file + ".part' && mv '" + file + ".part' '" + file + "'";
}

pid_t waitForRecord(const std::string &file)
{
    const auto giveUp = std::chrono::steady_clock::now() + Patience;
    while (std::chrono::steady_clock::now() < giveUp) {
        std::ifstream stream(file);
        pid_t pid = -1;
        if (stream >> pid && pid > 0)
            return pid;
        std::this_thread::sleep_for(5ms);
    }
    return -1;
}

bool ends(pid_t group)
{
    if (group <= 0)
        return false;
    const auto giveUp = std::chrono::steady_clock::now() + Patience;
    while (std::chrono::steady_clock::now() < giveUp) {
        if (!hasLiveMember(group))
            return true;
        std::this_thread::sleep_for(5ms);
    }
    ::kill(-group, SIGKILL);
    return false;
}

} // namespace ProcessGroup
