#pragma once

#include <QDateTime>
#include <QString>
#include <QVariantMap>

#include <functional>

// The usage-analytics client: named events with a few coarse parameters (strings and whole
// numbers). Callers never learn whether an event was kept. Started once at launch by the
// application; events sent before that are still accepted.
class UsageAnalytics
{
public:
    virtual ~UsageAnalytics() = default;
    virtual void start() = 0;
    virtual void logEvent(const QString &name, const QVariantMap &params) = 0;
};

// Keeps events on this machine: appends one JSON line per event ({"time", "event", "params"})
// to "<XDG data>/Pebblemark/usage-events.jsonl". Nothing is uploaded. GUI thread. A file that
// cannot be written costs the event and one log line (lcPlatform), nothing more.
class FileUsageAnalytics : public UsageAnalytics
{
public:
    using Clock = std::function<QDateTime()>;

    FileUsageAnalytics();
    // Tests give their own file and clock.
    FileUsageAnalytics(QString filePath, Clock clock);

    static QString defaultFilePath();
    const QString &filePath() const { return m_filePath; }

    void start() override;
    void logEvent(const QString &name, const QVariantMap &params) override;

private:
    QString m_filePath;
    Clock m_clock;
    bool m_started = false;
};
