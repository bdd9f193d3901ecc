#include "platform/Appcast.h"

#include <QStringTokenizer>
#include <QXmlStreamReader>

#include <compare>

namespace {

// The namespace of our feed's release fields (version, build, release page).
const QString AppcastNamespace = QStringLiteral("https://quillbay.app/xml-namespaces/update");

// A version's numeric parts with trailing zeros dropped, so that 1.0 and 1.0.0 compare equal.
// Eighteen digits at most per part: a longer one would overflow, and no version has one.
std::optional<std::vector<qulonglong>> versionParts(QStringView text)
{
    if (text.isEmpty())
        return std::nullopt;
    std::vector<qulonglong> parts;
    for (const QStringView part : QStringTokenizer(text, u'.')) {
        if (part.isEmpty() || part.size() > 18)
            return std::nullopt;
        qulonglong value = 0;
        for (const QChar c : part) {
            if (c < u'0' || c > u'9')
                return std::nullopt;
            value = value * 10 + static_cast<qulonglong>(c.unicode() - u'0');
        }
        parts.push_back(value);
    }
    while (parts.size() > 1 && parts.back() == 0)
        parts.pop_back();
    return parts;
}

bool isAppcastElement(const QXmlStreamReader &reader, QStringView name)
{
    return reader.namespaceUri() == AppcastNamespace && reader.name() == name;
}

bool isPlainElement(const QXmlStreamReader &reader, QStringView name)
{
    return reader.namespaceUri().isEmpty() && reader.name() == name;
}

QString elementText(QXmlStreamReader &reader)
{
    return reader.readElementText(QXmlStreamReader::SkipChildElements).trimmed();
}

// Reads one <item> up to its end tag. Absent when the item cannot be offered to anyone.
std::optional<AppcastRelease> readItem(QXmlStreamReader &reader)
{
    QString version;
    QString build;
    QString title;
    QString link;
    QString notesLink;
    QString enclosureVersion;
    QString enclosureBuild;
    while (reader.readNextStartElement()) {
        if (isPlainElement(reader, u"title")) {
            title = elementText(reader);
        } else if (isPlainElement(reader, u"link")) {
            link = elementText(reader);
        } else if (isAppcastElement(reader, u"shortVersionString")) {
            version = elementText(reader);
        } else if (isAppcastElement(reader, u"version")) {
            build = elementText(reader);
        } else if (isAppcastElement(reader, u"releaseNotesLink")) {
            notesLink = elementText(reader);
        } else {
            if (isPlainElement(reader, u"enclosure")) {
                const QXmlStreamAttributes attributes = reader.attributes();
                enclosureVersion
                    = attributes.value(AppcastNamespace, QStringLiteral("shortVersionString"))
                          .trimmed()
                          .toString();
                enclosureBuild = attributes.value(AppcastNamespace, QStringLiteral("version"))
                                     .trimmed()
                                     .toString();
            }
            reader.skipCurrentElement();
        }
    }

    // The item's own elements win over its enclosure's attributes.
    AppcastRelease release;
    release.version = version.isEmpty() ? enclosureVersion : version;
    release.build = build.isEmpty() ? enclosureBuild : build;
    release.title = title;
    if (!versionParts(release.version)
        || (!release.build.isEmpty() && !versionParts(release.build)))
        return std::nullopt;
    for (const QString &candidate : { link, notesLink }) {
        const QUrl url(candidate, QUrl::StrictMode);
        if (isHttpsUrl(url)) {
            release.releasePage = url;
            return release;
        }
    }
    return std::nullopt;
}

} // namespace

Appcast parseAppcast(const QByteArray &xml)
{
    Appcast appcast;
    QXmlStreamReader reader(xml);
    bool sawRoot = false;
    int skipped = 0;
    while (!reader.atEnd()) {
        reader.readNext();
        if (!reader.isStartElement())
            continue;
        if (!sawRoot) {
            sawRoot = true;
            if (!isPlainElement(reader, u"rss"))
                return { {}, QStringLiteral("The feed is not an RSS document.") };
            continue;
        }
        if (isPlainElement(reader, u"item")) {
            if (std::optional<AppcastRelease> release = readItem(reader))
                appcast.releases.push_back(std::move(*release));
            else
                ++skipped;
        }
    }
    if (reader.hasError()) {
        return { {},
            QStringLiteral("The feed is not well-formed XML (line %1): %2")
                .arg(QString::number(reader.lineNumber()), reader.errorString()) };
    }
    if (appcast.releases.empty() && skipped > 0)
        return { {}, QStringLiteral("The feed lists no release that can be offered.") };
    return appcast;
}

std::optional<int> compareVersions(QStringView left, QStringView right)
{
    const auto leftParts = versionParts(left);
    const auto rightParts = versionParts(right);
    if (!leftParts || !rightParts)
        return std::nullopt;
    const std::strong_ordering order = *leftParts <=> *rightParts;
    return order < 0 ? -1 : (order > 0 ? 1 : 0);
}

bool isNewerRelease(const AppcastRelease &release, QStringView version, QStringView build)
{
    const std::optional<int> byVersion = compareVersions(release.version, version);
    if (!byVersion)
        return false;
    if (*byVersion != 0)
        return *byVersion > 0;
    if (release.build.isEmpty() || build.isEmpty())
        return false;
    const std::optional<int> byBuild = compareVersions(release.build, build);
    return byBuild && *byBuild > 0;
}

bool isHttpsUrl(const QUrl &url)
{
    return url.isValid() && url.scheme() == u"https" && !url.host().isEmpty();
}

std::optional<AppcastRelease> newestRelease(const std::vector<AppcastRelease> &releases)
{
    if (releases.empty())
        return std::nullopt;
    const AppcastRelease *newest = &releases.front();
    for (const AppcastRelease &release : releases) {
        if (isNewerRelease(release, newest->version, newest->build))
            newest = &release;
    }
    return *newest;
}
