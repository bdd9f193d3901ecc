#include "platform/SessionBusCheck.h"

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <vector>

// probe(): the start of the D-Bus wire protocol, enough to see whether a bus answers: the
// address list, a non-blocking connect, authentication as the bus library goes through it and
// the Hello call (and, for accessibilityAddress(), one more call).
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

// A method call in little-endian wire format, without arguments. `flags` 2: do not start the
// service it is addressed to.
std::string methodCall(std::uint32_t serial, const std::string &destination,
    const std::string &path, const std::string &interface, const std::string &member,
    char flags = 0)
{
    std::string message { 'l', 1 /* method call */, flags, 1 /* protocol version */ };
    const auto pad = [&message](std::size_t alignment) {
        while (message.size() % alignment != 0)
            message += '\0';
    };
    const auto uint32 = [&message](std::uint32_t value) {
        for (int i = 0; i < 4; ++i)
            message += static_cast<char>((value >> (8 * i)) & 0xff);
    };
    uint32(0); // body length
    uint32(serial);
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
    field(1, 'o', path);
    field(2, 's', interface);
    field(3, 's', member);
    field(6, 's', destination);
    const auto fieldsLength = static_cast<std::uint32_t>(message.size() - fieldsStart);
    for (int i = 0; i < 4; ++i)
        message[arrayLengthAt + i] = static_cast<char>((fieldsLength >> (8 * i)) & 0xff);
    pad(8); // the header ends on an 8-byte boundary even without a body
    return message;
}

// The bus's Hello call, the first message every client sends.
std::string helloMessage()
{
    return methodCall(
        1, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "Hello");
}

// What a reply says, as far as the check needs it.
struct Message
{
    int type = 0; // 2: method return, 3: error
    std::optional<std::uint32_t> replySerial;
    std::string signature;
    std::string body;
    bool bigEndian = false;

    std::uint32_t uint32At(const std::string &data, std::size_t at) const
    {
        std::uint32_t value = 0;
        for (int i = 0; i < 4; ++i) {
            const auto byte = static_cast<std::uint8_t>(data[at + static_cast<std::size_t>(i)]);
            value |= bigEndian ? std::uint32_t(byte) << (8 * (3 - i))
                               : std::uint32_t(byte) << (8 * i);
        }
        return value;
    }
    // The body's first argument when it is a string.
    std::optional<std::string> firstString() const
    {
        if (signature.empty() || signature[0] != 's' || body.size() < 4)
            return std::nullopt;
        const std::uint32_t length = uint32At(body, 0);
        if (body.size() < 4 + std::size_t(length))
            return std::nullopt;
        return body.substr(4, length);
    }
};

std::size_t alignUp(std::size_t at, std::size_t alignment)
{
    return (at + alignment - 1) / alignment * alignment;
}

// Parses one whole message at the front of `data`: nullopt while more is needed, a message with
// type -1 when what came is no D-Bus message.
std::optional<std::pair<Message, std::size_t>> takeMessage(const std::string &data)
{
    if (data.size() < 16)
        return std::nullopt;
    Message message;
    if (data[0] != 'l' && data[0] != 'B')
        return std::pair { Message { -1, {}, {}, {}, false }, data.size() };
    message.bigEndian = data[0] == 'B';
    message.type = static_cast<std::uint8_t>(data[1]);
    const std::size_t bodyLength = message.uint32At(data, 4);
    const std::size_t fieldsLength = message.uint32At(data, 12);
    // Far beyond what a reply here carries: a peer that is no bus.
    if (bodyLength > (1u << 20) || fieldsLength > (1u << 16))
        return std::pair { Message { -1, {}, {}, {}, false }, data.size() };
    const std::size_t bodyStart = alignUp(16 + fieldsLength, 8);
    if (data.size() < bodyStart + bodyLength)
        return std::nullopt;
    // Header fields: (code, variant) pairs, each on an 8-byte boundary.
    std::size_t at = 16;
    const std::size_t fieldsEnd = 16 + fieldsLength;
    while (at + 4 <= fieldsEnd) {
        at = alignUp(at, 8);
        if (at + 3 > fieldsEnd)
            break;
        const auto code = static_cast<std::uint8_t>(data[at]);
        const std::size_t signatureLength = static_cast<std::uint8_t>(data[at + 1]);
        if (signatureLength != 1 || at + 4 > fieldsEnd)
            break;
        const char type = data[at + 2];
        at += 4; // code, signature length, signature, its nul
        if (type == 'u' || type == 'h') {
            at = alignUp(at, 4);
            if (at + 4 > fieldsEnd)
                break;
            if (code == 5)
                message.replySerial = message.uint32At(data, at);
            at += 4;
        } else if (type == 's' || type == 'o') {
            at = alignUp(at, 4);
            if (at + 4 > fieldsEnd)
                break;
            at += 4 + std::size_t(message.uint32At(data, at)) + 1;
        } else if (type == 'g') {
            if (at + 1 > fieldsEnd)
                break;
            const std::size_t length = static_cast<std::uint8_t>(data[at]);
            if (code == 8 && at + 1 + length <= fieldsEnd)
                message.signature = data.substr(at + 1, length);
            at += 1 + length + 1;
        } else {
            break;
        }
    }
    message.body = data.substr(bodyStart, bodyLength);
    return std::pair { std::move(message), bodyStart + bodyLength };
}

