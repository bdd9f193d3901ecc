#pragma once

#include <QLoggingCategory>

#include <string>
#include <string_view>

// One category per component, all under "com.wrenfold.Pebblemark". Debug lines are off unless
// QT_LOGGING_RULES turns them on; info and error lines are on.
Q_DECLARE_LOGGING_CATEGORY(lcCleaner)
Q_DECLARE_LOGGING_CATEGORY(lcDiskAccessManager)
Q_DECLARE_LOGGING_CATEGORY(lcDiskSpaceService)
Q_DECLARE_LOGGING_CATEGORY(lcDuplicateHashCache)
Q_DECLARE_LOGGING_CATEGORY(lcDuplicateScanner)
Q_DECLARE_LOGGING_CATEGORY(lcFolderAccess)
Q_DECLARE_LOGGING_CATEGORY(lcLargeFileScanner)
Q_DECLARE_LOGGING_CATEGORY(lcNodeModulesScanner)
Q_DECLARE_LOGGING_CATEGORY(lcProjectScanner)
Q_DECLARE_LOGGING_CATEGORY(lcScanner)
Q_DECLARE_LOGGING_CATEGORY(lcToolDetection)
Q_DECLARE_LOGGING_CATEGORY(lcFileSizeCalculator)
Q_DECLARE_LOGGING_CATEGORY(lcPathConstants)
Q_DECLARE_LOGGING_CATEGORY(lcScannerViewModel)
// Our own stand-ins for platform services log here.
Q_DECLARE_LOGGING_CATEGORY(lcPlatform)

// A path as a log line shows it: every byte that would not print as itself (control bytes, NUL,
// bytes that are not valid UTF-8) and the backslash become "\xNN", so the whole path reaches the
// log and two different paths never read alike. Any thread.
std::string printablePath(std::string_view path);
