#include "app/SidebarBadges.h"

#include "model/CleanupCategory.h"
#include "model/DuplicateFileGroup.h"
#include "model/FolderAccessManager.h"
#include "platform/ByteCountFormatter.h"
#include "viewmodel/FlowSupport.h"
#include "viewmodel/ScannerViewModel.h"

#include <algorithm>

namespace {

SidebarBadge toolBadge(const SectionActivity &activity)
{
    if (activity.isScanning)
        return { SidebarBadge::Kind::Spinner, {} };
    if (activity.foundBytes > 0)
        return { SidebarBadge::Kind::Size, formatByteCount(activity.foundBytes) };
    return {};
}

// What deleting the listed large files would give back; the view model's figures already leave
// out the files the last cleaning removed.
std::int64_t largeFilesLeft(const ScannerViewModel &viewModel)
{
    return viewModel.totalLargeFilesSize();
}

// The duplicates' waste once the copies the last cleaning removed are gone: each group keeps
// one copy of what is left of it.
std::int64_t wastedSizeLeft(const ScannerViewModel &viewModel)
{
    const PathSet &cleaned = viewModel.lastCleanedDupPaths();
    if (cleaned.empty())
        return viewModel.totalWastedSize();
    std::int64_t total = 0;
    for (const auto &group : viewModel.duplicateGroups()) {
        const auto left = static_cast<std::int64_t>(
            FlowSupport::withoutCleaned(group->items(), cleaned, [](const DuplicateFileItem &item) {
                return item.path();
            }).size());
        total += group->fileSize() * std::max<std::int64_t>(left - 1, 0);
    }
    return total;
}

} // namespace

namespace SidebarBadges {

SidebarBadge badge(SidebarSection section, const SidebarFacts &facts)
{
    switch (section) {
    case SidebarSection::caches:
        return toolBadge(facts.caches);
    case SidebarSection::nodeModules:
        return toolBadge(facts.nodeModules);
    case SidebarSection::projectScanner:
        return toolBadge(facts.projectScanner);
    case SidebarSection::largeFiles:
        return toolBadge(facts.largeFiles);
    case SidebarSection::duplicates:
        return toolBadge(facts.duplicates);
    case SidebarSection::diskAnalyzer:
        if (facts.isDiskScanning)
            return { SidebarBadge::Kind::Spinner, {} };
        if (facts.diskUsedSpace)
            return { SidebarBadge::Kind::Size, formatByteCount(*facts.diskUsedSpace) };
        return {};
    case SidebarSection::folderAccess:
        if (facts.grantedFolderCount > 0)
            return { SidebarBadge::Kind::Size, QString::number(facts.grantedFolderCount) };
        return {};
    case SidebarSection::settings:
        return {};
    }
    return {};
}

SidebarFacts factsOf(const ScannerViewModel &viewModel)
{
    // What each section counts and offers, less what its last cleaning removed: the cleaned rows
    // stay listed on the completion screen until it is dismissed, but their bytes are gone.
    SidebarFacts facts;
    std::int64_t cacheBytes = 0;
    for (const auto &category : viewModel.categories())
        cacheBytes += FlowSupport::totalSize(
            FlowSupport::withoutCleaned(category->items(), viewModel.lastCleanedCachePaths(),
                [](const CleanupItem &item) { return item.path(); }));
    facts.caches = { viewModel.cacheState().isScanning(), cacheBytes };
    facts.nodeModules = { viewModel.nmState().isScanning(),
        FlowSupport::totalSize(FlowSupport::withoutCleaned(viewModel.shownNodeModulesItems(),
            viewModel.lastCleanedNmPaths(),
            [](const NodeModulesItem &item) { return item.nodeModulesPath(); })) };
    facts.projectScanner = { viewModel.projState().isScanning(),
        FlowSupport::totalSize(FlowSupport::withoutCleaned(viewModel.shownProjectGarbageItems(),
            viewModel.lastCleanedProjPaths(),
            [](const ProjectGarbageItem &item) { return item.folderPath(); })) };
    facts.largeFiles = { viewModel.largeFilesState().isScanning(), largeFilesLeft(viewModel) };
    facts.duplicates = { viewModel.dupState().isScanning(), wastedSizeLeft(viewModel) };
    facts.isDiskScanning = viewModel.diskState().isScanning();
    if (viewModel.diskSpaceInfo())
        facts.diskUsedSpace = viewModel.diskSpaceInfo()->usedSpace;
    if (const FolderAccessManager *folders = viewModel.folderAccessManager())
        facts.grantedFolderCount = static_cast<std::int64_t>(folders->grantedFolders().size());
    return facts;
}

} // namespace SidebarBadges
