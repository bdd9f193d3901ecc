#pragma once

#include "platform/SavedFile.h"

#include <QDateTime>
#include <QString>
#include <QVariantMap>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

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
// to "<XDG data>/Pebblemark/usage-events.jsonl". Nothing is uploaded. Called on the GUI thread,
// which only queues the line: a thread of its own appends it (SavedFile::appendLines), so a slow
// or hung disk never stalls the window. The file holds whole lines only: a line left partial by a
// kill or a full disk is cut off before the next one is written. A link at the path is replaced by
// a regular file, as the settings file's is; a FIFO, device or folder there is never opened. An
// event that cannot be written is dropped; each run of failures for one reason (a full disk, a
// FIFO) costs one log line (lcPlatform), not one per event. Destroying it waits for queued events
// at most the quit limit: a write stuck on a hung disk is left behind rather than waited for.
class FileUsageAnalytics : public UsageAnalytics
{
public:
    using Clock = std::function<QDateTime()>;
    // Tests stand in for the file's append.
    using Append = std::function<SavedFile::AppendResult(const std::string &, std::string_view)>;

    static constexpr std::chrono::milliseconds DefaultQuitLimit { 2000 };

    FileUsageAnalytics();
    // Tests give their own file and clock (and append and quit limit).
    FileUsageAnalytics(QString filePath, Clock clock, Append append = {},
        std::chrono::milliseconds quitLimit = DefaultQuitLimit);
    ~FileUsageAnalytics() override;
    FileUsageAnalytics(const FileUsageAnalytics &) = delete;
    FileUsageAnalytics &operator=(const FileUsageAnalytics &) = delete;

    static QString defaultFilePath();
    const QString &filePath() const { return m_filePath; }

    void start() override;
    void logEvent(const QString &name, const QVariantMap &params) override;

    // Waits until every event logged so far is written or dropped, at most `limit`; true when
    // it is.
    bool waitUntilWritten(std::chrono::milliseconds limit);

private:
    struct Writer; // shared with the writing thread

    QString m_filePath;
    Clock m_clock;
    std::chrono::milliseconds m_quitLimit;
    std::shared_ptr<Writer> m_writer;
};
