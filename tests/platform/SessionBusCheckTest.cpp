#include "platform/SessionBusCheck.h"
#include "AccessibilityBusService.h"
#include "PrivateBus.h"
#include "platform/FileManagerReveal.h"
#include "platform/Notifier.h"
#include "support/LogCapture.h"
#include "support/TempTree.h"

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSignalSpy>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>

#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>

using namespace std::chrono_literals;
using SessionBusCheck::Answer;

namespace {

// A socket that listens and never accepts: the kernel completes every connection, and nothing
// ever reads what the client sends.
class DeafListener
{
public:
    // `name` starting with '@': an abstract socket.
    static std::unique_ptr<DeafListener> unixSocket(const std::string &name)
    {
        auto listener = std::make_unique<DeafListener>(::socket(AF_UNIX, SOCK_STREAM, 0));
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        if (name.size() >= sizeof address.sun_path)
            return listener; // not listening
        std::memcpy(address.sun_path, name.data(), name.size());
        socklen_t size = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + name.size());
        if (name[0] == '@')
            address.sun_path[0] = '\0';
        else
            ++size;
        listener->listenAt(reinterpret_cast<sockaddr *>(&address), size);
        return listener;
    }
    static std::unique_ptr<DeafListener> tcp()
    {
        auto listener = std::make_unique<DeafListener>(::socket(AF_INET, SOCK_STREAM, 0));
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        listener->listenAt(reinterpret_cast<sockaddr *>(&address), sizeof address);
        socklen_t size = sizeof address;
        ::getsockname(listener->m_fd, reinterpret_cast<sockaddr *>(&address), &size);
        listener->m_port = ntohs(address.sin_port);
        return listener;
    }

    explicit DeafListener(int fd)
        : m_fd(fd)
    {
    }
    ~DeafListener()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    bool isListening() const { return m_listening; }
    int port() const { return m_port; }

private:
    void listenAt(const sockaddr *address, socklen_t size)
    {
        m_listening = m_fd >= 0 && ::bind(m_fd, address, size) == 0 && ::listen(m_fd, 8) == 0;
    }

    int m_fd;
    bool m_listening = false;
    int m_port = 0;
};

// A unix socket that accepts one client, answers its first authentication line with `reply` and
// then says nothing more: a bus that stops half-way through the handshake.
class ScriptedListener
{
public:
    ScriptedListener(const std::string &path, std::string reply)
        : m_fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0))
    {
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        std::memcpy(
            address.sun_path, path.data(), std::min(path.size(), sizeof address.sun_path - 1));
        m_listening = m_fd >= 0 && path.size() < sizeof address.sun_path
            && ::bind(m_fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0
            && ::listen(m_fd, 8) == 0;
        if (m_listening)
            m_thread = std::thread([this, reply = std::move(reply)] { serve(reply); });
    }
    ~ScriptedListener()
    {
        ::shutdown(m_fd, SHUT_RDWR); // wakes the accept
        if (m_client >= 0)
            ::shutdown(m_client, SHUT_RDWR); // wakes the read
        if (m_thread.joinable())
            m_thread.join();
        if (m_client >= 0)
            ::close(m_client);
        ::close(m_fd);
    }
    ScriptedListener(const ScriptedListener &) = delete;
    ScriptedListener &operator=(const ScriptedListener &) = delete;
    bool isListening() const { return m_listening; }

private:
    void serve(const std::string &reply)
    {
        m_client = ::accept4(m_fd, nullptr, nullptr, SOCK_CLOEXEC);
        if (m_client < 0)
            return;
        std::string received;
        char buffer[256];
        while (received.find("\r\n") == std::string::npos) {
            const ssize_t n = ::read(m_client, buffer, sizeof buffer);
            if (n <= 0)
                return;
            received.append(buffer, static_cast<std::size_t>(n));
        }
        if (::write(m_client, reply.data(), reply.size()) < 0)
            return;
        // Then silence, until the fixture goes.
        while (::read(m_client, buffer, sizeof buffer) > 0) { }
    }

    int m_fd;
    std::atomic<int> m_client { -1 };
    bool m_listening = false;
    std::thread m_thread;
};

// Everything one probe case needs, kept alive while it runs.
struct ProbeWorld
{
    TempTree tree { TempTree::Holds::Sockets };
    std::unique_ptr<PrivateBus> bus;
    std::unique_ptr<DeafListener> deaf;
    std::unique_ptr<ScriptedListener> scripted;

