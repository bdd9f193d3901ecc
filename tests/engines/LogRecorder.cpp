/*
 * Installs a Qt message handler that keeps, under a lock, the messages of one category and passes
 * every other message on to the handler it replaced; the destructor puts that handler back. The
 * live recorder is found through one process-wide atomic pointer, so only one recorder may exist
 * at a time. The accessors work on a copy of the lines taken under the lock.
 */
#include "engines/LogRecorder.h"

#include <QString>

#include <algorithm>
#include <atomic>

namespace {

std::atomic<LogRecorder *> current { nullptr };

} // namespace

LogRecorder::LogRecorder(std::string category)
    : m_category("com.wrenfold.Pebblemark." + std::move(category))
    , m_previous(qInstallMessageHandler(&LogRecorder::handle))
{
    current = this;
}

LogRecorder::~LogRecorder()
{
    qInstallMessageHandler(m_previous);
    current = nullptr;
}

void LogRecorder::handle(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    LogRecorder *self = current.load();
    if (!self)
        return;
    // A message with no category, or with another category, goes to the previous handler if there
    // is one.
    if (!context.category || self->m_category != context.category) {
        if (self->m_previous)
            self->m_previous(type, context, message);
        return;
    }
    std::lock_guard lock(self->m_mutex);
    self->m_lines.push_back({ type, message.toStdString() });
}

std::vector<LogRecorder::Line> LogRecorder::lines() const
{
    std::lock_guard lock(m_mutex);
    return m_lines;
}

std::vector<std::string> LogRecorder::texts() const
{
    std::vector<std::string> result;
    for (const Line &line : lines())
        result.push_back(line.text);
    return result;
}

std::vector<std::string> LogRecorder::errors() const
{
    std::vector<std::string> result;
    for (const Line &line : lines()) {
        // Only critical messages count as errors.
        if (line.type == QtCriticalMsg)
            result.push_back(line.text);
    }
    return result;
}

bool LogRecorder::contains(const std::string &text) const
{
    const std::vector<std::string> all = texts();
    return std::find(all.begin(), all.end(), text) != all.end();
}
