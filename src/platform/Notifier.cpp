#include "platform/Notifier.h"

#include "platform/Logging.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QStringList>
#include <QVariantMap>

namespace {

const QString Service = QStringLiteral("org.freedesktop.Notifications");
const QString ObjectPath = QStringLiteral("/org/freedesktop/Notifications");
const QString Interface = QStringLiteral("org.freedesktop.Notifications");

} // namespace

DBusNotifier::DBusNotifier(QObject *parent)
    : DBusNotifier(QDBusConnection::sessionBus(), parent)
{
}

DBusNotifier::DBusNotifier(const QDBusConnection &connection, QObject *parent)
    : QObject(parent)
    , m_connection(connection)
{
}

void DBusNotifier::post(const QString &title, const QString &body, const QString &identifier)
{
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
    call << QStringLiteral("Quillbay") << m_serverIds.value(identifier) << QString() << title
         << body << QStringList() << hints << qint32(-1);

    auto *watcher = new QDBusPendingCallWatcher(m_connection.asyncCall(call), this);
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