std::string hexOf(const std::string &text)
{
    static const char digits[] = "0123456789abcdef";
    std::string hex;
    for (const char c : text) {
        hex += digits[(static_cast<unsigned char>(c) >> 4) & 0xf];
        hex += digits[static_cast<unsigned char>(c) & 0xf];
    }
    return hex;
}

Answer fromIo(Io io)
{
    return io == Io::TimedOut ? Answer::Silent : Answer::Unreachable;
}

// Reads one line of the authentication conversation.
Io receiveLine(int fd, std::string &pending, std::string &line, Clock::time_point deadline)
{
    const Io got = receive(
        fd, pending, [&pending] { return pending.find("\r\n") != std::string::npos; }, deadline);
    if (got != Io::Done)
        return got;
    const std::size_t end = pending.find("\r\n");
    line = pending.substr(0, end);
    pending.erase(0, end + 2);
    return Io::Done;
}

// Authenticates as the bus library does: EXTERNAL first; when the bus rejects it, the next
// mechanism it offers of those the library knows, in the library's order. Answered once the bus
// says OK (and, for a cookie challenge, once it sends one: an authentication server that reads
// its keyring is a bus at work). A bus that says no to everything fails the client at once.
Answer authenticate(int fd, std::string &pending, bool &challenged, Clock::time_point deadline)
{
    if (const Io sent = sendAll(fd, std::string(1, '\0'), deadline); sent != Io::Done)
        return fromIo(sent);
    std::vector<std::string> mechanisms { "EXTERNAL", "DBUS_COOKIE_SHA1", "ANONYMOUS" };
    std::vector<std::string> offered; // empty: not yet told
    for (std::size_t next = 0;;) {
        while (next < mechanisms.size() && !offered.empty()
            && std::find(offered.begin(), offered.end(), mechanisms[next]) == offered.end())
            ++next;
        if (next == mechanisms.size())
            return Answer::Unreachable;
        const std::string &mechanism = mechanisms[next++];
        std::string initial;
        if (mechanism == "EXTERNAL")
            initial = hexOf(std::to_string(::getuid()));
        else if (mechanism == "DBUS_COOKIE_SHA1")
            initial = hexOf(std::to_string(::getuid()));
        else
            initial = hexOf("quillbay");
        if (const Io sent = sendAll(fd, "AUTH " + mechanism + " " + initial + "\r\n", deadline);
            sent != Io::Done)
            return fromIo(sent);
        for (;;) {
            std::string line;
            if (const Io got = receiveLine(fd, pending, line, deadline); got != Io::Done)
                return fromIo(got);
            if (line.rfind("OK", 0) == 0)
                return Answer::Answered;
            if (line.rfind("DATA", 0) == 0 && mechanism == "DBUS_COOKIE_SHA1") {
                challenged = true;
                return Answer::Answered;
            }
            if (line.rfind("REJECTED", 0) == 0) {
                offered.clear();
                std::size_t at = 8;
                while (at < line.size()) {
                    const std::size_t end = std::min(line.find(' ', at + 1), line.size());
                    const std::string name = line.substr(at + 1, end - at - 1);
                    if (!name.empty())
                        offered.push_back(name);
                    at = end;
                }
                if (offered.empty())
                    return Answer::Unreachable;
                break; // the next mechanism
            }
            // An ERROR, or anything the library does not expect at this point: it cancels this
            // mechanism and waits for the bus to reject it.
            if (const Io sent = sendAll(fd, "CANCEL\r\n", deadline); sent != Io::Done)
                return fromIo(sent);
        }
    }
}

