#pragma once

#include <QDBusConnection>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <functional>

class TempTree;

// A session bus of our own, listening in a temporary folder and stopped with the fixture, so
// tests can stand in for desktop services without touching the user's session.
class PrivateBus
{
public:
    explicit PrivateBus(const TempTree &tree);
    ~PrivateBus();
    PrivateBus(const PrivateBus &) = delete;
    PrivateBus &operator=(const PrivateBus &) = delete;

    // False when dbus-daemon is not installed or did not start.
    bool isRunning() const { return !m_address.isEmpty(); }
    // For clients that connect themselves.
    const QString &address() const { return m_address; }
    // A named connection to the bus, closed with the fixture.
    QDBusConnection connect(const QString &name);
    // Stops the daemon (SIGSTOP): it keeps accepting connections and never answers them, like a
    // bus whose process hangs.
    void freeze();

private:
    QProcess m_daemon;
    QString m_address;
    QStringList m_connections;
};

// Runs the event loop until `done` holds; gives up after a generous limit so a broken bus fails
// the test instead of hanging it.
bool waitUntil(const std::function<bool()> &done);
