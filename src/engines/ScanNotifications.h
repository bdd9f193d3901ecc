#pragma once

#include <QString>

#include <cstdint>

class Notifier;

// The "scan complete" notices of the tool scans and the one poster every notice goes through.
// Plain functions, called on the GUI thread with the application's notifier; they never fail
// for the caller. Each kind of notice has a fixed identifier, so a new one replaces the last.
namespace ScanNotifications {

struct Message
{
    QString title;
    QString body;
    QString identifier;
};

// The notices the tool scans post when they finish: `count` items (for duplicates, groups)
// totalling (for duplicates, wasting) `bytes`. A count below 1 gives the "nothing found" text.
Message nodeModulesScanComplete(std::int64_t count, std::int64_t bytes);
Message projectScanComplete(std::int64_t count, std::int64_t bytes);
Message largeFilesScanComplete(std::int64_t count, std::int64_t bytes);
Message duplicatesScanComplete(std::int64_t count, std::int64_t bytes);

void postScanNotification(
    Notifier &notifier, const QString &title, const QString &body, const QString &identifier);

void notifyNodeModulesScanComplete(Notifier &notifier, std::int64_t count, std::int64_t bytes);
void notifyProjectScanComplete(Notifier &notifier, std::int64_t count, std::int64_t bytes);
void notifyLargeFilesScanComplete(Notifier &notifier, std::int64_t count, std::int64_t bytes);
void notifyDuplicatesScanComplete(Notifier &notifier, std::int64_t count, std::int64_t bytes);

} // namespace ScanNotifications
