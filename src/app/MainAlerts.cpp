#include "app/MainAlerts.h"

#include "platform/ByteCountFormatter.h"

#include <algorithm>

namespace {

// Counts are plain integers with no digit grouping, as in the confirmations' format texts.
QString countText(std::int64_t count)
{
    return QString::number(count);
}

// "s" for every count but exactly 1 (0 files, 1 file, 2 files).
QString pluralS(std::int64_t count)
{
    return count == 1 ? QString() : QStringLiteral("s");
}

// One sentence per global install and per editor's or tool's install in the selection, below the
// rest of the message.
QString installLines(const CleanSelection &selection)
{
    QStringList lines;
    for (const QString &name : selection.globalInstalls)
        lines << name
                + QStringLiteral(" is a global install: the commands it provides stop working "
                                 "until it is installed again.");
    for (const QString &name : selection.toolInstalls)
        lines << name
                + QStringLiteral(" is an editor's or tool's own install: the editor's language "
                                 "servers or extensions stop working until they are installed "
                                 "again.");
    if (lines.isEmpty())
        return QString();
    return QStringLiteral("\n\n") + lines.join(QLatin1Char('\n'));
}

// "node_modules from 2 projects, 1 global install and 1 editor or tool install": projects,
// global installs and editors' installs counted apart; a kind with none selected is left out.
QString nodeModulesParts(const CleanSelection &selection)
{
    const auto globals = static_cast<std::int64_t>(selection.globalInstalls.size());
    const auto tools = static_cast<std::int64_t>(selection.toolInstalls.size());
    const std::int64_t projects = std::max<std::int64_t>(0, selection.count - globals - tools);
    QStringList parts;
    if (projects > 0 || (globals == 0 && tools == 0))
        parts << QStringLiteral("node_modules from ") + countText(projects)
                + QStringLiteral(" project") + pluralS(projects);
    if (globals > 0)
        parts << countText(globals) + QStringLiteral(" global install") + pluralS(globals);
    if (tools > 0)
        parts << countText(tools) + QStringLiteral(" editor or tool install") + pluralS(tools);
    if (parts.size() == 1)
        return parts.front();
    const QString lastPart = parts.takeLast();
    return parts.join(QStringLiteral(", ")) + QStringLiteral(" and ") + lastPart;
}

AlertContent confirmation(const QString &title, const QString &message, const QString &action)
{
    return AlertContent { title, message,
        { AlertButton { QStringLiteral("Cancel"), AlertButtonRole::Cancel, AlertAction::None },
            AlertButton { action, AlertButtonRole::Destructive, AlertAction::RunClean } } };
}

// With only caches selected, the promise that nothing else is touched; with anything more, no such
// promise, but each such item named with what must be installed or made again.
QString cacheMessage(const QString &bytes, const CleanSelection &selection)
{
    const QString opening = QStringLiteral("You are about to delete ") + bytes;
    if (selection.nonCache.empty())
        return opening
            + QStringLiteral(" of developer cache.\n\nThis will not affect your source code or "
                             "projects.");
    QString message = opening + QStringLiteral(". Not all of it is cache:\n");
    for (const NonCacheContent &content : selection.nonCache) {
        message += QStringLiteral("\n\u2022 ") + QString::fromUtf8(content.shownName)
            + QStringLiteral(": ") + QString::fromUtf8(content.whatGoes);
    }
    return message;
}

} // namespace

namespace MainAlerts {

const std::array<MainAlert, 6> &order()
{
    static const std::array<MainAlert, 6> alerts { MainAlert::CleanCaches,
        MainAlert::CleanNodeModules, MainAlert::CleanProjects, MainAlert::CleanLargeFiles,
        MainAlert::CleanDuplicates, MainAlert::NoDiskAccess };
    return alerts;
}

std::optional<MainAlert> firstRaised(const std::array<bool, 6> &raised)
{
    for (std::size_t i = 0; i < raised.size(); ++i) {
        if (raised[i])
            return order()[i];
    }
    return std::nullopt;
}

AlertContent content(MainAlert alert, const CleanSelection &selection)
{
    const QString count = countText(selection.count);
    const QString bytes = formatByteCount(selection.bytes);
    switch (alert) {
    case MainAlert::CleanCaches:
        return confirmation(QStringLiteral("Confirm Cleanup"), cacheMessage(bytes, selection),
            QStringLiteral("Clean"));
    case MainAlert::CleanNodeModules:
        return confirmation(QStringLiteral("Delete node_modules"),
            QStringLiteral("You are about to delete ") + nodeModulesParts(selection)
                + QStringLiteral(", freeing ") + bytes + QStringLiteral(".")
                + (selection.isRestorable
                        ? QStringLiteral("\n\nYou can restore them by running npm install / yarn "
                                         "install in each project.")
                        : QString())
                + installLines(selection),
            QStringLiteral("Delete"));
    case MainAlert::CleanProjects:
        return confirmation(QStringLiteral("Clean project caches"),
            QStringLiteral("You are about to delete ") + count + QStringLiteral(" build artifact")
                + pluralS(selection.count) + QStringLiteral(", freeing ") + bytes
                + QStringLiteral(".\n\nThese can be rebuilt by your build tools."),
            QStringLiteral("Clean"));
    case MainAlert::CleanLargeFiles:
        return confirmation(QStringLiteral("Delete large files"),
            QStringLiteral("You are about to permanently delete ") + count + QStringLiteral(" file")
                + pluralS(selection.count) + QStringLiteral(", freeing ") + bytes
                + QStringLiteral(".\n\nThis action cannot be undone."),
            QStringLiteral("Delete"));
    case MainAlert::CleanDuplicates:
        return confirmation(QStringLiteral("Delete duplicate files"),
            QStringLiteral("You are about to permanently delete ") + count
                + QStringLiteral(" duplicate file") + pluralS(selection.count)
                + QStringLiteral(", freeing ") + bytes
                + QStringLiteral(".\n\nThis action cannot be undone."),
            QStringLiteral("Delete"));
    case MainAlert::NoDiskAccess:
        break;
    }
    return noDiskAccess();
}

AlertContent noDiskAccess()
{
    return AlertContent { QStringLiteral("No Disk Access"),
        QStringLiteral(
            "Quillbay needs access to scan your files.\n\nGrant full disk access to scan "
            "everything, or add specific folders you want to scan."),
        { AlertButton { QStringLiteral("Grant Disk Access"), AlertButtonRole::Plain,
              AlertAction::GrantDiskAccess },
            AlertButton { QStringLiteral("Add Folder"), AlertButtonRole::Plain,
                AlertAction::ShowFolderAccess },
            AlertButton {
                QStringLiteral("Cancel"), AlertButtonRole::Cancel, AlertAction::None } } };
}

} // namespace MainAlerts
