#include "platform/UsageAnalytics.h"
#include "support/LogCapture.h"
#include "support/TempTree.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace {

QList<QByteArray> lines(const std::string &path)
{
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QList<QByteArray> result = file.readAll().split('\n');
    if (!result.isEmpty() && result.back().isEmpty())
        result.removeLast();
    return result;
}

} // namespace

TEST(FileUsageAnalytics, AppendsOneJsonLinePerEvent)
{
    TempTree tree;
    const std::string path = tree.path("data/Pebblemark/usage-events.jsonl");
    const QDateTime when(QDate(2024, 3, 1), QTime(12, 30, 5, 250), Qt::UTC);
    {
        FileUsageAnalytics analytics(QString::fromStdString(path), [when] { return when; });
        analytics.start();
        analytics.logEvent(QStringLiteral("scan_started"), { { "scan_type", "caches" } });
    }
    // A later run appends; nothing earlier is lost.
    FileUsageAnalytics analytics(QString::fromStdString(path), [when] { return when; });
    analytics.logEvent(QStringLiteral("scan_completed"),
        { { "scan_type", "caches" }, { "duration_seconds", qint64(86400) } });

    const auto written = lines(path);
    ASSERT_EQ(written.size(), 2);
    const QJsonObject first = QJsonDocument::fromJson(written[0]).object();
    EXPECT_EQ(first[u"event"].toString(), "scan_started");
    EXPECT_EQ(first[u"time"].toString(), "2024-03-01T12:30:05.250Z");
    EXPECT_EQ(first[u"params"].toObject(), (QJsonObject { { "scan_type", "caches" } }));
    const QJsonObject second = QJsonDocument::fromJson(written[1]).object();
    EXPECT_EQ(second[u"params"][u"duration_seconds"].toInteger(), 86400);
}

TEST(FileUsageAnalytics, UnwritableFileCostsOnlyTheEvent)
{
    TempTree tree;
    tree.dir("events.jsonl"); // a folder where the file should be
    FileUsageAnalytics analytics(QString::fromStdString(tree.path("events.jsonl")),
        [] { return QDateTime::currentDateTimeUtc(); });
    LogCapture log;
    analytics.start();
    analytics.logEvent(QStringLiteral("scan_started"), { { "scan_type", "caches" } });
    EXPECT_EQ(log.errors("Platform").size(), 1u);
}
