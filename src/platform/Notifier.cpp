#include "platform/Notifier.h"

#include "platform/Logging.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QStringList>
#include <QTimer>
#include <QVariantMap>

#include <atomic>
#include <mutex>
#include <thread>

namespace {

const QString Service = QStringLiteral("org.freedesktop.Notifications");
const QString ObjectPath = QStringLiteral("/org/freedesktop/Notifications");
const QString Interface = QStringLiteral("org.freedesktop.Notifications");

// Never made: QDBusConnection has no public empty state, so an unconnected one stands in until the
// background connection is handed over.
QDBusConnection notConnected()
{
    return QDBusConnection(QStringLiteral("quillbay-notifier-not-connected"));
}

} // namespace

// What the connecting thread may touch. The notifier clears `receiver` when it goes away, so a
// connection that arrives after it is dropped instead of delivered.
struct DBusNotifier::Handoff
{
    std::mutex lock;
    DBusNotifier *receiver = nullptr; // not owned; guarded by lock
};

DBusNotifier::DBusNotifier(QObject *parent)
    : DBusNotifier(SessionBusCheck::busUse(), parent)
{
}

DBusNotifier::DBusNotifier(SessionBusCheck::BusUse use, QObject *parent)
    : QObject(parent)
    , m_connection(notConnected())
    , m_state(BusState::Withheld)
{
    if (use == SessionBusCheck::BusUse::Connect) {
        m_state = BusState::Connecting;
        connectInBackground(QString());
    }
}

DBusNotifier::DBusNotifier(const QString &address, Limits limits, QObject *parent)
    : QObject(parent)
    , m_limits(limits)
    , m_connection(notConnected())
    , m_state(BusState::Connecting)
{
    connectInBackground(address);
}

DBusNotifier::DBusNotifier(const QDBusConnection &connection, QObject *parent)
    : QObject(parent)
    , m_connection(connection)
{
}

DBusNotifier::~DBusNotifier()
{
    if (m_handoff) {
        std::lock_guard lock(m_handoff->lock);
        m_handoff->receiver = nullptr;
    }
}

void DBusNotifier::connectInBackground(const QString &address)
{
    static std::atomic<int> counter { 0 };
    const QString name = QStringLiteral("quillbay-notifier-%1").arg(++counter);
    m_handoff = std::make_shared<Handoff>();
    m_handoff->receiver = this;
    // Detached: a bus that never answers may keep it for minutes, and nothing waits for it.
    std::thread([handoff = m_handoff, address, name] {
        const SessionBusCheck::ConnectingScope connecting;
        const QDBusConnection connection = address.isEmpty()
            ? QDBusConnection::sessionBus()
            : QDBusConnection::connectToBus(address, name);
        std::lock_guard lock(handoff->lock);
        if (!handoff->receiver) {
            if (!address.isEmpty())
                QDBusConnection::disconnectFromBus(name);
            return;
        }
        DBusNotifier *receiver = handoff->receiver;
        QMetaObject::invokeMethod(
            receiver, [receiver, connection] { receiver->onBusReady(connection); },
            Qt::QueuedConnection);
    }).detach();
    QTimer::singleShot(m_limits.connectMilliseconds, this, &DBusNotifier::onConnectTimedOut);
}

void DBusNotifier::onBusReady(const QDBusConnection &connection)
{
    m_connection = connection;
    m_state = BusState::Ready;
    const QList<Post> waiting = std::exchange(m_waiting, {});
    for (const Post &post : waiting)
        send(post);
}

void DBusNotifier::onConnectTimedOut()
{
    if (m_state != BusState::Connecting)
        return;
    m_state = BusState::TimedOut;
    const QList<Post> waiting = std::exchange(m_waiting, {});
    for (const Post &post : waiting) {
        qCCritical(lcPlatform,
            "Notification %s not shown: the session bus did not answer within %d ms",
            qUtf8Printable(post.identifier), m_limits.connectMilliseconds);
    }
}

void DBusNotifier::post(const QString &title, const QString &body, const QString &identifier)
{
    switch (m_state) {
    case BusState::Connecting:
        // The later post would replace the earlier one on screen anyway.
        m_waiting.removeIf([&identifier](const Post &p) { return p.identifier == identifier; });
        m_waiting.append({ title, body, identifier });
        return;
    case BusState::TimedOut:
        qCCritical(lcPlatform,
            "Notification %s not shown: the session bus did not answer within %d ms",
            qUtf8Printable(identifier), m_limits.connectMilliseconds);
        return;
    case BusState::Withheld:
        qCCritical(lcPlatform,
            "Notification %s not shown: the session bus did not answer when the program started",
            qUtf8Printable(identifier));
        return;
    case BusState::Ready:
        send({ title, body, identifier });
        return;
    }
}

void DBusNotifier::send(const Post &post)
{
    const QString &identifier = post.identifier;
    if (!m_connection.isConnected()) {
        qCCritical(
            lcPlatform, "Notification %s not shown: no session bus", qUtf8Printable(identifier));
        return;
    }
    QDBusMessage call
        = QDBusMessage::createMethodCall(Service, ObjectPath, Interface, QStringLiteral("Notify"));
    // The freedesktop sound theme's name for an ordinary new message: the desktop's default
    // notification sound.
    const QVariantMap hints { { QStringLiteral("sound-name"),
        QStringLiteral("message-new-instant") } };
    call << QStringLiteral("Quillbay") << m_serverIds.value(identifier) << QString() << post.title
         << post.body << QStringList() << hints << qint32(-1);

    auto *watcher = new QDBusPendingCallWatcher(
        m_connection.asyncCall(call, m_limits.callMilliseconds), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
        [this, identifier](QDBusPendingCallWatcher *finished) {
            finished->deleteLater();
            const QDBusPendingReply<uint> reply = *finished;
            if (reply.isError()) {
                qCCritical(lcPlatform, "Notification %s not shown: %s", qUtf8Printable(identifier),
                    qUtf8Printable(reply.error().message()));
                return;
            }
            m_serverIds.insert(identifier, reply.value());
        });
}
