#include "platform/UsageAnalytics.h"

#include "platform/Logging.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>

// The queue between the GUI thread and the writing thread. The thread runs only while lines wait
// and ends when the queue is empty; it holds this state, so it may outlive the client.
struct FileUsageAnalytics::Writer
{
    std::string path;
    QString folder;
    Append append;

    std::mutex lock;
    std::condition_variable drained;
    std::deque<std::string> lines; // guarded by lock
    bool writing = false; // a thread is running; guarded by lock
    std::string lastProblem; // the failure logged last; empty after a success. Writer only.

    void writeQueued();
    void report(const SavedFile::AppendResult &result);
};

void FileUsageAnalytics::Writer::writeQueued()
{
    for (;;) {
        std::string batch;
        {
            std::lock_guard guard(lock);
            if (lines.empty()) {
                writing = false;
                drained.notify_all();
                return;
            }
            // Whole lines in one write: with O_APPEND, lines of two windows never interleave.
            for (const std::string &line : lines)
                batch += line;
            lines.clear();
        }
        SavedFile::AppendResult result = append(path, batch);
        if (result.status == SavedFile::AppendStatus::Failed && !QFileInfo::exists(folder)
            && QDir().mkpath(folder))
            result = append(path, batch);
        report(result);
    }
}

void FileUsageAnalytics::Writer::report(const SavedFile::AppendResult &result)
{
    if (result.replacedLink) {
        qCInfo(lcPlatform, "Usage events file %s was a symbolic link; replaced it with a file",
            printablePath(path).c_str());
    }
    if (result.status == SavedFile::AppendStatus::Appended) {
        lastProblem.clear();
        return;
    }
    if (result.error == lastProblem)
        return;
    lastProblem = result.error;
    if (result.status == SavedFile::AppendStatus::NotRegular) {
        qCCritical(lcPlatform,
            "Usage events file %s is %s; not opened, usage events are dropped while it is",
            printablePath(path).c_str(), result.error.c_str());
    } else {
        qCCritical(lcPlatform,
            "Cannot record usage events in %s: %s; events are dropped until a write succeeds",
            printablePath(path).c_str(), result.error.c_str());
    }
}

FileUsageAnalytics::FileUsageAnalytics()
    : FileUsageAnalytics(defaultFilePath(), [] { return QDateTime::currentDateTimeUtc(); })
{
}

FileUsageAnalytics::FileUsageAnalytics(
    QString filePath, Clock clock, Append append, std::chrono::milliseconds quitLimit)
    : m_filePath(std::move(filePath))
    , m_clock(std::move(clock))
    , m_quitLimit(quitLimit)
    , m_writer(std::make_shared<Writer>())
{
    m_writer->path = QFile::encodeName(m_filePath).toStdString();
    m_writer->folder = QFileInfo(m_filePath).absolutePath();
    m_writer->append = append ? std::move(append) : Append(&SavedFile::appendLines);
}

FileUsageAnalytics::~FileUsageAnalytics()
{
    if (!waitUntilWritten(m_quitLimit)) {
        qCCritical(lcPlatform, "Usage events not written within %lld ms; left behind at quit",
            static_cast<long long>(m_quitLimit.count()));
    }
}

QString FileUsageAnalytics::defaultFilePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
        + QStringLiteral("/Pebblemark/usage-events.jsonl");
}

void FileUsageAnalytics::start()
{
    // Nothing to prepare here: the writer makes the folder when it first needs it, off this
    // thread.
}

void FileUsageAnalytics::logEvent(const QString &name, const QVariantMap &params)
{
    QJsonObject line;
    line.insert(QStringLiteral("time"), m_clock().toUTC().toString(Qt::ISODateWithMs));
    line.insert(QStringLiteral("event"), name);
    line.insert(QStringLiteral("params"), QJsonObject::fromVariantMap(params));

    std::lock_guard guard(m_writer->lock);
    m_writer->lines.push_back(
        QJsonDocument(line).toJson(QJsonDocument::Compact).toStdString() + '\n');
    if (m_writer->writing)
        return;
    try {
        // Detached: a write stuck on a hung disk must not hold up quitting.
        std::thread([writer = m_writer] { writer->writeQueued(); }).detach();
        m_writer->writing = true;
    } catch (const std::system_error &error) {
        // Writing here instead could stall the window; the next event tries again.
        m_writer->lines.clear();
        qCCritical(lcPlatform, "Usage event %s dropped: no thread to write it (%s)",
            qUtf8Printable(name), error.what());
    }
}

bool FileUsageAnalytics::waitUntilWritten(std::chrono::milliseconds limit)
{
    std::unique_lock guard(m_writer->lock);
    return m_writer->drained.wait_for(
        guard, limit, [this] { return !m_writer->writing && m_writer->lines.empty(); });
}
