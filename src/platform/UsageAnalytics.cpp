#include "platform/UsageAnalytics.h"

#include "platform/Logging.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>

FileUsageAnalytics::FileUsageAnalytics()
    : FileUsageAnalytics(defaultFilePath(), [] { return QDateTime::currentDateTimeUtc(); })
{
}

FileUsageAnalytics::FileUsageAnalytics(QString filePath, Clock clock)
    : m_filePath(std::move(filePath))
    , m_clock(std::move(clock))
{
}

QString FileUsageAnalytics::defaultFilePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
        + QStringLiteral("/Pebblemark/usage-events.jsonl");
}

void FileUsageAnalytics::start()
{
    if (m_started)
        return;
    m_started = true;
    const QString folder = QFileInfo(m_filePath).absolutePath();
    if (!QDir().mkpath(folder))
        qCCritical(lcPlatform, "Cannot create the usage events folder %s", qUtf8Printable(folder));
}

void FileUsageAnalytics::logEvent(const QString &name, const QVariantMap &params)
{
    QJsonObject line;
    line.insert(QStringLiteral("time"), m_clock().toUTC().toString(Qt::ISODateWithMs));
    line.insert(QStringLiteral("event"), name);
    line.insert(QStringLiteral("params"), QJsonObject::fromVariantMap(params));

    QDir().mkpath(QFileInfo(m_filePath).absolutePath());
    QFile file(m_filePath);
    // One write of one whole line in append mode: lines of two windows never interleave.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered)
        || file.write(QJsonDocument(line).toJson(QJsonDocument::Compact) + '\n') < 0) {
        qCCritical(lcPlatform, "Cannot record usage event %s: %s", qUtf8Printable(name),
            qUtf8Printable(file.errorString()));
    }
}