// The handshake on a connected (or connecting) socket: authentication, Hello, and `call` when
// given (with serial 2), whose reply lands in `reply`.
Answer talk(
    int fd, Clock::time_point deadline, const std::string *call = nullptr, Message *reply = nullptr)
{
    if (!waitFor(fd, POLLOUT, deadline))
        return Answer::Silent;
    int error = 0;
    socklen_t length = sizeof error;
    if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0 || error != 0)
        return Answer::Unreachable;

    std::string pending;
    bool challenged = false;
    if (const Answer answer = authenticate(fd, pending, challenged, deadline);
        answer != Answer::Answered || challenged)
        return answer;

    std::string messages = "BEGIN\r\n" + helloMessage();
    if (call)
        messages += *call;
    if (const Io sent = sendAll(fd, messages, deadline); sent != Io::Done)
        return fromIo(sent);
    const std::uint32_t awaited = call ? 2 : 1;
    for (;;) {
        std::optional<std::pair<Message, std::size_t>> taken;
        if (const Io got = receive(
                fd, pending, [&] { return (taken = takeMessage(pending)).has_value(); }, deadline);
            got != Io::Done)
            return fromIo(got);
        pending.erase(0, taken->second);
        Message &message = taken->first;
        if (message.type == -1)
            return Answer::Unreachable;
        // A method return or an error: either way the bus handles calls.
        if ((message.type == 2 || message.type == 3) && message.replySerial == awaited) {
            if (reply)
                *reply = std::move(message);
            return Answer::Answered;
        }
    }
}

// One entry of the list: nullopt when no connection could be made (the library then tries the
// next entry), else what the bus on it did.
using Attempt = std::optional<Answer>;

// What to say on a connection once it is made.
struct Conversation
{
    const std::string *call = nullptr;
    Message *reply = nullptr;

    Answer on(int fd, Clock::time_point deadline) const { return talk(fd, deadline, call, reply); }
};

Attempt probeUnix(const AddressEntry &entry, Clock::time_point deadline, const Conversation &say)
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
        return std::nullopt; // "dir", "tmpdir", "runtime": addresses to listen on only
    }
    if (name.empty() || name.size() >= sizeof socketAddress.sun_path)
        return std::nullopt;
    std::memcpy(socketAddress.sun_path, name.data(), name.size());
    size = static_cast<socklen_t>(
        offsetof(sockaddr_un, sun_path) + name.size() + (path != entry.keys.end() ? 1 : 0));

    const Socket socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    if (socket.fd() < 0)
        return std::nullopt;
    if (::connect(socket.fd(), reinterpret_cast<const sockaddr *>(&socketAddress), size) != 0) {
        // A full backlog: a blocking client would wait for the bus to accept.
        if (errno == EAGAIN)
            return Answer::Silent;
        if (errno != EINPROGRESS)
            return std::nullopt;
    }
    return say.on(socket.fd(), deadline);
}

