#pragma once

#include <QtGlobal>

#include <mutex>
#include <string>
#include <vector>

// Records the lines logged on one category while it lives, from any thread (the scans log from
// their workers), instead of printing them; other categories print as usual. One at a time.
class LogRecorder
{
public:
    struct Line
    {
        QtMsgType type;
        std::string text;
    };

    explicit LogRecorder(std::string category);
    ~LogRecorder();
    LogRecorder(const LogRecorder &) = delete;
    LogRecorder &operator=(const LogRecorder &) = delete;

    std::vector<Line> lines() const;
    std::vector<std::string> texts() const;
    std::vector<std::string> errors() const;
    bool contains(const std::string &text) const;

private:
    static void handle(QtMsgType type, const QMessageLogContext &context, const QString &message);

    std::string m_category;
    QtMessageHandler m_previous;
    mutable std::mutex m_mutex;
    std::vector<Line> m_lines;
};