    // A unix socket that accepts and never answers; empty when it cannot be made.
    std::string deafSocket()
    {
        deaf = DeafListener::unixSocket(tree.path("deaf"));
        return deaf->isListening() ? "unix:path=" + tree.path("deaf") : std::string();
    }

    // A running bus; empty when dbus-daemon is missing.
    std::string liveBus()
    {
        bus = std::make_unique<PrivateBus>(tree);
        return bus->isRunning() ? bus->address().toStdString() : std::string();
    }
};

struct ProbeCase
{
    const char *name;
    std::function<std::string(ProbeWorld &)> address; // empty: the fixture cannot be made here
    Answer answer;
};

const ProbeCase ProbeCases[] = {
    { "RunningBus", [](ProbeWorld &w) { return w.liveBus(); }, Answer::Answered },
    { "StoppedBus",
        [](ProbeWorld &w) {
            const std::string address = w.liveBus();
            w.bus->freeze();
            return address;
        },
        Answer::Silent },
    { "SocketThatNeverAccepts",
        [](ProbeWorld &w) {
            w.deaf = DeafListener::unixSocket(w.tree.path("deaf"));
            return w.deaf->isListening() ? "unix:path=" + w.tree.path("deaf") : std::string();
        },
        Answer::Silent },
    { "AbstractSocketThatNeverAccepts",
        [](ProbeWorld &w) {
            const std::string name = "@quillbay-deaf-" + std::to_string(::getpid());
            w.deaf = DeafListener::unixSocket(name);
            return w.deaf->isListening() ? "unix:abstract=" + name.substr(1) : std::string();
        },
        Answer::Silent },
    { "TcpPortThatNeverAccepts",
        [](ProbeWorld &w) {
            w.deaf = DeafListener::tcp();
            return w.deaf->isListening()
                ? "tcp:host=127.0.0.1,port=" + std::to_string(w.deaf->port())
                : std::string();
        },
        Answer::Silent },
    { "NoSocket", [](ProbeWorld &w) { return "unix:path=" + w.tree.path("none"); },
        Answer::Unreachable },
    // Tried in order, as the bus library does: the first entry that connects is the bus.
    { "SecondEntryRunning",
        [](ProbeWorld &w) {
            const std::string live = w.liveBus();
            return live.empty() ? live : "unix:path=" + w.tree.path("none") + ";" + live;
        },
        Answer::Answered },
    { "EscapedPath",
        [](ProbeWorld &w) {
            w.deaf = DeafListener::unixSocket(w.tree.path("a,b=c"));
            return w.deaf->isListening() ? "unix:path=" + w.tree.path("a%2cb%3dc") : std::string();
        },
        Answer::Silent },
    { "OnlyTheLibraryCanStartIt", [](ProbeWorld &) { return std::string("autolaunch:"); },
        Answer::Unchecked },
    // Entries of a kind the library cannot use are skipped, as it skips them.
    { "UnknownKindThenSocketThatNeverAnswers",
        [](ProbeWorld &w) {
            const std::string deaf = w.deafSocket();
            return deaf.empty() ? deaf : "foo:bar=1;" + deaf;
        },
        Answer::Silent },
    { "UnknownKindThenRunningBus",
        [](ProbeWorld &w) {
            const std::string live = w.liveBus();
            return live.empty() ? live : "foo:bar=1;launchd:env=X;" + live;
        },
        Answer::Answered },
    { "OnlyKindsTheLibraryCannotUse", [](ProbeWorld &) { return std::string("foo:bar=1"); },
        Answer::Unreachable },
    { "NonceTcpPortThatNeverAccepts",
        [](ProbeWorld &w) {
            w.deaf = DeafListener::tcp();
            w.tree.file("nonce", std::string(16, 'n'));
            return w.deaf->isListening() ? "nonce-tcp:host=127.0.0.1,port="
                    + std::to_string(w.deaf->port()) + ",noncefile=" + w.tree.path("nonce")
                                         : std::string();
        },
        Answer::Silent },
    { "NonceTcpWithoutItsFileThenSocketThatNeverAnswers",
        [](ProbeWorld &w) {
            const std::string deaf = w.deafSocket();
            return deaf.empty() ? deaf
                                : "nonce-tcp:host=127.0.0.1,port=1,noncefile="
                    + w.tree.path("no-nonce") + ";" + deaf;
        },
        Answer::Silent },
    // The library tries its next mechanism after a rejection; a bus silent from then on hangs it.
    { "RejectsThenNeverAnswers",
        [](ProbeWorld &w) {
            w.scripted = std::make_unique<ScriptedListener>(
                w.tree.path("rejecting"), "REJECTED DBUS_COOKIE_SHA1 ANONYMOUS\r\n");
            return w.scripted->isListening() ? "unix:path=" + w.tree.path("rejecting")
                                             : std::string();
        },
        Answer::Silent },
    { "ErrorThenNeverAnswers",
        [](ProbeWorld &w) {
            w.scripted
                = std::make_unique<ScriptedListener>(w.tree.path("erring"), "ERROR \"no\"\r\n");
            return w.scripted->isListening() ? "unix:path=" + w.tree.path("erring") : std::string();
        },
        Answer::Silent },
    // Nothing the library knows is left to try: the client fails at once.
    { "RejectsEveryMechanism",
        [](ProbeWorld &w) {
            w.scripted = std::make_unique<ScriptedListener>(
                w.tree.path("refusing"), "REJECTED KERBEROS_V4\r\n");
            return w.scripted->isListening() ? "unix:path=" + w.tree.path("refusing")
                                             : std::string();
        },
        Answer::Unreachable },
    { "UnixexecCommandThatNeverAnswers",
        [](ProbeWorld &) { return std::string("unixexec:path=/bin/sleep,argv0=sleep,argv1=30"); },
        Answer::Silent },
    // The library's connection is made before the command runs: it fails there, at once.
    { "UnixexecCommandMissing",
        [](ProbeWorld &w) { return "unixexec:path=" + w.tree.path("no-such-command"); },
        Answer::Unreachable },
};

