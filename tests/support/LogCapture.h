#pragma once

#include <QLoggingCategory>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <string>
#include <vector>

// Records every message logged while it lives (on any category at info level or above, debug only
// where a category enables it), in order, instead of printing it. One at a time; GUI thread.
class LogCapture
{
public:
    struct Line
    {
        QtMsgType type;
        std::string category;
        std::string text;
    };

    LogCapture()
        : m_previous(qInstallMessageHandler(&LogCapture::handle))
    {
        current() = this;
    }
    ~LogCapture()
    {
        qInstallMessageHandler(m_previous);
        current() = nullptr;
    }
    LogCapture(const LogCapture &) = delete;
    LogCapture &operator=(const LogCapture &) = delete;

    const std::vector<Line> &lines() const { return m_lines; }
    // The texts logged on one category (the part after "com.wrenfold.Pebblemark.").
    std::vector<std::string> texts(const std::string &category) const
    {
        std::vector<std::string> result;
        for (const Line &line : m_lines)
            if (line.category == "com.wrenfold.Pebblemark." + category)
                result.push_back(line.text);
        return result;
    }
    std::vector<std::string> errors(const std::string &category) const
    {
        std::vector<std::string> result;
        for (const Line &line : m_lines)
            if (line.type == QtCriticalMsg
                && line.category == "com.wrenfold.Pebblemark." + category)
                result.push_back(line.text);
        return result;
    }
    void clear() { m_lines.clear(); }

private:
    static LogCapture *&current()
    {
        static LogCapture *instance = nullptr;
        return instance;
    }
    static void handle(QtMsgType type, const QMessageLogContext &context, const QString &message)
    {
        if (LogCapture *self = current())
            self->m_lines.push_back(
                { type, context.category ? context.category : "", message.toStdString() });
    }

    QtMessageHandler m_previous;
    std::vector<Line> m_lines;
};
