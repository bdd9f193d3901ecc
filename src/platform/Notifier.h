#pragma once

#include <QDBusConnection>
#include <QHash>
#include <QObject>
#include <QString>

// Shows desktop notifications. A notification posted under an identifier replaces the one last
// posted under the same identifier while it is still shown. Posting never fails for the caller.
class Notifier
{
public:
    virtual ~Notifier() = default;
    virtual void post(const QString &title, const QString &body, const QString &identifier) = 0;
};

// The desktop's notification server (org.freedesktop.Notifications on the session bus). Lives on
// the GUI thread; calls are asynchronous, so a slow or hung server never stalls the window. Each
// identifier remembers the server's id of its last notification and passes it as replaces_id.
// Without a bus or a server, each post logs one line (lcPlatform) and does nothing else.
class DBusNotifier : public QObject, public Notifier
{
    Q_OBJECT

public:
    explicit DBusNotifier(QObject *parent = nullptr);
    // Tests talk to a private bus.
    explicit DBusNotifier(const QDBusConnection &connection, QObject *parent = nullptr);

    void post(const QString &title, const QString &body, const QString &identifier) override;

    // The server's id of the last notification posted under `identifier` (0: none known yet).
    uint serverId(const QString &identifier) const { return m_serverIds.value(identifier); }

private:
    QDBusConnection m_connection;
    QHash<QString, uint> m_serverIds;
};