class SessionBusProbe : public ::testing::TestWithParam<ProbeCase>
{
};

} // namespace

TEST_P(SessionBusProbe, TellsABusThatAnswersFromOneThatDoesNot)
{
    ProbeWorld world;
    const std::string address = GetParam().address(world);
    if (address.empty())
        GTEST_SKIP() << "the fixture cannot be made here (dbus-daemon missing or no sockets)";
    EXPECT_EQ(SessionBusCheck::probe(address, 500ms), GetParam().answer) << address;
}

INSTANTIATE_TEST_SUITE_P(Buses, SessionBusProbe, ::testing::ValuesIn(ProbeCases),
    [](const auto &info) { return std::string(info.param.name); });

// Where Qt's accessibility bridge goes when AT_SPI_BUS_ADDRESS is not set: the address the session
// bus's "org.a11y.Bus" gives.
TEST(AccessibilityAddress, IsWhatTheSessionBusServiceGives)
{
    TempTree tree { TempTree::Holds::Sockets };
    PrivateBus bus(tree);
    if (!bus.isRunning())
        GTEST_SKIP() << "dbus-daemon is not installed";
    const std::string session = bus.address().toStdString();

    // No such service: the bus answers with an error, and there is no address to check.
    SessionBusCheck::AccessibilityLookup lookup
        = SessionBusCheck::accessibilityAddress(session, 2000ms);
    EXPECT_EQ(lookup.answer, Answer::Answered);
    EXPECT_EQ(lookup.address, "");

    {
        const QString named = QStringLiteral("unix:path=/tmp/a11y-%1").arg(::getpid());
        AccessibilityBusService service(bus, named);
        ASSERT_TRUE(service.isServing());
        lookup = SessionBusCheck::accessibilityAddress(session, 2000ms);
        EXPECT_EQ(lookup.answer, Answer::Answered);
        EXPECT_EQ(lookup.address, named.toStdString());
    }

    bus.freeze();
    lookup = SessionBusCheck::accessibilityAddress(session, 300ms);
    EXPECT_EQ(lookup.answer, Answer::Silent);
    EXPECT_EQ(lookup.address, "");
}

