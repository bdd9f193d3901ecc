#include "CapturedLog.h"

#include <QString>

#include <algorithm>
#include <atomic>

namespace {
std::atomic<CapturedLog *> active { nullptr };
}

CapturedLog::CapturedLog(const char *category)
    : m_category(category)
{
    active.store(this);
    m_previous = qInstallMessageHandler(&CapturedLog::handle);
}

CapturedLog::~CapturedLog()
{
    qInstallMessageHandler(m_previous);
    active.store(nullptr);
}

void CapturedLog::handle(QtMsgType, const QMessageLogContext &context, const QString &message)
{
    CapturedLog *log = active.load();
    if (!log || !context.category || log->m_category != context.category)
        return;
    std::lock_guard guard(log->m_lock);
    log->m_lines.push_back(message.toStdString());
}

std::vector<std::string> CapturedLog::lines() const
{
    std::lock_guard guard(m_lock);
    return m_lines;
}

bool CapturedLog::contains(const std::string &line) const
{
    const auto all = lines();
    return std::find(all.begin(), all.end(), line) != all.end();
}

std::vector<std::string> CapturedLog::startingWith(const std::string &prefix) const
{
    std::vector<std::string> result;
    for (const auto &line : lines()) {
        if (line.starts_with(prefix))
            result.push_back(line);
    }
    return result;
}
