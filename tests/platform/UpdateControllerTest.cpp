/*
 * Tests UpdateController against FeedServer, an in-process HTTP and HTTPS server on loopback that
 * answers each path with a canned reply, and checks which signal the controller emits. Each case
 * builds settings that trust only the test certificate, starts a check, and spins the event loop
 * with waitUntil until Reports has seen updateAvailable, upToDate or checkFailed. RecordingNetwork
 * is passed to the controller as its QNetworkAccessManager, so tests can show when nothing was
 * sent. A plain-text server runs alongside the TLS one, and tests assert that it receives no
 * request. Size, redirect and time limits come from the constants below and each case's timeLimit.
 */
#include "platform/UpdateController.h"
#include "support/LogCapture.h"

#include <QCoreApplication>
#include <QFile>
#include <QHash>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QSslKey>
#include <QSslServer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <gtest/gtest.h>

#include "PrivateBus.h" // waitUntil

#include <chrono>
#include <memory>

using namespace std::chrono_literals;

namespace {

// Reply size cap given to the controller; at-cap.xml pads a feed to exactly this many bytes.
constexpr qint64 MaxReplyBytes = 4096;
// Number of redirects the controller may follow; SetUp builds its hop chain one longer.
constexpr int MaxRedirects = 3;

// Loads a fixture from the folder named by QB_TEST_DATA_DIR. A file that cannot be opened yields
// an empty array instead of an error.
QByteArray testData(const char *name)
{
    QFile file(QStringLiteral(QB_TEST_DATA_DIR "/") + QString::fromUtf8(name));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

// Used both as the TLS server's certificate and as the only authority in settingsFor.
QSslCertificate serverCertificate()
{
    return QSslCertificate(testData("localhost.crt"), QSsl::Pem);
}

// Builds an RSS feed with one item: version is the display version and the link suffix, and build
// is the build number compared against the running build.
QByteArray feedWith(const char *version, const char *build)
{
    return QByteArray("<?xml version=\"1.0\"?><rss version=\"2.0\" "
                      "xmlns:update=\"https://quillbay.app/xml-namespaces/update\">"
                      "<channel><item><title>Quillbay</title>"
                      "<link>https://quillbay.app/releases/")
        + version + "</link><update:shortVersionString>" + version
        + "</update:shortVersionString><update:version>" + build
        + "</update:version></item></channel></rss>";
}

// Builds a complete raw HTTP/1.1 response, and extraHeaders must end each line with CRLF. With
// declaresLength false, the body ends only when the connection closes. The streamed oversize case
// and the never-ending slow case depend on that.
QByteArray reply(const QByteArray &status, const QByteArray &body,
    const QByteArray &extraHeaders = {}, bool declaresLength = true)
{
    QByteArray text = "HTTP/1.1 " + status + "\r\nContent-Type: application/xml\r\n"
        + "Connection: close\r\n" + extraHeaders;
    if (declaresLength)
        text += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    return text + "\r\n" + body;
}

// A web server on the loopback interface answering each path with a canned reply: over TLS with
// the test certificate, or in the clear. Replies go out at once, trickle forever, or wait for
// release().
class FeedServer : public QObject
{
public:
    enum class Transport { Tls, Plain };
    enum class Manner { AtOnce, Trickling, Held };

    // The TLS side is a QSslServer with the test key pair. Peer verification is off because
    // clients present no certificate.
    explicit FeedServer(Transport transport)
        : m_transport(transport)
    {
        if (transport == Transport::Tls) {
            auto *server = new QSslServer(this);
            QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
            tls.setLocalCertificate(serverCertificate());
            tls.setPrivateKey(QSslKey(testData("localhost.key"), QSsl::Ec));
            tls.setPeerVerifyMode(QSslSocket::VerifyNone);
            server->setSslConfiguration(tls);
            m_server = server;
        } else {
            m_server = new QTcpServer(this);
        }
        // A TLS connection is pending only once its handshake is done; newConnection comes earlier.
        connect(
            m_server, &QTcpServer::pendingConnectionAvailable, this, &FeedServer::onNewConnection);
        // With no port given, Qt picks a free one; url() reads it back, and SetUp asserts that
        // listening succeeded.
        m_server->listen(QHostAddress::LocalHost);
    }

    bool isListening() const { return m_server->isListening(); }
    QString url(const char *path) const
    {
        return QStringLiteral("%1://127.0.0.1:%2%3")
            .arg(m_transport == Transport::Tls ? u"https" : u"http")
            .arg(m_server->serverPort())
            .arg(QLatin1String(path));
    }
    int requests() const { return m_requests; }

    // Serving a path again replaces its answer. The joined-check test uses this to switch
    // /held.xml from held to immediate.
    void serve(const QByteArray &path, const QByteArray &response, Manner manner = Manner::AtOnce)
    {
        m_answers.insert(path, { response, manner });
    }
    // std::exchange empties m_held before sending, so each held reply goes out at most once and a
    // second release() does nothing. Sockets deleted since then are null QPointers and are
    // skipped.
    void release()
    {
        for (const auto &[socket, response] : std::exchange(m_held, {})) {
            if (socket)
                send(socket, response);
        }
    }

private:
    struct Answer
    {
        QByteArray response;
        Manner manner;
    };

    // Takes every pending connection, and each socket deletes itself once disconnected. The shared
    // request buffer collects partial reads until the blank line that ends the headers arrives.
    void onNewConnection()
    {
        while (QTcpSocket *socket = m_server->nextPendingConnection()) {
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            auto request = std::make_shared<QByteArray>();
            const auto readRequest = [this, socket, request] {
                *request += socket->readAll();
                if (!request->contains("\r\n\r\n"))
                    return;
                // "GET /path HTTP/1.1"
                const QByteArray path = request->split(' ').value(1);
                // Cleared so that further bytes on the same socket start a new request.
                request->clear();
                answer(socket, path);
            };
            connect(socket, &QTcpSocket::readyRead, this, readRequest);
            // Bytes may have arrived before readyRead was connected, so they are handled at once.
            if (socket->bytesAvailable() > 0)
                readRequest();
        }
    }

    // Every request is counted, including unknown paths, which get an immediate 404. Trickling
    // writes the reply and then one space every 20 ms without closing, so a reply with no length
    // never completes. Its timer is a child of the socket and dies with it. Held parks the socket
    // until release().
    void answer(QTcpSocket *socket, const QByteArray &path)
    {
        ++m_requests;
        const Answer found
            = m_answers.value(path, { reply("404 Not Found", "none"), Manner::AtOnce });
        switch (found.manner) {
        case Manner::AtOnce:
            send(socket, found.response);
            break;
        case Manner::Trickling: {
            socket->write(found.response);
            auto *timer = new QTimer(socket);
            connect(timer, &QTimer::timeout, socket, [socket] { socket->write(" "); });
            timer->start(20);
            break;
        }
        case Manner::Held:
            m_held.push_back({ socket, found.response });
            break;
        }
    }

    static void send(QTcpSocket *socket, const QByteArray &response)
    {
        socket->write(response);
        // disconnectFromHost closes only after pending bytes are written, so the whole reply still
        // reaches the client.
        socket->disconnectFromHost();
    }

    Transport m_transport;
    QTcpServer *m_server; // owned by the Qt parent
    QHash<QByteArray, Answer> m_answers;
    // QPointer lets release() detect sockets that disconnected and were deleted while held.
    std::vector<std::pair<QPointer<QTcpSocket>, QByteArray>> m_held;
    int m_requests = 0;
};

// Records every request the check makes, so a test can show that nothing was sent.
class RecordingNetwork : public QNetworkAccessManager
{
public:
    QList<QUrl> requested;

protected:
    // Logs the URL before handing the request to the base class, so every request created through
    // this manager is listed, whatever happens to it afterwards.
    QNetworkReply *createRequest(
        Operation operation, const QNetworkRequest &request, QIODevice *data) override
    {
        requested << request.url();
        return QNetworkAccessManager::createRequest(operation, request, data);
    }
};

// Settings of a running Quillbay 0.1.0 (build 5) that trusts exactly the test certificate.
UpdateCheckSettings settingsFor(const QString &feed, std::chrono::milliseconds timeLimit = 20s)
{
    UpdateCheckSettings settings;
    settings.feedUrl = feed;
    settings.version = QStringLiteral("0.1.0");
    settings.build = QStringLiteral("5");
    settings.tls = QSslConfiguration::defaultConfiguration();
    settings.tls.setCaCertificates({ serverCertificate() });
    // The 20 s default leaves room for local replies; only the slow case shortens it, to 300 ms.
    settings.limits.timeLimit = timeLimit;
    settings.limits.maxReplyBytes = MaxReplyBytes;
    settings.limits.maxRedirects = MaxRedirects;
    return settings;
}

// Everything a controller reported.
struct Reports
{
    // Each signal feeds one member, so count() totals the answers of every kind; tests expect
    // exactly one per check.
    explicit Reports(UpdateController &controller)
    {
        QObject::connect(&controller, &UpdateController::updateAvailable, &controller,
            [this](const AppcastRelease &release) { available.push_back(release); });
        QObject::connect(
            &controller, &UpdateController::upToDate, &controller, [this] { ++upToDate; });
        QObject::connect(&controller, &UpdateController::checkFailed, &controller,
            [this](const UpdateCheckFailure &failure) { failures.push_back(failure); });
    }
    std::size_t count() const { return available.size() + std::size_t(upToDate) + failures.size(); }

    std::vector<AppcastRelease> available;
    int upToDate = 0;
    std::vector<UpdateCheckFailure> failures;
};

using Reason = UpdateCheckFailure::Reason;
// Which kind of report a case expects.
enum class Answer { Available, UpToDate, Failed };

struct CheckCase
{
    const char *name;
    const char *path;
    Answer answer;
    const char *offeredVersion = ""; // Available
    Reason reason = Reason::Unreachable; // Failed
    std::chrono::milliseconds timeLimit = 20s;
    const char *says = ""; // Failed: part of the message
};

// Each path is registered by SetUp on the TLS server. NewerBuild keeps version 0.1.0 but has build
// 6, above the running build 5, so an update is offered. The two oversize cases carry the same 64
// KiB padding; only one declares its length.
const CheckCase CheckCases[] = {
    { "NewerVersion", "/newer.xml", Answer::Available, "0.2.0" },
    { "NewerBuild", "/newer-build.xml", Answer::Available, "0.1.0" },
    { "SameVersion", "/same.xml", Answer::UpToDate },
    { "OlderVersion", "/older.xml", Answer::UpToDate },
    { "NoReleases", "/empty.xml", Answer::UpToDate },
    { "ReplyExactlyAtTheCap", "/at-cap.xml", Answer::Available, "0.2.0" },
    { "RedirectToHttps", "/moved.xml", Answer::Available, "0.2.0" },
    { "Malformed", "/malformed.xml", Answer::Failed, "", Reason::Malformed },
    { "WebPage", "/page.xml", Answer::Failed, "", Reason::Malformed },
    { "OversizeDeclared", "/big-declared.xml", Answer::Failed, "", Reason::TooLarge },
    { "OversizeStreamed", "/big-streamed.xml", Answer::Failed, "", Reason::TooLarge },
    { "NotFound", "/missing.xml", Answer::Failed, "", Reason::Unreachable },
    { "ServerError", "/broken.xml", Answer::Failed, "", Reason::Unreachable },
    { "RedirectToHttp", "/moved-to-http.xml", Answer::Failed, "", Reason::InsecureRedirect },
    { "RedirectLoop", "/loop.xml", Answer::Failed, "", Reason::TooManyRedirects, 20s,
        "redirects in a loop" },
    { "RedirectChainTooLong", "/hop-1.xml", Answer::Failed, "", Reason::TooManyRedirects, 20s,
        "redirected more than 3 times" },
    { "Slow", "/slow.xml", Answer::Failed, "", Reason::TimedOut, 300ms },
};

class UpdateCheck : public ::testing::TestWithParam<CheckCase>
{
protected:
    // Registers every path any test uses before the test body runs. The servers are members, so
    // they already listen when SetUp starts.
    void SetUp() override
    {
        // Without a TLS backend no case can run, so SetUp stops here.
        ASSERT_TRUE(QSslSocket::supportsSsl()) << "Qt has no TLS backend here";
        ASSERT_TRUE(tls.isListening() && plain.isListening());
        const QByteArray newer = feedWith("0.2.0", "1");
        tls.serve("/newer.xml", reply("200 OK", newer));
        tls.serve("/newer-build.xml", reply("200 OK", feedWith("0.1.0", "6")));
        tls.serve("/same.xml", reply("200 OK", feedWith("0.1.0", "5")));
        tls.serve("/older.xml", reply("200 OK", feedWith("0.0.9", "40")));
        tls.serve("/empty.xml", reply("200 OK", "<rss version=\"2.0\"><channel/></rss>"));
        // Trailing spaces bring the reply body to exactly MaxReplyBytes, the largest size that
        // must still be accepted.
        tls.serve(
            "/at-cap.xml", reply("200 OK", newer + QByteArray(MaxReplyBytes - newer.size(), ' ')));
        tls.serve("/moved.xml",
            reply("301 Moved Permanently", "",
                "Location: " + tls.url("/newer.xml").toUtf8() + "\r\n"));
        // The first half of a valid feed breaks off in the middle of the markup, so parsing fails.
        tls.serve("/malformed.xml", reply("200 OK", newer.left(newer.size() / 2)));
        // Well-formed XML that is not a feed: it must count as malformed, not as up to date.
        tls.serve("/page.xml", reply("200 OK", "<html><body>Quillbay 9.0</body></html>"));
        tls.serve("/big-declared.xml", reply("200 OK", QByteArray(64 * 1024, ' ') + newer));
        tls.serve(
            "/big-streamed.xml", reply("200 OK", QByteArray(64 * 1024, ' ') + newer, {}, false));
        // A 500 status carrying a valid feed, so the status alone must decide the outcome.
        tls.serve("/broken.xml", reply("500 Internal Server Error", newer));
        tls.serve("/moved-to-http.xml",
            reply("302 Found", "", "Location: " + plain.url("/newer.xml").toUtf8() + "\r\n"));
        // Redirects to its own address, so following it never reaches a feed.
        tls.serve("/loop.xml",
            reply("302 Found", "", "Location: " + tls.url("/loop.xml").toUtf8() + "\r\n"));
        // One hop more than the check follows, each to a new address.
        for (int hop = 1; hop <= MaxRedirects + 1; ++hop) {
            tls.serve("/hop-" + QByteArray::number(hop) + ".xml",
                reply("301 Moved Permanently", "",
                    "Location: " + tls.url("/hop-").toUtf8() + QByteArray::number(hop + 1)
                        + ".xml\r\n"));
        }
        // With MaxRedirects 3, hop-1 to hop-4 each redirect, so reaching hop-5 would take four
        // redirects. It serves a real feed, so the failure can only come from the hop count.
        tls.serve("/hop-" + QByteArray::number(MaxRedirects + 2) + ".xml", reply("200 OK", newer));
        // No length and a trickle that never ends, so only the 300 ms time limit can finish the
        // check.
        tls.serve("/slow.xml", reply("200 OK", "", {}, false), FeedServer::Manner::Trickling);
        // The plain server has a valid feed, so a followed redirect to it would succeed; tests
        // instead assert that it receives no request.
        plain.serve("/newer.xml", reply("200 OK", newer));
    }

    LogCapture log { "Platform" };
    FeedServer tls { FeedServer::Transport::Tls };
    FeedServer plain { FeedServer::Transport::Plain };
    RecordingNetwork network;
};

} // namespace

// checkForUpdates must not answer synchronously: isChecking is true and there are no reports yet.
// After the wait, there is exactly one report and isChecking is false. Every outcome except up to
// date logs one line.
TEST_P(UpdateCheck, TheUsersCheckAnswersWhatTheFeedSays)
{
    const CheckCase &c = GetParam();
    UpdateController controller(settingsFor(tls.url(c.path), c.timeLimit), &network);
    Reports reports(controller);

    controller.checkForUpdates();
    EXPECT_TRUE(controller.isChecking());
    EXPECT_EQ(reports.count(), 0u) << "answered before the request returned";
    ASSERT_TRUE(waitUntil([&] { return reports.count() > 0; }));

    EXPECT_FALSE(controller.isChecking());
    EXPECT_EQ(reports.count(), 1u);
    EXPECT_EQ(log.texts().size(), c.answer == Answer::UpToDate ? 0u : 1u);
    switch (c.answer) {
    case Answer::Available:
        ASSERT_EQ(reports.available.size(), 1u);
        EXPECT_EQ(reports.available[0].version, c.offeredVersion);
        // The release page is the item link that feedWith built from the same version.
        EXPECT_EQ(reports.available[0].releasePage.toString(),
            QStringLiteral("https://quillbay.app/releases/") + c.offeredVersion);
        break;
    case Answer::UpToDate:
        EXPECT_EQ(reports.upToDate, 1);
        break;
    case Answer::Failed:
        ASSERT_EQ(reports.failures.size(), 1u);
        EXPECT_EQ(reports.failures[0].reason, c.reason)
            << reports.failures[0].message.toStdString();
        EXPECT_FALSE(reports.failures[0].message.isEmpty());
        EXPECT_TRUE(reports.failures[0].message.contains(QLatin1String(c.says)))
            << reports.failures[0].message.toStdString();
        break;
    }
    // Nothing ever travels in the clear.
    EXPECT_EQ(plain.requests(), 0);
}

INSTANTIATE_TEST_SUITE_P(Feeds, UpdateCheck, ::testing::ValuesIn(CheckCases),
    [](const auto &info) { return std::string(info.param.name); });

// Each address lacks https or a host. The refusal still arrives through the event loop, since
// there are zero reports straight after the call. RecordingNetwork stays empty across all six
// addresses.
TEST_F(UpdateCheck, AFeedAddressThatIsNotHttpsIsRefusedWithoutSendingAnything)
{
    for (const QString &feed : { plain.url("/newer.xml"), QStringLiteral("ftp://127.0.0.1/a.xml"),
             QStringLiteral("file:///etc/hostname"), QStringLiteral("https:///no-host.xml"),
             QStringLiteral("not an address"), QString() }) {
        SCOPED_TRACE(feed.toStdString());
        UpdateController controller(settingsFor(feed), &network);
        Reports reports(controller);
        controller.checkForUpdates();
        EXPECT_EQ(reports.count(), 0u);
        ASSERT_TRUE(waitUntil([&] { return reports.count() > 0; }));
        ASSERT_EQ(reports.failures.size(), 1u);
        EXPECT_EQ(reports.failures[0].reason, Reason::NotHttps);
    }
    EXPECT_TRUE(network.requested.isEmpty());
    EXPECT_EQ(plain.requests(), 0);
}

// With only the system authorities the handshake fails before any HTTP request, so the server
// counts none and the failure is Unreachable.
TEST_F(UpdateCheck, AServerTheClientDoesNotTrustIsNeverAsked)
{
    // The system's authorities: the test certificate signed itself and is not among them.
    UpdateCheckSettings settings = settingsFor(tls.url("/newer.xml"));
    settings.tls = QSslConfiguration::defaultConfiguration();
    UpdateController controller(settings, &network);
    Reports reports(controller);

    controller.checkForUpdates();
    ASSERT_TRUE(waitUntil([&] { return reports.count() > 0; }));

    ASSERT_EQ(reports.failures.size(), 1u);
    EXPECT_EQ(reports.failures[0].reason, Reason::Unreachable);
    EXPECT_EQ(tls.requests(), 0);
}

// A background check reports only an available update: up to date, malformed and missing all stay
// silent. The wait is on isChecking because a silent check emits nothing.
TEST_F(UpdateCheck, ABackgroundCheckSpeaksOnlyOfAnUpdate)
{
    for (const char *path : { "/same.xml", "/malformed.xml", "/missing.xml", "/newer.xml" }) {
        SCOPED_TRACE(path);
        UpdateController controller(settingsFor(tls.url(path)), &network);
        Reports reports(controller);
        controller.checkInBackground();
        ASSERT_TRUE(waitUntil([&] { return !controller.isChecking(); }));
        EXPECT_EQ(reports.upToDate, 0);
        EXPECT_TRUE(reports.failures.empty());
        EXPECT_EQ(reports.available.size(), path == std::string("/newer.xml") ? 1u : 0u);
    }
}

// While the background check's reply is held, a second background check and a user check join it
// instead of sending requests. That gives one request in total, and the user's check receives one
// upToDate. Waiting for requests() == 1 makes sure the first request reached the server before the
// others join.
TEST_F(UpdateCheck, TheUsersCheckDuringABackgroundCheckIsAnsweredByIt)
{
    tls.serve("/held.xml", reply("200 OK", feedWith("0.1.0", "5")), FeedServer::Manner::Held);
    UpdateController controller(settingsFor(tls.url("/held.xml")), &network);
    Reports reports(controller);

    controller.checkInBackground();
    ASSERT_TRUE(waitUntil([&] { return tls.requests() == 1; }));
    controller.checkInBackground(); // a second window opening
    controller.checkForUpdates();
    tls.release();
    ASSERT_TRUE(waitUntil([&] { return !controller.isChecking(); }));

    EXPECT_EQ(reports.upToDate, 1);
    EXPECT_EQ(reports.count(), 1u);
    EXPECT_EQ(network.requested.size(), 1);

    // Once it has ended, the user's next request starts a check of its own.
    tls.serve("/held.xml", reply("200 OK", feedWith("0.1.0", "5")));
    controller.checkForUpdates();
    ASSERT_TRUE(waitUntil([&] { return reports.count() == 2; }));
    EXPECT_EQ(reports.upToDate, 2);
    EXPECT_EQ(network.requested.size(), 2);
}

// The controller is destroyed while its reply is held, so the released answer reaches no one.
// Processing deferred deletions lets queued deletions run, after which no QNetworkReply may remain
// as a child of network.
TEST_F(UpdateCheck, AControllerDestroyedMidCheckLeavesNothingBehind)
{
    tls.serve("/held.xml", reply("200 OK", feedWith("0.2.0", "1")), FeedServer::Manner::Held);
    {
        UpdateController controller(settingsFor(tls.url("/held.xml")), &network);
        controller.checkForUpdates();
        ASSERT_TRUE(waitUntil([&] { return tls.requests() == 1; }));
    }
    // The answer arrives for nobody; the sanitizer build catches any use of the dead controller.
    tls.release();
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(network.findChildren<QNetworkReply *>().size(), 0);
}