TEST(SessionBusAddress, ComesFromTheVariableElseTheUsersBusSocket)
{
    TempTree tree { TempTree::Holds::Sockets };
    tree.dir("runtime-with-bus");
    tree.dir("runtime-with-file");
    tree.file("runtime-with-file/bus");
    const auto deaf = DeafListener::unixSocket(tree.path("runtime-with-bus/bus"));
    ASSERT_TRUE(deaf->isListening());

    struct Case
    {
        std::string variable;
        std::string runtime;
        std::string expected;
    };
    const Case cases[] = {
        { "unix:path=/run/bus-a", tree.path("runtime-with-bus"), "unix:path=/run/bus-a" },
        { "", tree.path("runtime-with-bus"), "unix:path=" + tree.path("runtime-with-bus/bus") },
        { "", tree.path("runtime-with-file"), "" },
        { "", tree.path("missing"), "" },
        { "", "", "" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.variable + " | " + c.runtime);
        const std::map<std::string, std::string> environment {
            { "DBUS_SESSION_BUS_ADDRESS", c.variable }, { "XDG_RUNTIME_DIR", c.runtime }
        };
        EXPECT_EQ(SessionBusCheck::sessionAddress(
                      [&environment](const char *name) { return environment.at(name); }),
            c.expected);
    }
}

// A process whose start-up check took the bus away: every request fails at once with one line.
TEST(WithheldSessionBus, NotificationsAndRevealsFailWithOneLineEach)
{
    LogCapture log("Platform");
    DBusNotifier notifier(SessionBusCheck::BusUse::Withheld);
    QList<QUrl> opened;
    DBusFileManagerReveal reveal(
        [&opened](const QUrl &folder) { opened << folder; }, SessionBusCheck::BusUse::Withheld);
    QSignalSpy finished(&reveal, &DBusFileManagerReveal::requestFinished);

    notifier.post(QStringLiteral("T"), QStringLiteral("B"), QStringLiteral("scan-complete"));
    notifier.post(QStringLiteral("T"), QStringLiteral("B"), QStringLiteral("clean-complete"));
    reveal.selectItem("/home/ann/notes.txt");

    EXPECT_EQ(log.texts("Platform"),
        (std::vector<std::string> {
            "Notification scan-complete not shown: the session bus did not answer when the "
            "program started",
            "Notification clean-complete not shown: the session bus did not answer when the "
            "program started",
            "File manager did not show file:///home/ann/notes.txt (the session bus did not answer "
            "when the program started): opening file:///home/ann instead" }));
    EXPECT_EQ(opened, QList<QUrl> { QUrl(QStringLiteral("file:///home/ann")) });
    ASSERT_EQ(finished.size(), 1);
    EXPECT_FALSE(finished.first().at(1).toBool());
}

namespace {

struct ExitCase
{
    const char *name;
    bool stoppedBeforeTheCheck; // else stopped after the check found it answering
};

class BusClientProcess : public ::testing::TestWithParam<ExitCase>
{
};

} // namespace

// Qt waits at exit for its bus thread; a connection stuck in the handshake would hold the process
// there for as long as the bus stays stopped.
TEST_P(BusClientProcess, EndsAfterMainReturnsWhileTheBusIsStopped)
{
    TempTree tree { TempTree::Holds::Sockets };
    PrivateBus bus(tree);
    if (!bus.isRunning())
        GTEST_SKIP() << "dbus-daemon is not installed";
    if (GetParam().stoppedBeforeTheCheck)
        bus.freeze();

    QProcess client;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.address());
    client.setProcessEnvironment(environment);
    client.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    client.start(QStringLiteral(QB_BUS_CLIENT_HELPER), {});
    ASSERT_TRUE(client.waitForStarted(10'000));
    while (!client.canReadLine() && client.waitForReadyRead(10'000)) { }
    ASSERT_EQ(client.readLine().trimmed(), "checked");
    if (!GetParam().stoppedBeforeTheCheck)
        bus.freeze();
    client.write("\n");
    client.closeWriteChannel();

    // Far below the bus library's own 25 s call limit, far above the client's 300 ms of work.
    const bool ended = client.waitForFinished(10'000);
    if (!ended) {
        client.kill();
        client.waitForFinished(10'000);
    }
    ASSERT_TRUE(ended) << "the process did not end while the bus was stopped";
    EXPECT_EQ(client.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(client.exitCode(), 0);
}

INSTANTIATE_TEST_SUITE_P(Stops, BusClientProcess,
    ::testing::Values(ExitCase { "BeforeTheCheck", true }, ExitCase { "AfterTheCheck", false }),
    [](const auto &info) { return std::string(info.param.name); });
