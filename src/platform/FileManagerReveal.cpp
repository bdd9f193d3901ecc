#include "platform/FileManagerReveal.h"

#include "platform/PathComponents.h"

#include "platform/Logging.h"
#include "platform/PathText.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QStringList>

#include <mutex>
#include <thread>

namespace {

const QString Service = QStringLiteral("org.freedesktop.FileManager1");
const QString ObjectPath = QStringLiteral("/org/freedesktop/FileManager1");
const QString Interface = QStringLiteral("org.freedesktop.FileManager1");

// A file manager started on demand by the bus may take a few seconds to answer its first call.
constexpr std::chrono::milliseconds DefaultTimeLimit { 10'000 };

QUrl fileUrl(const std::string &path)
{
    return QUrl::fromLocalFile(pathText(path));
}

} // namespace

// What the connecting thread may touch. The reveal clears `receiver` when it goes away, so a
// connection that arrives after it is dropped instead of delivered.
struct DBusFileManagerReveal::Handoff
{
    std::mutex lock;
    DBusFileManagerReveal *receiver = nullptr; // not owned; guarded by lock
};

DBusFileManagerReveal::DBusFileManagerReveal(OpenFolder openFolder, QObject *parent)
    : DBusFileManagerReveal(std::move(openFolder), SessionBusCheck::busUse(), parent)
{
}

DBusFileManagerReveal::DBusFileManagerReveal(
    OpenFolder openFolder, SessionBusCheck::BusUse use, QObject *parent)
    : DBusFileManagerReveal(QDBusConnection(QStringLiteral("quillbay-reveal-not-connected")),
        std::move(openFolder), DefaultTimeLimit, parent)
{
    if (use == SessionBusCheck::BusUse::Connect)
        connectInBackground();
    else
        m_noBusReason = QStringLiteral("the session bus did not answer when the program started");
}

DBusFileManagerReveal::~DBusFileManagerReveal()
{
    if (m_handoff) {
        std::lock_guard lock(m_handoff->lock);
        m_handoff->receiver = nullptr;
    }
}

void DBusFileManagerReveal::connectInBackground()
{
    m_handoff = std::make_shared<Handoff>();
    m_handoff->receiver = this;
    // Detached: a bus that never answers may keep it for minutes, and nothing waits for it.
    std::thread([handoff = m_handoff] {
        const SessionBusCheck::ConnectingScope connecting;
        const QDBusConnection connection = QDBusConnection::sessionBus();
        std::lock_guard lock(handoff->lock);
        if (DBusFileManagerReveal *receiver = handoff->receiver) {
            QMetaObject::invokeMethod(
                receiver, [receiver, connection] { receiver->m_connection = connection; },
                Qt::QueuedConnection);
        }
    }).detach();
}

DBusFileManagerReveal::DBusFileManagerReveal(const QDBusConnection &connection,
    OpenFolder openFolder, std::chrono::milliseconds timeLimit, QObject *parent)
    : QObject(parent)
    , m_connection(connection)
    , m_openFolder(std::move(openFolder))
    , m_timeLimit(timeLimit)
    , m_noBusReason(QStringLiteral("no session bus"))
{
}

void DBusFileManagerReveal::selectItem(const std::string &path)
{
    const std::string item(PathComponents::trimmed(path));
    ask(QStringLiteral("ShowItems"), fileUrl(item), fileUrl(PathComponents::parent(item)));
}

void DBusFileManagerReveal::openFolder(const std::string &path)
{
    const QUrl folder = fileUrl(std::string(PathComponents::trimmed(path)));
    ask(QStringLiteral("ShowFolders"), folder, folder);
}

void DBusFileManagerReveal::ask(const QString &method, const QUrl &item, const QUrl &fallbackFolder)
{
    const auto fallBack = [this, item, fallbackFolder](const QString &why) {
        qCInfo(lcPlatform, "File manager did not show %s (%s): opening %s instead",
            qUtf8Printable(item.toString()), qUtf8Printable(why),
            qUtf8Printable(fallbackFolder.toString()));
        if (m_openFolder)
            m_openFolder(fallbackFolder);
        emit requestFinished(item, false);
    };
    if (!m_connection.isConnected()) {
        fallBack(m_noBusReason);
        return;
    }

    QDBusMessage call = QDBusMessage::createMethodCall(Service, ObjectPath, Interface, method);
    // The interface takes URIs, not paths; the second argument is the startup id, unknown here.
    call << QStringList { item.toString(QUrl::FullyEncoded) } << QString();
    auto *watcher = new QDBusPendingCallWatcher(
        m_connection.asyncCall(call, static_cast<int>(m_timeLimit.count())), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
        [this, item, fallBack](QDBusPendingCallWatcher *finished) {
            finished->deleteLater();
            if (finished->isError()) {
                fallBack(finished->error().message());
                return;
            }
            emit requestFinished(item, true);
        });
}
