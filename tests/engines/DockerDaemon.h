#pragma once

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

// A real container daemon of the test's own: Debian's dockerd with its socket, data root, exec
// root and configuration in a fresh folder under /tmp, the vfs storage driver and no network
// (no bridge, no iptables), so it touches nothing of the machine's own daemon. Started by the
// constructor; stopped, with its containerd and shims, and its folder removed (mounts first) by
// the destructor. A daemon left behind by a test process that died is stopped the same way
// before a new one starts. When no daemon can start here, skipReason() says why.
class DockerDaemon
{
public:
    DockerDaemon();
    ~DockerDaemon();
    DockerDaemon(const DockerDaemon &) = delete;
    DockerDaemon &operator=(const DockerDaemon &) = delete;

    // Empty when the daemon answers.
    const std::string &skipReason() const { return m_skipReason; }

    const std::string &folder() const { return m_folder; }
    // The daemon process, for a test that stops and resumes it.
    pid_t pid() const { return m_pid; }
    std::string host() const { return "unix://" + m_folder + "/d.sock"; }
    std::string configFolder() const { return m_folder + "/config"; }
    std::string dataRoot() const { return m_folder + "/data"; }

    // Runs Debian's client against this daemon with `environment` ("NAME=value") added, and gives
    // its standard output; nothing when it failed.
    std::optional<std::string> client(const std::vector<std::string> &arguments,
        const std::vector<std::string> &environment = {},
        std::chrono::seconds limit = std::chrono::seconds(120)) const;

    // The Debian client every fixture command uses.
    static constexpr const char *DebianClient = "/usr/bin/docker";

private:
    std::string start();
    void stop();

    std::string m_folder;
    std::string m_skipReason;
    pid_t m_pid = -1;
};
