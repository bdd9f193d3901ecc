#pragma once

#include "viewmodel/SidebarSection.h"

#include <QString>

#include <cstdint>
#include <optional>

class ScannerViewModel;

// What a sidebar row shows at its trailing edge.
struct SidebarBadge
{
    enum class Kind { None, Spinner, Size };
    Kind kind = Kind::None;
    QString text; // the size badge's text

    bool operator==(const SidebarBadge &) const = default;
};

// One tool section's part of the sidebar: whether its scan runs and the bytes the section counts
// (selected or not; not what its list filters hide, nor what its last cleaning removed).
struct SectionActivity
{
    bool isScanning = false;
    std::int64_t foundBytes = 0;
};

// Everything the badges read of a window's view model, as plain values.
struct SidebarFacts
{
    SectionActivity caches;
    SectionActivity nodeModules;
    SectionActivity projectScanner;
    SectionActivity largeFiles;
    SectionActivity duplicates;
    bool isDiskScanning = false;
    std::optional<std::int64_t> diskUsedSpace; // present once an analysis delivered its result
    std::int64_t grantedFolderCount = 0; // reachable or not
};

namespace SidebarBadges {

// The badge rules: a running scan shows the spinner (even over earlier results); otherwise a
// tool section shows the bytes it found when above 0, the disk analyzer its used space whenever
// a result is present, Folder Access the number of granted folders when any, Settings nothing.
SidebarBadge badge(SidebarSection section, const SidebarFacts &facts);

// The facts of `viewModel` now: sums over the rows its sections show, less the rows their last
// cleanings removed, and its folder-access manager.
SidebarFacts factsOf(const ScannerViewModel &viewModel);

} // namespace SidebarBadges
