#include "platform/Notifier.h"
#include "PrivateBus.h"
#include "support/LogCapture.h"
#include "support/TempTree.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QVariantMap>

#include <gtest/gtest.h>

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

} // namespace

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
    TempTree tree;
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
