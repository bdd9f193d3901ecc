#pragma once

#include <QColor>
#include <QList>
#include <QString>

#include <cstdint>
#include <string>

// The developer-caches section's fixed looks and the small texts its screens derive from data.
// Pure functions; any thread.
namespace CachesPresentation {

// The section's two gradient colours: accent blue, then system cyan.
QList<QColor> sectionColors();
// The section's symbol.
QString sectionSymbol();

// The short label of a category under its bar in the results chart: a fixed word for the known
// tools ("Gradle" for anything Android), else the name's first six characters.
QString shortLabel(const QString &categoryName);

// An item's path as its row shows it: for container data ("docker:..."), what its cleaning
// removes; the home folder at the start becomes "~", only at a path boundary; anything else
// unchanged.
QString shownPath(const std::string &path, const std::string &home);

// "0 items", "1 item", "12 items".
QString itemCountText(std::int64_t count);

// The cleanup time estimate in seconds for `selectedCount` items: 3 seconds an item, at least 3.
std::int64_t cleanupEstimateSeconds(std::int64_t selectedCount);

} // namespace CachesPresentation
