#include "platform/Notifier.h"
#include "PrivateBus.h"
#include "support/LogCapture.h"
#include "support/TempTree.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusContext>
#include <QVariantMap>

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

namespace {

// A stand-in for the desktop's notification server: records each Notify call and, like a real
// server, reuses the id it is asked to replace.
class NotificationServer : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
    struct Shown
    {
        QString appName;
        uint replacesId;
        QString title;
        QString body;
        uint id;
    };
    std::vector<Shown> shown;

public slots:
    uint Notify(const QString &appName, uint replacesId, const QString &, const QString &summary,
        const QString &body, const QStringList &, const QVariantMap &, int)
    {
        const uint id = replacesId != 0 ? replacesId : ++m_lastId;
        shown.push_back({ appName, replacesId, summary, body, id });
        return id;
    }

private:
    uint m_lastId = 0;
};

// A bus that takes connections and never says a word: the client's handshake waits until the
// bus goes away with the fixture.
class StalledBus
{
public:
    explicit StalledBus(const std::string &socketPath)
    {
        m_listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, socketPath.c_str(), sizeof address.sun_path - 1);
        if (m_listener < 0
            || ::bind(m_listener, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0
            || ::listen(m_listener, 8) != 0)
            return;
        m_address = QStringLiteral("unix:path=") + QString::fromStdString(socketPath);
        m_acceptor = std::thread([this] {
            while (!m_stop) {
                pollfd ready { m_listener, POLLIN, 0 };
                if (::poll(&ready, 1, 20) > 0) {
                    const int client = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
                    if (client >= 0)
                        m_clients.push_back(client);
                }
            }
        });
    }
    ~StalledBus()
    {
        m_stop = true;
        if (m_acceptor.joinable())
            m_acceptor.join();
        for (int client : m_clients)
            ::close(client);
        if (m_listener >= 0)
            ::close(m_listener);
    }

    const QString &address() const { return m_address; }

private:
    int m_listener = -1;
    QString m_address;
    std::atomic<bool> m_stop { false };
    std::vector<int> m_clients; // only the acceptor thread touches it until it is joined
    std::thread m_acceptor;
};

// A notification server that takes every call and never replies.
class SilentServer : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
    std::atomic<int> calls { 0 };

public slots:
    uint Notify(const QString &, uint, const QString &, const QString &, const QString &,
        const QStringList &, const QVariantMap &, int)
    {
        setDelayedReply(true);
        ++calls;
        return 0;
    }
};

} // namespace

// A blocking connect would hold the caller until the bus gives up on its own, and then report
// "no session bus"; the notifier returns at once and gives up after its own short limit.
TEST(DBusNotifier, StalledBusNeverHoldsUpTheCaller)
{
    TempTree tree { TempTree::Holds::Sockets };
    StalledBus bus(tree.path("stalled-bus"));
    ASSERT_FALSE(bus.address().isEmpty());
    LogCapture log("Platform");
    {
        // Limits well above a scheduling hiccup of a loaded machine: the posts below must all
        // land while the first connection attempt is still waiting.
        DBusNotifier notifier(bus.address(), { 400, 400 });
        notifier.post(QStringLiteral("T"), QStringLiteral("old"), QStringLiteral("scan-complete"));
        notifier.post(QStringLiteral("T"), QStringLiteral("new"), QStringLiteral("scan-complete"));
        notifier.post(QStringLiteral("T"), QStringLiteral("B"), QStringLiteral("clean-complete"));
        ASSERT_TRUE(waitUntil([&log] { return log.lines().size() >= 2; }));
        notifier.post(QStringLiteral("T"), QStringLiteral("B"), QStringLiteral("nm-scan-complete"));

        const std::string tail = " not shown: the session bus did not answer within 400 ms";
        EXPECT_EQ(log.texts("Platform"),
            (std::vector<std::string> { "Notification scan-complete" + tail,
                "Notification clean-complete" + tail, "Notification nm-scan-complete" + tail }));
    }
}

