#include "platform/UpdateController.h"

#include "platform/BuildInfo.h"
#include "platform/Logging.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

UpdateCheckSettings UpdateCheckSettings::forThisBuild()
{
    const BuildInfo info = BuildInfo::current();
    UpdateCheckSettings settings;
    settings.feedUrl = updateFeedUrl(info);
    settings.version = info.version;
    settings.build = info.build;
    return settings;
}

UpdateController::UpdateController(QObject *parent)
    : UpdateController(UpdateCheckSettings::forThisBuild(), nullptr, parent)
{
    m_network = new QNetworkAccessManager(this);
}

UpdateController::UpdateController(
    UpdateCheckSettings settings, QNetworkAccessManager *network, QObject *parent)
    : QObject(parent)
    , m_settings(std::move(settings))
    , m_network(network)
{
    m_deadline.setSingleShot(true);
    connect(&m_deadline, &QTimer::timeout, this, &UpdateController::onDeadline);
}

UpdateController::~UpdateController()
{
    endCheck();
}

void UpdateController::checkInBackground()
{
    if (!m_isChecking)
        start(Kind::Background);
}

void UpdateController::checkForUpdates()
{
    // The running check started moments ago: its answer is as fresh as a new one would be.
    if (m_isChecking)
        m_kind = Kind::Interactive;
    else
        start(Kind::Interactive);
}

void UpdateController::start(Kind kind)
{
    m_kind = kind;
    m_isChecking = true;
    m_body.clear();

    const QUrl url(m_settings.feedUrl, QUrl::StrictMode);
    if (!isHttpsUrl(url)) {
        QMetaObject::invokeMethod(
            this,
            [this] {
                fail(UpdateCheckFailure::Reason::NotHttps,
                    QStringLiteral("The update feed address is not an HTTPS address: ")
                        + m_settings.feedUrl);
            },
            Qt::QueuedConnection);
        return;
    }

    m_visited = { url };
    request(url);
    // A total limit, not an idle one: a server trickling a byte at a time must not keep the
    // check alive.
    m_deadline.start(m_settings.limits.timeLimit);
}

void UpdateController::request(const QUrl &url)
{
    QNetworkRequest request(url);
    request.setSslConfiguration(m_settings.tls);
    // Redirects are followed here, one request per hop (followRedirect), so that every hop is
    // checked: an HTTPS feed must never be continued over HTTP, and a loop is named as one.
    // The network stack's own following reported a loop as a bare "HTTP status 100".
    request.setAttribute(
        QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    m_body.clear();
    m_reply = m_network->get(request);
    connect(m_reply, &QNetworkReply::metaDataChanged, this, &UpdateController::onMetaDataChanged);
    connect(m_reply, &QNetworkReply::readyRead, this, &UpdateController::onReadyRead);
    connect(m_reply, &QNetworkReply::finished, this, &UpdateController::onReplyFinished);
}

void UpdateController::followRedirect(const QUrl &location)
{
    const QUrl target = m_reply->url().resolved(location);
    if (!isHttpsUrl(target)) {
        fail(UpdateCheckFailure::Reason::InsecureRedirect,
            QStringLiteral("The update feed redirected to an address that is not HTTPS: ")
                + target.toDisplayString());
        return;
    }
    if (m_visited.contains(target)) {
        fail(UpdateCheckFailure::Reason::TooManyRedirects,
            QStringLiteral("The update feed redirects in a loop (back to %1).")
                .arg(target.toDisplayString()));
        return;
    }
    if (m_visited.size() > m_settings.limits.maxRedirects) {
        fail(UpdateCheckFailure::Reason::TooManyRedirects,
            QStringLiteral("The update feed redirected more than %1 times.")
                .arg(m_settings.limits.maxRedirects));
        return;
    }
    m_visited << target;
    dropReply();
    request(target);
}

void UpdateController::onMetaDataChanged()
{
    // A declared length over the cap ends the check before the body arrives.
    const QVariant length = m_reply->header(QNetworkRequest::ContentLengthHeader);
    if (length.isValid() && length.toLongLong() > m_settings.limits.maxReplyBytes)
        fail(UpdateCheckFailure::Reason::TooLarge,
            QStringLiteral("The update feed's reply is larger than %1 bytes.")
                .arg(m_settings.limits.maxReplyBytes));
}

void UpdateController::onReadyRead()
{
    // One byte past the cap is enough to know the reply is too large.
    m_body += m_reply->read(m_settings.limits.maxReplyBytes - m_body.size() + 1);
    if (m_body.size() > m_settings.limits.maxReplyBytes)
        fail(UpdateCheckFailure::Reason::TooLarge,
            QStringLiteral("The update feed's reply is larger than %1 bytes.")
                .arg(m_settings.limits.maxReplyBytes));
}

void UpdateController::onReplyFinished()
{
    if (m_reply->error() != QNetworkReply::NoError) {
        fail(UpdateCheckFailure::Reason::Unreachable,
            QStringLiteral("The update feed could not be read: ") + m_reply->errorString());
        return;
    }
    const int status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QUrl location = m_reply->attribute(QNetworkRequest::RedirectionTargetAttribute).toUrl();
    if (status >= 300 && status < 400 && location.isValid()) {
        followRedirect(location);
        return;
    }
    if (status != 200) {
        fail(UpdateCheckFailure::Reason::Unreachable,
            QStringLiteral("The update feed answered with HTTP status %1.").arg(status));
        return;
    }
    onReadyRead();
    if (m_isChecking)
        judge();
}

void UpdateController::onDeadline()
{
    fail(UpdateCheckFailure::Reason::TimedOut,
        QStringLiteral("The update feed did not answer within %1 seconds.")
            .arg(double(m_settings.limits.timeLimit.count()) / 1000.0));
}

void UpdateController::judge()
{
    const Appcast appcast = parseAppcast(m_body);
    if (!appcast.isValid()) {
        fail(UpdateCheckFailure::Reason::Malformed,
            QStringLiteral("The update feed could not be understood: ") + appcast.error);
        return;
    }
    const std::optional<AppcastRelease> newest = newestRelease(appcast.releases);
    const bool reportsAll = endCheck();
    if (newest && isNewerRelease(*newest, m_settings.version, m_settings.build)) {
        qCInfo(lcPlatform, "Update check: version %s (%s) is available",
            qUtf8Printable(newest->version), qUtf8Printable(newest->build));
        emit updateAvailable(*newest);
    } else if (reportsAll) {
        emit upToDate();
    }
}

void UpdateController::fail(UpdateCheckFailure::Reason reason, const QString &message)
{
    qCInfo(lcPlatform, "Update check failed: %s", qUtf8Printable(message));
    if (endCheck())
        emit checkFailed({ reason, message });
}

void UpdateController::dropReply()
{
    if (QNetworkReply *reply = std::exchange(m_reply, nullptr)) {
        // Nothing more from this request may reach us; abort() is a no-op on a finished reply.
        reply->disconnect(this);
        reply->abort();
        reply->deleteLater();
    }
}

bool UpdateController::endCheck()
{
    m_deadline.stop();
    dropReply();
    m_body.clear();
    m_isChecking = false;
    return m_kind == Kind::Interactive;
}
