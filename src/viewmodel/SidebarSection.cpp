#include "viewmodel/SidebarSection.h"

namespace SidebarSections {

const std::array<SidebarSection, 8> &allCases()
{
    static const std::array<SidebarSection, 8> cases { SidebarSection::caches,
        SidebarSection::nodeModules, SidebarSection::projectScanner, SidebarSection::largeFiles,
        SidebarSection::duplicates, SidebarSection::diskAnalyzer, SidebarSection::folderAccess,
        SidebarSection::settings };
    return cases;
}

QString rawValue(SidebarSection section)
{
    switch (section) {
    case SidebarSection::caches:
        return QStringLiteral("Dev Caches");
    case SidebarSection::nodeModules:
        return QStringLiteral("node_modules");
    case SidebarSection::projectScanner:
        return QStringLiteral("Project Scanner");
    case SidebarSection::largeFiles:
        return QStringLiteral("Large Files");
    case SidebarSection::duplicates:
        return QStringLiteral("Duplicates");
    case SidebarSection::diskAnalyzer:
        return QStringLiteral("Disk Analyzer");
    case SidebarSection::folderAccess:
        return QStringLiteral("Folder Access");
    case SidebarSection::settings:
        return QStringLiteral("Settings");
    }
    return {};
}

std::optional<SidebarSection> fromRawValue(const QString &raw)
{
    for (SidebarSection section : allCases()) {
        if (rawValue(section) == raw)
            return section;
    }
    return std::nullopt;
}

} // namespace SidebarSections
