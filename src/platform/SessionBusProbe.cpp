#include "platform/SessionBusCheck.h"

#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <vector>

// probe(): the start of the D-Bus wire protocol, enough to see whether a bus answers: the
// address list, a non-blocking connect, EXTERNAL authentication and the Hello call.
namespace SessionBusCheck {

namespace {

using Clock = std::chrono::steady_clock;

// One entry of an address list: "unix:path=/run/user/1000/bus" is {"unix", {{"path", ...}}}.
struct AddressEntry
{
    std::string transport;
    std::map<std::string, std::string> keys;
};

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Values escape bytes as %XX.
std::string unescape(const std::string &value)
{
    std::string out;
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] == '%' && i + 2 < value.size() && hexValue(value[i + 1]) >= 0
            && hexValue(value[i + 2]) >= 0) {
            out += static_cast<char>(hexValue(value[i + 1]) * 16 + hexValue(value[i + 2]));
            i += 2;
        } else {
            out += value[i];
        }
    }
    return out;
}

std::vector<std::string> split(const std::string &text, char separator)
{
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t end = text.find(separator, start);
        parts.push_back(text.substr(start, end == std::string::npos ? end : end - start));
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return parts;
}

std::vector<AddressEntry> parseAddress(const std::string &address)
{
    std::vector<AddressEntry> entries;
    for (const std::string &text : split(address, ';')) {
        const std::size_t colon = text.find(':');
        if (text.empty() || colon == std::string::npos)
            continue;
        AddressEntry entry;
        entry.transport = text.substr(0, colon);
        for (const std::string &pair : split(text.substr(colon + 1), ',')) {
            const std::size_t equals = pair.find('=');
            if (equals != std::string::npos)
                entry.keys[pair.substr(0, equals)] = unescape(pair.substr(equals + 1));
        }
        entries.push_back(std::move(entry));
    }
    return entries;
}

class Socket
{
public:
    explicit Socket(int fd)
        : m_fd(fd)
    {
    }
    ~Socket()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Socket(const Socket &) = delete;
    Socket &operator=(const Socket &) = delete;
    int fd() const { return m_fd; }

private:
    int m_fd;
};

int millisecondsUntil(Clock::time_point deadline)
{
    const auto left
        = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    return static_cast<int>(std::max<std::chrono::milliseconds::rep>(0, left.count()));
}

// Waits for `events` on `fd` until the deadline; false on timeout.
bool waitFor(int fd, short events, Clock::time_point deadline)
{
    for (;;) {
        pollfd entry { fd, events, 0 };
        const int ready = ::poll(&entry, 1, millisecondsUntil(deadline));
        if (ready > 0)
            return true;
        if (ready == 0 || errno != EINTR)
            return false;
    }
}

enum class Io { Done, TimedOut, Closed };

Io sendAll(int fd, const std::string &data, Clock::time_point deadline)
{
    std::size_t done = 0;
    while (done < data.size()) {
        const ssize_t n
            = ::send(fd, data.data() + done, data.size() - done, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            if (!waitFor(fd, POLLOUT, deadline))
                return Io::TimedOut;
            continue;
        }
        return Io::Closed;
    }
    return Io::Done;
}

// Reads until `complete` holds for what arrived.
Io receive(
    int fd, std::string &into, const std::function<bool()> &complete, Clock::time_point deadline)
{
    while (!complete()) {
        if (!waitFor(fd, POLLIN, deadline))
            return Io::TimedOut;
        char buffer[512];
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
        if (n > 0)
            into.append(buffer, static_cast<std::size_t>(n));
        else if (n == 0 || (errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK))
            return Io::Closed;
    }
    return Io::Done;
}

// The bus's Hello call, the first message every client sends, in little-endian wire format.
std::string helloMessage()
{
    std::string message { 'l', 1 /* method call */, 0, 1 /* protocol version */ };
    const auto pad = [&message](std::size_t alignment) {
        while (message.size() % alignment != 0)
            message += '\0';
    };
    const auto uint32 = [&message](std::uint32_t value) {
        for (int i = 0; i < 4; ++i)
            message += static_cast<char>((value >> (8 * i)) & 0xff);
    };
    uint32(0); // body length
    uint32(1); // serial
    const std::size_t arrayLengthAt = message.size();
    uint32(0); // header fields' length, filled in below
    const std::size_t fieldsStart = message.size();
    const auto field = [&](char code, char type, const std::string &value) {
        pad(8);
        message += code;
        message += '\1';
        message += type;
        message += '\0';
        pad(4);
        uint32(static_cast<std::uint32_t>(value.size()));
        message += value;
        message += '\0';
    };
    field(1, 'o', "/org/freedesktop/DBus");
    field(2, 's', "org.freedesktop.DBus");
    field(3, 's', "Hello");
    field(6, 's', "org.freedesktop.DBus");
    const auto fieldsLength = static_cast<std::uint32_t>(message.size() - fieldsStart);
    for (int i = 0; i < 4; ++i)
        message[arrayLengthAt + i] = static_cast<char>((fieldsLength >> (8 * i)) & 0xff);
    pad(8); // the header ends on an 8-byte boundary even without a body
    return message;
}

