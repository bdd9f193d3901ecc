#include "ui/caches/CachesPresentation.h"

#include "platform/HomePath.h"
#include "platform/PathText.h"
#include "ui/common/CountText.h"
#include "ui/common/Palette.h"

#include <string_view>
#include <utility>

namespace CachesPresentation {

QList<QColor> sectionColors()
{
    return { Palette::accentBlue(), systemColor(SystemColor::Cyan) };
}

QString sectionSymbol()
{
    return QStringLiteral("externaldrive.fill.badge.minus");
}

QString shortLabel(const QString &categoryName)
{
    struct Row
    {
        const char *keyword;
        bool wholeName;
        const char *label;
    };
    // Order decides overlaps: "android" before "gradle", "homebrew" before "brew".
    static constexpr Row Rows[] = {
        { "xcode", false, "Xcode" },
        { "docker", false, "Docker" },
        { "node", false, "Node" },
        { "android", false, "Gradle" },
        { "gradle", false, "Gradle" },
        { "flutter", false, "Flutter" },
        { "go", true, "Go" },
        { "ruby", false, "Ruby" },
        { "maven", false, "Maven" },
        { "python", false, "Python" },
        { "rust", false, "Rust" },
        { "homebrew", false, "Brew" },
        { "brew", false, "Brew" },
        { "colima", false, "Colima" },
        { "ide", false, "IDE" },
        { "general", false, "General" },
    };
    const QString lowered = categoryName.toLower();
    for (const Row &row : Rows) {
        const QLatin1String keyword(row.keyword);
        if (row.wholeName ? lowered == keyword : lowered.contains(keyword))
            return QLatin1String(row.label);
    }
    // Six characters as the reader counts them: a surrogate pair is never cut in half.
    QString label = categoryName.left(6);
    if (!label.isEmpty() && label.back().isHighSurrogate())
        label = categoryName.left(7);
    return label;
}

QString shownPath(const std::string &path, const std::string &home)
{
    if (path.starts_with("docker:")) {
        // What each prune takes: the kind's internal name tells the reader nothing.
        static const std::pair<std::string_view, const char *> Removes[] = {
            { "docker:images", "Images no container uses" },
            { "docker:containers", "Stopped containers" },
            { "docker:volumes", "Volumes no container uses, with their data" },
            { "docker:buildcache", "The whole build cache" },
        };
        for (const auto &[kind, text] : Removes) {
            if (path == kind)
                return QString::fromLatin1(text);
        }
        return pathText(path);
    }
    return abbreviateHome(path, home);
}

QString itemCountText(std::int64_t count)
{
    return countText(count, QStringLiteral("item"), QStringLiteral("items"));
}

std::int64_t cleanupEstimateSeconds(std::int64_t selectedCount)
{
    const std::int64_t seconds = selectedCount * 3;
    return seconds < 4 ? 3 : seconds;
}

} // namespace CachesPresentation
