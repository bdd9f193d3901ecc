#pragma once

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

// A unix socket that accepts every connection and never answers, as a container daemon does that
// is stuck: a client waits on it until its own limit. Connections are held until the socket goes.
// The socket has an abstract name (no file), made of `name` and the process: a path in the
// temporary folder would not fit a socket address (108 bytes) under a deep TMPDIR.
class DeafSocket
{
public:
    explicit DeafSocket(const std::string &name)
        : m_name("quillbay-test-" + std::to_string(::getpid()) + "-" + name)
    {
        m_listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        // An abstract name starts with a NUL byte and runs to the length given.
        const std::size_t length = std::min(m_name.size(), sizeof(address.sun_path) - 1);
        std::memcpy(address.sun_path + 1, m_name.data(), length);
        const auto size = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + length);
        m_listening = m_listener >= 0
            && ::bind(m_listener, reinterpret_cast<const sockaddr *>(&address), size) == 0
            && ::listen(m_listener, 16) == 0;
        if (m_listening)
            m_thread = std::thread([this] { acceptAll(); });
    }
    ~DeafSocket()
    {
        if (m_listener >= 0)
            ::shutdown(m_listener, SHUT_RDWR);
        if (m_thread.joinable())
            m_thread.join();
        if (m_listener >= 0)
            ::close(m_listener);
        for (int connection : m_held)
            ::close(connection);
    }
    DeafSocket(const DeafSocket &) = delete;
    DeafSocket &operator=(const DeafSocket &) = delete;

    bool isListening() const { return m_listening; }
    // The client's way to an abstract name: "@" for the NUL byte.
    std::string host() const { return "unix://@" + m_name; }
    int accepted() const { return m_accepted.load(); }

    // Waits until more than `count` connections were accepted: a client has started and is
    // waiting. False after a minute without (the client never came).
    bool waitForMoreThan(int count) const
    {
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::minutes(1);
        while (m_accepted.load() <= count) {
            if (std::chrono::steady_clock::now() > giveUp)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return true;
    }

private:
    void acceptAll()
    {
        for (;;) {
            const int connection = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (connection < 0) {
                if (errno == EINTR)
                    continue;
                return; // shut down
            }
            m_held.push_back(connection); // only this thread touches it until the join
            ++m_accepted;
        }
    }

    std::string m_name;
    int m_listener = -1;
    bool m_listening = false;
    std::atomic<int> m_accepted { 0 };
    std::vector<int> m_held;
    std::thread m_thread;
};

// Points every container client this process starts at `host`, with a configuration folder of
// the test's own, for the object's life; the old values come back after.
class PointedClients
{
public:
    PointedClients(const std::string &host, const std::string &configFolder)
    {
        for (const char *name : Names) {
            const char *value = std::getenv(name);
            m_saved.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
        }
        ::setenv("DOCKER_HOST", host.c_str(), 1);
        ::setenv("DOCKER_CONFIG", configFolder.c_str(), 1);
        ::unsetenv("DOCKER_CONTEXT");
    }
    ~PointedClients()
    {
        for (const auto &[name, value] : m_saved) {
            if (value)
                ::setenv(name.c_str(), value->c_str(), 1);
            else
                ::unsetenv(name.c_str());
        }
    }
    PointedClients(const PointedClients &) = delete;
    PointedClients &operator=(const PointedClients &) = delete;

private:
    static constexpr const char *Names[] = { "DOCKER_HOST", "DOCKER_CONFIG", "DOCKER_CONTEXT" };
    std::vector<std::pair<std::string, std::optional<std::string>>> m_saved;
};
