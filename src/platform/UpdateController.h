#pragma once

#include "platform/Appcast.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QSslConfiguration>
#include <QString>
#include <QTimer>
#include <QUrl>

#include <chrono>

class QNetworkAccessManager;
class QNetworkReply;

// Bounds on one check: a feed we do not control must neither hang the check nor fill memory.
struct UpdateCheckLimits
{
    std::chrono::milliseconds timeLimit { 20'000 }; // the whole check, first byte sent to last read
    qint64 maxReplyBytes = 2 * 1024 * 1024;
    int maxRedirects = 5;
};

// Where the check looks, what it compares with and whom it trusts.
struct UpdateCheckSettings
{
    QString feedUrl;
    QString version; // the running version, "0.1.0"
    QString build; // the running build, "1"
    // The certificate authorities come from here; tests trust exactly their own server's
    // certificate. TLS errors are never ignored, whatever this holds.
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    UpdateCheckLimits limits;

    // This build's version, build and feed (BuildInfo), with the system's authorities.
    static UpdateCheckSettings forThisBuild();
};

// Why a check has nothing to offer. The message is plain text for the user.
struct UpdateCheckFailure
{
    enum class Reason {
        NotHttps, // the feed address is not an HTTPS address: nothing was sent
        InsecureRedirect, // the feed redirected elsewhere than to HTTPS: not followed
        TooManyRedirects, // a redirect loop, or more redirects than the limit
        TimedOut,
        TooLarge,
        Unreachable, // network or TLS failure, or an HTTP status other than 200
        Malformed, // the reply is no appcast
    };
    Reason reason = Reason::Unreachable;
    QString message;
};

// The program's update check, one per process: reads the appcast feed over HTTPS and tells
// whether a newer release exists; the window shows the answer and may open the release page in
// the browser. Nothing is downloaded or run. GUI thread; the check runs on the network access
// manager's own machinery and never blocks. One check at a time: a background request while a
// check runs is covered by that check, and a user's request while a background check runs turns
// it into the user's check. Every result arrives after the request returns.
// A background check only ever reports an update; a user's check always reports one of
// updateAvailable, upToDate or checkFailed. Failures are logged (lcPlatform) either way.
class UpdateController : public QObject
{
    Q_OBJECT

public:
    // Uses this build's settings and a network access manager of its own.
    explicit UpdateController(QObject *parent = nullptr);
    // `network` is not owned and must outlive the controller.
    UpdateController(
        UpdateCheckSettings settings, QNetworkAccessManager *network, QObject *parent = nullptr);
    ~UpdateController() override;

    // Checks without disturbing the user: silent unless an update is found.
    void checkInBackground();
    // The user asked: answers whatever the outcome.
    void checkForUpdates();

    bool isChecking() const { return m_isChecking; }
    const UpdateCheckSettings &settings() const { return m_settings; }

signals:
    void updateAvailable(const AppcastRelease &release);
    void upToDate();
    void checkFailed(const UpdateCheckFailure &failure);

private:
    enum class Kind { Background, Interactive };

    void start(Kind kind);
    void request(const QUrl &url);
    void followRedirect(const QUrl &location);
    void dropReply();
    void onMetaDataChanged();
    void onReadyRead();
    void onReplyFinished();
    void onDeadline();
    void judge();
    void fail(UpdateCheckFailure::Reason reason, const QString &message);
    // Ends the running check; true when its kind wants every outcome reported.
    bool endCheck();

    UpdateCheckSettings m_settings;
    QNetworkAccessManager *m_network; // not owned, or our own Qt child
    QNetworkReply *m_reply = nullptr; // the running request; owned by m_network, deleted by us
    QTimer m_deadline;
    QByteArray m_body;
    QList<QUrl> m_visited; // the feed's address, then each redirect followed
    Kind m_kind = Kind::Background;
    bool m_isChecking = false;
};
