/*
 * Installs itself as Qt's message handler while it lives and records each message whose category
 * matches, as a Line. Other messages go on to the handler it replaced. The global current pointer
 * and captureLock link the static handler to the one living capture. Every query copies the lines
 * under the lock and filters the copy.
 */
#include "support/LogCapture.h"

#include <QString>

#include <algorithm>
#include <mutex>

namespace {

const std::string CategoryPrefix = "com.wrenfold.Pebblemark.";

// Guards the current capture and its lines: a worker may be logging while the test that owns
// the capture destroys it.
std::mutex captureLock;
LogCapture *current = nullptr;

// A short name gets the shared prefix added ("Cleaner" becomes the prefix followed by "Cleaner").
// A full name stays as it is, and an empty one stays empty, meaning every category.
std::string fullCategory(const std::string &category)
{
    if (category.empty() || category.rfind(CategoryPrefix, 0) == 0)
        return category;
    return CategoryPrefix + category;
}

} // namespace

LogCapture::LogCapture()
    : LogCapture(std::string())
{
}

LogCapture::LogCapture(const std::string &category)
    : m_category(fullCategory(category))
{
    std::lock_guard lock(captureLock);
    // The handler that was installed before is kept, so the destructor can restore it and
    // unmatched messages can reach it.
    m_previous = qInstallMessageHandler(&LogCapture::handle);
    current = this;
}

LogCapture::~LogCapture()
{
    // Under the lock, a worker's handle call either finishes its push before the capture goes or
    // afterwards finds current null and drops the message.
    std::lock_guard lock(captureLock);
    qInstallMessageHandler(m_previous);
    current = nullptr;
}

void LogCapture::handle(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    const std::string category = context.category ? context.category : "";
    QtMessageHandler passOn = nullptr;
    {
        std::lock_guard lock(captureLock);
        if (!current)
            return;
        if (current->m_category.empty() || current->m_category == category) {
            current->m_lines.push_back({ type, category, message.toStdString() });
            return;
        }
        // The previous handler is copied under the lock but called after the lock is released.
        // std::mutex is not recursive, so a handler that logged again would otherwise re-enter
        // handle and block on this lock.
        passOn = current->m_previous;
    }
    if (passOn)
        passOn(type, context, message);
}

std::vector<LogCapture::Line> LogCapture::lines() const
{
    std::lock_guard lock(captureLock);
    return m_lines;
}

std::vector<std::string> LogCapture::select(const std::string &category, bool errorsOnly) const
{
    const std::string wanted = fullCategory(category);
    std::vector<std::string> result;
    for (const Line &line : lines()) {
        // Only QtCriticalMsg counts as an error; warnings and fatal messages do not.
        if ((wanted.empty() || line.category == wanted)
            && (!errorsOnly || line.type == QtCriticalMsg))
            result.push_back(line.text);
    }
    return result;
}

std::vector<std::string> LogCapture::texts() const
{
    return select({}, false);
}

std::vector<std::string> LogCapture::texts(const std::string &category) const
{
    return select(category, false);
}

std::vector<std::string> LogCapture::errors() const
{
    return select({}, true);
}

std::vector<std::string> LogCapture::errors(const std::string &category) const
{
    return select(category, true);
}

bool LogCapture::contains(const std::string &text) const
{
    const std::vector<std::string> all = texts();
    return std::find(all.begin(), all.end(), text) != all.end();
}

std::vector<std::string> LogCapture::startingWith(const std::string &prefix) const
{
    std::vector<std::string> result;
    for (const std::string &text : texts()) {
        if (text.rfind(prefix, 0) == 0)
            result.push_back(text);
    }
    return result;
}

void LogCapture::clear()
{
    std::lock_guard lock(captureLock);
    m_lines.clear();
}
