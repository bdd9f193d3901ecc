#pragma once

#include <QString>

#include <array>
#include <optional>

// The sections of the window's sidebar. The raw value of each is the title the sidebar shows.
enum class SidebarSection {
    caches,
    nodeModules,
    projectScanner,
    largeFiles,
    duplicates,
    diskAnalyzer,
    folderAccess,
    settings,
};

namespace SidebarSections {

// Every section, in sidebar order.
const std::array<SidebarSection, 8> &allCases();
QString rawValue(SidebarSection section);
// The section whose raw value is exactly `raw` (letter case and spaces count); absent otherwise.
std::optional<SidebarSection> fromRawValue(const QString &raw);

} // namespace SidebarSections
