#pragma once

#include <QtGlobal>

#include <string>
#include <vector>

// Records the messages logged while it lives, from any thread (scans log from their workers),
// instead of printing them: every category, or only one ("Cleaner" or its full name), in which
// case the others print as usual. One capture at a time per process.
class LogCapture
{
public:
    struct Line
    {
        QtMsgType type;
        std::string category; // the full name, "com.wrenfold.Pebblemark.Cleaner"
        std::string text;
    };

    LogCapture();
    explicit LogCapture(const std::string &category);
    ~LogCapture();
    LogCapture(const LogCapture &) = delete;
    LogCapture &operator=(const LogCapture &) = delete;

    std::vector<Line> lines() const;
    // Texts of every recorded line, or of one category's lines.
    std::vector<std::string> texts() const;
    std::vector<std::string> texts(const std::string &category) const;
    // Texts of the error-level lines.
    std::vector<std::string> errors() const;
    std::vector<std::string> errors(const std::string &category) const;
    bool contains(const std::string &text) const;
    std::vector<std::string> startingWith(const std::string &prefix) const;
    void clear();

private:
    static void handle(QtMsgType type, const QMessageLogContext &context, const QString &message);
    std::vector<std::string> select(const std::string &category, bool errorsOnly) const;

    std::string m_category; // empty: every category
    QtMessageHandler m_previous = nullptr;
    std::vector<Line> m_lines;
};
