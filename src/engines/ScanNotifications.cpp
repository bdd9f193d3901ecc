/*
 * Builds the title, body and fixed identifier of each tool scan's "scan complete" notice, then
 * posts it. The four notice builders share one Wording-driven body formatter. Each notify function
 * builds its Message and passes it through postScanNotification, the single call that reaches the
 * notifier.
 */
#include "engines/ScanNotifications.h"

#include "platform/ByteCountFormatter.h"
#include "platform/Notifier.h"

namespace ScanNotifications {

namespace {

// Text fragments that body splices around the count and the formatted size; their leading and
// trailing spaces are the only separators.
struct Wording
{
    const char *afterCount;
    const char *singular;
    const char *plural;
    const char *beforeSize;
    const char *nothingFound;
};

QString body(const Wording &wording, std::int64_t count, std::int64_t bytes)
{
    // Zero or a negative count gives the nothingFound sentence alone, so bytes is ignored.
    if (count < 1)
        return QString::fromLatin1(wording.nothingFound);
    // For example, count 3 with the node_modules wording gives "Found 3 node_modules directories
    // totaling " plus the formatted size and a period; count 1 picks the singular noun.
    return QStringLiteral("Found ") + QString::number(count)
        + QString::fromLatin1(wording.afterCount)
        + QString::fromLatin1(count == 1 ? wording.singular : wording.plural)
        + QString::fromLatin1(wording.beforeSize) + formatByteCount(bytes) + QStringLiteral(".");
}

} // namespace

Message nodeModulesScanComplete(std::int64_t count, std::int64_t bytes)
{
    // Static, so the fragments are built once and shared by every call.
    static const Wording wording { " node_modules ", "directory", "directories", " totaling ",
        "No node_modules directories found." };
    return { QStringLiteral("node_modules Scan Complete"), body(wording, count, bytes),
        QStringLiteral("nm-scan-complete") };
}

Message projectScanComplete(std::int64_t count, std::int64_t bytes)
{
    static const Wording wording { " build ", "artifact", "artifacts", " totaling ",
        "No build artifacts found." };
    return { QStringLiteral("Project Scan Complete"), body(wording, count, bytes),
        QStringLiteral("proj-scan-complete") };
}

Message largeFilesScanComplete(std::int64_t count, std::int64_t bytes)
{
    static const Wording wording { " large ", "file", "files", " totaling ",
        "No large files found." };
    return { QStringLiteral("Large Files Scan Complete"), body(wording, count, bytes),
        QStringLiteral("lf-scan-complete") };
}

Message duplicatesScanComplete(std::int64_t count, std::int64_t bytes)
{
    // Here count means groups, and the size is introduced as wasted rather than totalled.
    static const Wording wording { " duplicate ", "group", "groups", " wasting ",
        "No duplicate files found." };
    return { QStringLiteral("Duplicates Scan Complete"), body(wording, count, bytes),
        QStringLiteral("dup-scan-complete") };
}

void postScanNotification(
    Notifier &notifier, const QString &title, const QString &body, const QString &identifier)
{
    // Every notice in this file reaches the notifier through this one call.
    notifier.post(title, body, identifier);
}

namespace {

// Unpacks a Message into the shared poster.
void post(Notifier &notifier, const Message &message)
{
    postScanNotification(notifier, message.title, message.body, message.identifier);
}

} // namespace

void notifyNodeModulesScanComplete(Notifier &notifier, std::int64_t count, std::int64_t bytes)
{
    post(notifier, nodeModulesScanComplete(count, bytes));
}

void notifyProjectScanComplete(Notifier &notifier, std::int64_t count, std::int64_t bytes)
{
    post(notifier, projectScanComplete(count, bytes));
}

void notifyLargeFilesScanComplete(Notifier &notifier, std::int64_t count, std::int64_t bytes)
{
    post(notifier, largeFilesScanComplete(count, bytes));
}

void notifyDuplicatesScanComplete(Notifier &notifier, std::int64_t count, std::int64_t bytes)
{
    post(notifier, duplicatesScanComplete(count, bytes));
}

} // namespace ScanNotifications
