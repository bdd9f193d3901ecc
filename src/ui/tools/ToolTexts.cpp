/*
 * Builds the strings the tool screens show. These cover the welcome and clean messages from the
 * minimum size, header counts, the hidden-count line, and the bottom bar's total and selected
 * lines. They also cover install marks and row titles, and map file extensions to symbol names and
 * folder names to gradient pairs. Every function builds its result from its arguments; the only
 * state is the extension table, built once on first use.
 */
#include "ui/tools/ToolTexts.h"

#include "platform/ByteCountFormatter.h"
#include "ui/common/CountText.h"
#include "ui/common/Palette.h"
#include "ui/tools/ToolSection.h"

#include <QHash>

namespace {

QString number(std::int64_t value)
{
    return QString::number(value);
}

} // namespace

QString largeFilesWelcomeSubtitle(std::int64_t minSizeMB)
{
    return QStringLiteral("Find files larger than ") + number(minSizeMB)
        + QStringLiteral(" MB taking up disk space. Configure the minimum size in Settings.");
}

QString foundCapsuleText(const QString &format, const QString &formatForOne, std::int64_t count)
{
    // countNoun picks between the two formats by the count, and %1 is then replaced with the
    // number, so "Found %1 garbage folders" with 4 reads "Found 4 garbage folders".
    return countNoun(count, formatForOne, format).arg(number(count));
}

QString largeFilesHeaderCounts(std::int64_t found, std::int64_t minSizeMB)
{
    return countText(found, QStringLiteral("file"), QStringLiteral("files"))
        + QStringLiteral(" found (\u2265 ") + number(minSizeMB) + QStringLiteral(" MB)");
}

QString nodeModulesHeaderCounts(std::int64_t found)
{
    return countText(found, QStringLiteral("project"), QStringLiteral("projects"))
        + QStringLiteral(" found");
}

QString projectHeaderCounts(std::int64_t projects, std::int64_t folders)
{
    return countText(projects, QStringLiteral("project"), QStringLiteral("projects"))
        + QStringLiteral(", ")
        + countText(folders, QStringLiteral("folder"), QStringLiteral("folders"));
}

std::optional<QString> hiddenCountLine(std::int64_t shown, std::int64_t found)
{
    // Shown 7 of 10 found gives "7 of 10 shown (3 hidden)"; nothing is hidden when found does not
    // exceed shown.
    if (found <= shown)
        return std::nullopt;
    return QStringLiteral("%1 of %2 shown (%3 hidden)")
        .arg(number(shown), number(found), number(found - shown));
}

QString totalLine(std::int64_t amount)
{
    return QStringLiteral("Total: ") + formatByteCount(amount);
}

std::optional<QString> selectedLine(std::int64_t selectedSize, std::int64_t amount)
{
    // No line when nothing is selected or the selection equals the whole amount, for example 2 GB
    // selected of 2 GB.
    if (selectedSize <= 0 || selectedSize == amount)
        return std::nullopt;
    return QStringLiteral("Selected: ") + formatByteCount(selectedSize);
}

std::optional<QString> largeFilesSelectedLine(
    std::int64_t selectedSize, bool hasSelection, std::int64_t amount, int tickedNamesKept)
{
    // Keyed on the selection flag rather than the size. Kept ticked names keep the line even when
    // everything is selected, adding the note after a middle dot.
    if (!hasSelection || (selectedSize == amount && tickedNamesKept == 0))
        return std::nullopt;
    const QString line = QStringLiteral("Selected: ") + formatByteCount(selectedSize);
    if (tickedNamesKept == 0)
        return line;
    return line + QStringLiteral(" \u00b7 other names keep the data");
}

QString largeFilesCleanMessage(std::int64_t minSizeMB)
{
    return QStringLiteral("No files over ") + number(minSizeMB)
        + QStringLiteral(" MB were found. You can lower the threshold in Settings.");
}

QString globalInstallMark()
{
    return QStringLiteral("GLOBAL INSTALL");
}

QString toolInstallMark()
{
    return QStringLiteral("EDITOR / TOOL");
}

QString folderCountText(std::int64_t count)
{
    return countText(count, QStringLiteral("folder"), QStringLiteral("folders"));
}

QString offenderTitle(const QString &projectName, const QString &folderName)
{
    return projectName + QLatin1Char('/') + folderName;
}

QString offenderRank(int position)
{
    return QLatin1Char('#') + QString::number(position);
}

QString lowerExtension(const QString &fileName)
{
    // Looks only at the final path component. "a/b/Movie.MKV" gives "mkv"; "dir.d/file" gives an
    // empty result, because the dot before the slash is ignored; ".bashrc" gives an empty result,
    // because a dot at position 0 is not taken as an extension.
    const qsizetype slash = fileName.lastIndexOf(QLatin1Char('/'));
    const QString name = fileName.mid(slash + 1);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot <= 0)
        return QString();
    return name.mid(dot + 1).toLower();
}

QString largeFileIconName(const QString &lowerCasedExtension)
{
    // A function-local static, so the table is built once on first use.
    static const QHash<QString, QString> table = [] {
        QHash<QString, QString> map;
        const auto add = [&map](std::initializer_list<const char *> extensions, const char *icon) {
            for (const char *extension : extensions)
                map.insert(QString::fromLatin1(extension), QString::fromLatin1(icon));
        };
        add({ "zip", "tar", "gz", "rar", "7z" }, "doc.zipper");
        add({ "dmg", "iso", "img" }, "opticaldiscdrive.fill");
        add({ "mp4", "mov", "avi", "mkv" }, "film.fill");
        add({ "mp3", "wav", "flac", "aac" }, "music.note");
        add({ "jpg", "jpeg", "png", "gif", "tiff", "bmp" }, "photo.fill");
        add({ "pdf" }, "doc.richtext.fill");
        add({ "app" }, "app.fill");
        return map;
    }();
    // Expects lowercase input, as lowerExtension returns it; unknown or empty extensions get the
    // plain document symbol.
    return table.value(lowerCasedExtension, QStringLiteral("doc.fill"));
}

QList<QColor> folderGradientColors(const QString &folderName)
{
    // Exact, case-sensitive names; any other folder gets the two-white gradient.
    if (folderName == QLatin1String("node_modules"))
        return { Palette::accentGreen(), systemColor(SystemColor::Mint) };
    if (folderName == QLatin1String("target"))
        return { systemColor(SystemColor::Orange), Palette::accentRed() };
    if (folderName == QLatin1String("build"))
        return { QColor::fromRgbF(0.20f, 0.78f, 0.65f), systemColor(SystemColor::Teal) };
    if (folderName == QLatin1String("dist"))
        return { Palette::accentBlue(), systemColor(SystemColor::Cyan) };
    if (folderName == QLatin1String(".next"))
        return { systemColor(SystemColor::Indigo), projectPurple() };
    if (folderName == QLatin1String(".cache"))
        return { whiteAt(0.4), Palette::accentBlue() };
    return { whiteAt(0.3), whiteAt(0.5) };
}
