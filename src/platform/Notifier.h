#pragma once

#include "platform/SessionBusCheck.h"

#include <QDBusConnection>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>

#include <memory>

// Shows desktop notifications. A notification posted under an identifier replaces the one last
// posted under the same identifier while it is still shown. Posting never fails for the caller.
class Notifier
{
public:
    virtual ~Notifier() = default;
    virtual void post(const QString &title, const QString &body, const QString &identifier) = 0;
};

// The desktop's notification server (org.freedesktop.Notifications on the session bus). Lives on
// the GUI thread and never waits for the bus there: the connection is made on a thread of its own
// (connecting to a stalled bus can take minutes), and every call is asynchronous with a time limit.
// Posts made while the bus connects wait for it, the latest per identifier; when it has not
// answered within the connect limit they are dropped with one line each, and a bus that answers
// later is still used. Each identifier remembers the server's id of its last notification and
// passes it as replaces_id. Without a bus or a server, or when the start-up check found the bus
// silent, each post logs one line (lcPlatform) and does nothing else.
class DBusNotifier : public QObject, public Notifier
{
    Q_OBJECT

public:
    struct Limits
    {
        int connectMilliseconds = 5000;
        int callMilliseconds = 10000;
    };

    // The session bus, connected in the background unless the start-up check withheld it.
    explicit DBusNotifier(QObject *parent = nullptr);
    explicit DBusNotifier(SessionBusCheck::BusUse use, QObject *parent = nullptr);
    // Tests: the bus at `address` (connected in the background), with their own limits.
    DBusNotifier(const QString &address, Limits limits, QObject *parent = nullptr);
    // Tests talk to a private bus they already connected.
    explicit DBusNotifier(const QDBusConnection &connection, QObject *parent = nullptr);
    ~DBusNotifier() override;

    void post(const QString &title, const QString &body, const QString &identifier) override;

    // The server's id of the last notification posted under `identifier` (0: none known yet).
    uint serverId(const QString &identifier) const { return m_serverIds.value(identifier); }

private:
    struct Post
    {
        QString title;
        QString body;
        QString identifier;
    };
    struct Handoff; // shared with the connecting thread
    enum class BusState { Connecting, Ready, TimedOut, Withheld };

    void connectInBackground(const QString &address);
    void onBusReady(const QDBusConnection &connection);
    void onConnectTimedOut();
    void send(const Post &post);

    Limits m_limits;
    QDBusConnection m_connection;
    BusState m_state = BusState::Ready;
    QList<Post> m_waiting;
    QHash<QString, uint> m_serverIds;
    std::shared_ptr<Handoff> m_handoff;
};