// "tcp:" and "nonce-tcp:"; the latter first sends the sixteen bytes of its nonce file.
Attempt probeTcp(const AddressEntry &entry, Clock::time_point deadline, const Conversation &say)
{
    std::string nonce;
    if (entry.transport == "nonce-tcp") {
        const auto file = entry.keys.find("noncefile");
        if (file == entry.keys.end())
            return std::nullopt;
        std::ifstream in(file->second, std::ios::binary);
        char bytes[16];
        if (!in.read(bytes, sizeof bytes))
            return std::nullopt; // the library fails this entry without connecting
        nonce.assign(bytes, sizeof bytes);
    }
    const auto host = entry.keys.find("host");
    const auto port = entry.keys.find("port");
    if (port == entry.keys.end())
        return std::nullopt;
    addrinfo hints {};
    hints.ai_socktype = SOCK_STREAM;
    const auto family = entry.keys.find("family");
    if (family != entry.keys.end())
        hints.ai_family = family->second == "ipv6" ? AF_INET6 : AF_INET;
    addrinfo *found = nullptr;
    if (::getaddrinfo(host == entry.keys.end() ? "localhost" : host->second.c_str(),
            port->second.c_str(), &hints, &found)
        != 0)
        return std::nullopt;
    Attempt answer;
    for (const addrinfo *at = found; at && !answer; at = at->ai_next) {
        const Socket socket(
            ::socket(at->ai_family, at->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
        if (socket.fd() < 0)
            continue;
        if (::connect(socket.fd(), at->ai_addr, at->ai_addrlen) != 0 && errno != EINPROGRESS)
            continue;
        if (!waitFor(socket.fd(), POLLOUT, deadline)) {
            answer = Answer::Silent;
            break;
        }
        int error = 0;
        socklen_t length = sizeof error;
        if (::getsockopt(socket.fd(), SOL_SOCKET, SO_ERROR, &error, &length) != 0 || error != 0)
            continue; // refused: the library tries the host's next address
        if (!nonce.empty()) {
            if (const Io sent = sendAll(socket.fd(), nonce, deadline); sent != Io::Done) {
                answer = fromIo(sent);
                break;
            }
        }
        answer = say.on(socket.fd(), deadline);
    }
    ::freeaddrinfo(found);
    return answer;
}

// "unixexec:": the library runs the command with a socket as its standard input and output and
// talks to it there; so does the check, and ends the command afterwards.
Attempt probeUnixexec(
    const AddressEntry &entry, Clock::time_point deadline, const Conversation &say)
{
    const auto path = entry.keys.find("path");
    if (path == entry.keys.end())
        return std::nullopt;
    std::vector<std::string> arguments;
    for (int i = 0;; ++i) {
        const auto argument = entry.keys.find("argv" + std::to_string(i));
        if (argument != entry.keys.end())
            arguments.push_back(argument->second);
        else if (i > 0)
            break;
        else
            arguments.push_back(path->second);
    }
    std::vector<char *> argv;
    for (std::string &argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);

    int pair[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0)
        return std::nullopt;
    const Socket ours(pair[0]);
    const Socket theirs(pair[1]);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, theirs.fd(), STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, theirs.fd(), STDOUT_FILENO);
    pid_t child = 0;
    const int spawned
        = ::posix_spawn(&child, path->second.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The library's own connection counts as made once it forked; a command that cannot run
    // fails it at once.
    if (spawned != 0)
        return Answer::Unreachable;
    const int flags = ::fcntl(ours.fd(), F_GETFL);
    ::fcntl(ours.fd(), F_SETFL, flags | O_NONBLOCK);
    const Answer answer = say.on(ours.fd(), deadline);
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    return answer;
}

Attempt probeEntry(const AddressEntry &entry, Clock::time_point deadline, const Conversation &say)
{
    if (entry.transport == "unix")
        return probeUnix(entry, deadline, say);
    if (entry.transport == "tcp" || entry.transport == "nonce-tcp")
        return probeTcp(entry, deadline, say);
    if (entry.transport == "unixexec")
        return probeUnixexec(entry, deadline, say);
    // "autolaunch:" starts a bus of the library's own; only the library can go there.
    if (entry.transport == "autolaunch")
        return Answer::Unchecked;
    // A kind the library cannot use here ("launchd:", "systemd:", a misspelling): it goes on to
    // the next entry.
    return std::nullopt;
}

Answer probeList(
    const std::string &address, std::chrono::milliseconds limit, const Conversation &say)
{
    const Clock::time_point deadline = Clock::now() + limit;
    const std::vector<AddressEntry> entries = parseAddress(address);
    if (entries.empty())
        return Answer::Unchecked;
    // As the bus library does: the first entry a connection is made to is the bus, whatever
    // happens on that connection next.
    for (const AddressEntry &entry : entries) {
        if (Clock::now() >= deadline)
            return Answer::Silent;
        if (const Attempt answer = probeEntry(entry, deadline, say))
            return *answer;
    }
    return Answer::Unreachable;
}

} // namespace

Answer probe(const std::string &address, std::chrono::milliseconds limit)
{
    return probeList(address, limit, {});
}

AccessibilityLookup accessibilityAddress(
    const std::string &sessionAddress, std::chrono::milliseconds limit)
{
    const std::string call = methodCall(
        2, "org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress", 2 /* no auto start */);
    Message reply;
    AccessibilityLookup lookup;
    lookup.answer = probeList(sessionAddress, limit, { &call, &reply });
    if (lookup.answer == Answer::Answered && reply.type == 2)
        lookup.address = reply.firstString().value_or(std::string());
    return lookup;
}

} // namespace SessionBusCheck
