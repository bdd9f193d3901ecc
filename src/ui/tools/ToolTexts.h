#pragma once

#include <QColor>
#include <QList>
#include <QString>

#include <cstdint>
#include <optional>

// The texts and lookup tables of the tool screens, as pure functions so each is tested as a
// table. Counts are written as plain decimal integers (no grouping); byte amounts go through
// formatByteCount. GUI thread or any thread: nothing here touches a widget.

// "Find files larger than 100 MB taking up disk space. Configure the minimum size in Settings."
QString largeFilesWelcomeSubtitle(std::int64_t minSizeMB);
// The scanning screen's capsule: the section's format (its form for a count of one when the
// count is 1) with the found count in it.
QString foundCapsuleText(const QString &format, const QString &formatForOne, std::int64_t count);

// Header counts, with the singular for a count of one.
QString largeFilesHeaderCounts(std::int64_t found, std::int64_t minSizeMB);
QString nodeModulesHeaderCounts(std::int64_t found);
QString projectHeaderCounts(std::int64_t projects, std::int64_t folders);
// "x of y shown (z hidden)", present only when something is hidden.
std::optional<QString> hiddenCountLine(std::int64_t shown, std::int64_t found);

// Bottom bar: "Total: …" always; "Selected: …" only when something of non-zero size is selected
// and the selection is not everything.
QString totalLine(std::int64_t amount);
std::optional<QString> selectedLine(std::int64_t selectedSize, std::int64_t amount);
// Large files: "Selected: …" whenever a file is ticked, Zero KB included, unless the selection
// frees everything; when ticked names free nothing because other names keep their data, the line
// says so.
std::optional<QString> largeFilesSelectedLine(
    std::int64_t selectedSize, bool hasSelection, std::int64_t amount, int tickedNamesKept);

QString largeFilesCleanMessage(std::int64_t minSizeMB);

// The mark on the row of a node_modules that holds a tool's global packages.
QString globalInstallMark();
// The mark on the row of a node_modules that an editor or tool installed in its own folder.
QString toolInstallMark();

// A project card's count: "1 folder", "2 folders".
QString folderCountText(std::int64_t count);
// An offender row's title and rank: "web/node_modules", "#1".
QString offenderTitle(const QString &projectName, const QString &folderName);
QString offenderRank(int position);

// The extension of a file name as the file-type icon reads it: the text after the last dot,
// lower-cased; none for a name without a dot, ending in a dot, or whose only dot leads it
// (".bashrc").
QString lowerExtension(const QString &fileName);
// The symbol of a large file's row, from its lower-cased extension.
QString largeFileIconName(const QString &lowerCasedExtension);
// The symbol colours of a project folder row, by the folder's exact name.
QList<QColor> folderGradientColors(const QString &folderName);
