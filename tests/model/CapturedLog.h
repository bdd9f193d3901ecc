#pragma once

#include <QtGlobal>

#include <mutex>
#include <string>
#include <vector>

// Records every log message of one category while it lives (from any thread), so a test can check
// that a line was written with its exact text. Unlike support/LogCapture.h it takes lines from
// worker threads too, where the sizing functions log. One at a time per process.
class CapturedLog
{
public:
    explicit CapturedLog(const char *category);
    ~CapturedLog();
    CapturedLog(const CapturedLog &) = delete;
    CapturedLog &operator=(const CapturedLog &) = delete;

    std::vector<std::string> lines() const;
    bool contains(const std::string &line) const;
    // Lines that begin with `prefix`.
    std::vector<std::string> startingWith(const std::string &prefix) const;

private:
    static void handle(QtMsgType type, const QMessageLogContext &context, const QString &message);

    std::string m_category;
    mutable std::mutex m_lock;
    std::vector<std::string> m_lines;
    QtMessageHandler m_previous = nullptr;
};