TEST(DBusNotifier, ServerThatNeverAnswersCostsOneLineAfterTheCallLimit)
{
    TempTree tree { TempTree::Holds::Sockets };
    PrivateBus bus(tree);
    if (!bus.isRunning())
        GTEST_SKIP() << "dbus-daemon is not installed";
    SilentServer server;
    QDBusConnection serverConnection = bus.connect(QStringLiteral("quillbay-test-silent"));
    ASSERT_TRUE(serverConnection.registerObject(QStringLiteral("/org/freedesktop/Notifications"),
        &server, QDBusConnection::ExportAllSlots));
    ASSERT_TRUE(serverConnection.registerService(QStringLiteral("org.freedesktop.Notifications")));

    LogCapture log("Platform");
    DBusNotifier notifier(bus.address(), { 30000, 100 });
    // Posted while the bus still connects: sent once it has.
    notifier.post(QStringLiteral("T"), QStringLiteral("B"), QStringLiteral("scan-complete"));
    ASSERT_TRUE(waitUntil([&log] { return !log.lines().empty(); }));

    EXPECT_EQ(server.calls.load(), 1);
    ASSERT_EQ(log.texts("Platform").size(), 1u);
    EXPECT_TRUE(log.texts("Platform")[0].starts_with("Notification scan-complete not shown: "))
        << log.texts("Platform")[0];
    EXPECT_EQ(notifier.serverId(QStringLiteral("scan-complete")), 0u);
}

TEST(DBusNotifier, WithoutABusPostingLogsOneLineAndNothingElse)
{
    const QString name = QStringLiteral("quillbay-test-no-bus");
    {
        DBusNotifier notifier(
            QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/bus"), name));
        LogCapture log;
        notifier.post(QStringLiteral("Scan Complete"), QStringLiteral("Found it."),
            QStringLiteral("scan-complete"));
        EXPECT_EQ(log.texts("Platform"),
            std::vector<std::string> { "Notification scan-complete not shown: no session bus" });
        EXPECT_EQ(notifier.serverId(QStringLiteral("scan-complete")), 0u);
    }
    QDBusConnection::disconnectFromBus(name);
}

TEST(DBusNotifier, ReplacesTheLastNotificationOfEachIdentifier)
{
    TempTree tree { TempTree::Holds::Sockets };
    PrivateBus bus(tree);
    if (!bus.isRunning())
        GTEST_SKIP() << "dbus-daemon is not installed";

    DBusNotifier notifier(bus.connect(QStringLiteral("quillbay-test-client")));

    // A bus without a notification server: one line, the caller never notices.
    {
        LogCapture log;
        notifier.post(QStringLiteral("T"), QStringLiteral("B"), QStringLiteral("scan-complete"));
        ASSERT_TRUE(waitUntil([&log] { return !log.lines().empty(); }));
        EXPECT_EQ(log.texts("Platform").size(), 1u);
    }

    NotificationServer server;
    QDBusConnection serverConnection = bus.connect(QStringLiteral("quillbay-test-server"));
    ASSERT_TRUE(serverConnection.registerObject(QStringLiteral("/org/freedesktop/Notifications"),
        &server, QDBusConnection::ExportAllSlots));
    ASSERT_TRUE(serverConnection.registerService(QStringLiteral("org.freedesktop.Notifications")));

    const QString identifiers[] = { "scan-complete", "clean-complete", "nm-scan-complete",
        "proj-scan-complete", "lf-scan-complete", "dup-scan-complete" };
    // Two rounds: the second replaces, per identifier, what the first showed.
    for (int round = 1; round <= 2; ++round) {
        for (const QString &identifier : identifiers) {
            const std::size_t before = server.shown.size();
            notifier.post(identifier + QStringLiteral(" title"),
                QStringLiteral("round %1 of %2").arg(round).arg(identifier), identifier);
            ASSERT_TRUE(waitUntil([&] {
                return server.shown.size() > before && notifier.serverId(identifier) != 0;
            }));
        }
    }

    ASSERT_EQ(server.shown.size(), 12u);
    for (std::size_t i = 0; i < 6; ++i) {
        const auto &first = server.shown[i];
        const auto &second = server.shown[i + 6];
        SCOPED_TRACE(identifiers[i].toStdString());
        EXPECT_EQ(first.appName, "Quillbay");
        EXPECT_EQ(first.title, identifiers[i] + " title");
        EXPECT_EQ(first.body, "round 1 of " + identifiers[i]);
        EXPECT_EQ(first.replacesId, 0u);
        EXPECT_EQ(second.body, "round 2 of " + identifiers[i]);
        EXPECT_EQ(second.replacesId, first.id);
        EXPECT_EQ(notifier.serverId(identifiers[i]), first.id);
    }
}

#include "NotifierTest.moc"