// EXTERNAL authentication names the user as the hex digits of the decimal user id.
std::string authLine()
{
    static const char digits[] = "0123456789abcdef";
    std::string hex;
    for (const char c : std::to_string(::getuid())) {
        hex += digits[(static_cast<unsigned char>(c) >> 4) & 0xf];
        hex += digits[static_cast<unsigned char>(c) & 0xf];
    }
    return std::string(1, '\0') + "AUTH EXTERNAL " + hex + "\r\n";
}

Answer fromIo(Io io)
{
    return io == Io::TimedOut ? Answer::Silent : Answer::Unreachable;
}

// The handshake on a connected (or connecting) socket.
Answer talk(int fd, Clock::time_point deadline)
{
    if (!waitFor(fd, POLLOUT, deadline))
        return Answer::Silent;
    int error = 0;
    socklen_t length = sizeof error;
    if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0 || error != 0)
        return Answer::Unreachable;

    if (const Io sent = sendAll(fd, authLine(), deadline); sent != Io::Done)
        return fromIo(sent);
    std::string reply;
    if (const Io got = receive(
            fd, reply, [&reply] { return reply.find("\r\n") != std::string::npos; }, deadline);
        got != Io::Done)
        return fromIo(got);
    // Any other answer (REJECTED, ERROR) still shows a bus that listens; the library negotiates.
    if (reply.rfind("OK ", 0) != 0)
        return Answer::Answered;

    if (const Io sent = sendAll(fd, "BEGIN\r\n" + helloMessage(), deadline); sent != Io::Done)
        return fromIo(sent);
    std::string message;
    if (const Io got = receive(
            fd, message, [&message] { return message.size() >= 2; }, deadline);
        got != Io::Done)
        return fromIo(got);
    // A method return or an error: either way the bus handles calls.
    const int type = message[1];
    return (type == 2 || type == 3) ? Answer::Answered : Answer::Unreachable;
}

Answer probeUnix(const AddressEntry &entry, Clock::time_point deadline)
{
    sockaddr_un socketAddress {};
    socketAddress.sun_family = AF_UNIX;
    socklen_t size = 0;
    const auto path = entry.keys.find("path");
    const auto abstract = entry.keys.find("abstract");
    std::string name;
    if (path != entry.keys.end()) {
        name = path->second;
    } else if (abstract != entry.keys.end()) {
        name = std::string(1, '\0') + abstract->second;
    } else {
        return Answer::Unreachable; // "dir", "tmpdir", "runtime": addresses to listen on only
    }
    if (name.empty() || name.size() >= sizeof socketAddress.sun_path)
        return Answer::Unreachable;
    std::memcpy(socketAddress.sun_path, name.data(), name.size());
    size = static_cast<socklen_t>(
        offsetof(sockaddr_un, sun_path) + name.size() + (path != entry.keys.end() ? 1 : 0));

    const Socket socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    if (socket.fd() < 0)
        return Answer::Unreachable;
    if (::connect(socket.fd(), reinterpret_cast<const sockaddr *>(&socketAddress), size) != 0) {
        // A full backlog: a blocking client would wait for the bus to accept.
        if (errno == EAGAIN)
            return Answer::Silent;
        if (errno != EINPROGRESS)
            return Answer::Unreachable;
    }
    return talk(socket.fd(), deadline);
}

Answer probeTcp(const AddressEntry &entry, Clock::time_point deadline)
{
    const auto host = entry.keys.find("host");
    const auto port = entry.keys.find("port");
    if (port == entry.keys.end())
        return Answer::Unreachable;
    addrinfo hints {};
    hints.ai_socktype = SOCK_STREAM;
    const auto family = entry.keys.find("family");
    if (family != entry.keys.end())
        hints.ai_family = family->second == "ipv6" ? AF_INET6 : AF_INET;
    addrinfo *found = nullptr;
    if (::getaddrinfo(host == entry.keys.end() ? "localhost" : host->second.c_str(),
            port->second.c_str(), &hints, &found)
        != 0)
        return Answer::Unreachable;
    Answer answer = Answer::Unreachable;
    for (const addrinfo *at = found; at && answer == Answer::Unreachable; at = at->ai_next) {
        const Socket socket(
            ::socket(at->ai_family, at->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
        if (socket.fd() < 0)
            continue;
        if (::connect(socket.fd(), at->ai_addr, at->ai_addrlen) != 0 && errno != EINPROGRESS)
            continue;
        answer = talk(socket.fd(), deadline);
    }
    ::freeaddrinfo(found);
    return answer;
}

} // namespace

Answer probe(const std::string &address, std::chrono::milliseconds limit)
{
    const Clock::time_point deadline = Clock::now() + limit;
    const std::vector<AddressEntry> entries = parseAddress(address);
    if (entries.empty())
        return Answer::Unchecked;
    // As the bus library does: the first entry that connects is the bus.
    for (const AddressEntry &entry : entries) {
        Answer answer = Answer::Unchecked;
        if (entry.transport == "unix")
            answer = probeUnix(entry, deadline);
        else if (entry.transport == "tcp")
            answer = probeTcp(entry, deadline);
        if (answer != Answer::Unreachable)
            return answer;
    }
    return Answer::Unreachable;
}

} // namespace SessionBusCheck
