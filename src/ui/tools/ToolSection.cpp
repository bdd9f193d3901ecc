/*
 * Keeps each section's colours, texts and symbol names as three function-local statics, built on
 * the first call, and returns the one for a section by reference. The reference stays valid for
 * the rest of the program, so callers may hold on to it. projectPurple supplies the project
 * scanner's colour to this table.
 */
#include "ui/tools/ToolSection.h"

#include "ui/common/Palette.h"

QColor projectPurple()
{
    return QColor::fromRgbF(0.65f, 0.40f, 1.00f);
}

const ToolSectionLook &toolSectionLook(ToolSection section)
{
    // Filled positionally, so the values must follow the struct's field order. For example, the
    // seventh value is showsRingProgress, which is false here and gives the spinning arc.
    static const ToolSectionLook nodeModules {
        { systemColor(SystemColor::Orange), systemColor(SystemColor::Yellow) },
        QStringLiteral("node_modules"),
        QStringLiteral("Find and delete node_modules directories across all your projects to "
                       "free disk space."),
        QStringLiteral("Find node_modules"),
        QStringLiteral("folder.fill.badge.questionmark"),
        QStringLiteral("Searching for node_modules"),
        false,
        QStringLiteral("folder.badge.gearshape"),
        QStringLiteral("folder.fill"),
        systemColor(SystemColor::Orange),
        QStringLiteral("Found %1 so far"),
        QStringLiteral("Found %1 so far"),
        QStringLiteral("node_modules"),
        QStringLiteral("You can free"),
        QStringLiteral("Delete Selected"),
        QStringLiteral("folder.fill.badge.questionmark"),
        QStringLiteral("Run a full scan to find node_modules folders."),
        QStringLiteral("Find node_modules"),
        QStringLiteral("No node_modules found"),
        QStringLiteral("No Node.js project dependencies were found on your system."),
    };
    // The project scanner is the only section whose count of one uses a different format, with
    // "folder" in place of "folders".
    static const ToolSectionLook projects {
        { projectPurple(), systemColor(SystemColor::Pink) },
        QStringLiteral("Project Scanner"),
        QStringLiteral("Find build artifacts, caches, and dependencies hidden inside your project "
                       "directories."),
        QStringLiteral("Scan Projects"),
        QStringLiteral("folder.badge.gearshape"),
        QStringLiteral("Scanning your projects"),
        false,
        QStringLiteral("folder.badge.gearshape"),
        QStringLiteral("folder.fill"),
        projectPurple(),
        QStringLiteral("Found %1 garbage folders"),
        QStringLiteral("Found %1 garbage folder"),
        QStringLiteral("Project Garbage"),
        QStringLiteral("You can free"),
        QStringLiteral("Clean Selected"),
        QStringLiteral("folder.badge.gearshape"),
        QStringLiteral("Run a full scan to find build artifacts and caches in your projects."),
        QStringLiteral("Scan Projects"),
        QStringLiteral("Your projects are clean!"),
        QStringLiteral("No build artifacts or caches were found in your project directories."),
    };
    // The welcome subtitle and clean message are empty because they are built from the
    // minimum-size setting. The empty ring symbol makes showsRingSymbol false, and true turns on
    // the filling ring with its percentage.
    static const ToolSectionLook largeFiles {
        { systemColor(SystemColor::Red), systemColor(SystemColor::Orange) },
        QStringLiteral("Large Files"),
        QString(),
        QStringLiteral("Find Large Files"),
        QStringLiteral("doc.fill"),
        QStringLiteral("Searching for Large Files"),
        true,
        QString(),
        QStringLiteral("doc.fill"),
        systemColor(SystemColor::Red),
        QStringLiteral("Found %1 so far"),
        QStringLiteral("Found %1 so far"),
        QStringLiteral("Large Files"),
        QStringLiteral("Total size"),
        QStringLiteral("Delete Selected"),
        QStringLiteral("doc.fill"),
        QStringLiteral("Run a full scan to find large files."),
        QStringLiteral("Find Large Files"),
        QStringLiteral("No large files found"),
        QString(),
    };
    // LargeFiles breaks out to the final return, so any value outside the first two cases also
    // gets the large-file table.
    switch (section) {
    case ToolSection::NodeModules:
        return nodeModules;
    case ToolSection::ProjectScanner:
        return projects;
    case ToolSection::LargeFiles:
        break;
    }
    return largeFiles;
}
