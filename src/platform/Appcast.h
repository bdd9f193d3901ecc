#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>
#include <QUrl>

#include <optional>
#include <vector>

// One release listed in an update feed. It names a release page for the user to open in the
// browser; the feed's download enclosure is never read, so nothing is downloaded or run.
struct AppcastRelease
{
    QString version; // the version users see, "2.3"
    QString build; // the build number, "41"; empty when the item gives none
    QString title; // the item's title, may be empty
    QUrl releasePage; // always HTTPS
};

// An update feed read from its XML text: the well-formed items in feed order, or why the text
// is no feed. Items without a numeric version or without an HTTPS release page are skipped; a feed
// whose every item is skipped is malformed.
struct Appcast
{
    std::vector<AppcastRelease> releases;
    QString error; // empty: the feed was read

    bool isValid() const { return error.isEmpty(); }
};

// Reads an appcast (RSS 2.0 with the appcast namespace): each <item> takes its version from
// <update:shortVersionString> and its build from <update:version>, as child elements or as
// attributes of its <enclosure>, and its release page from <link> (or
// <update:releaseNotesLink>). Plain function of its input; any thread.
Appcast parseAppcast(const QByteArray &xml);

// Compares two dotted version numbers part by part as numbers, so 1.10 is newer than 1.9 and
// 1.0 equals 1.0.0: negative, zero or positive like strcmp. Absent when either is not made of
// digits and dots alone.
std::optional<int> compareVersions(QStringView left, QStringView right);

// Whether `release` is newer than the running version and build: a newer version, or the same
// version with a newer build. A release that cannot be compared is not newer.
bool isNewerRelease(const AppcastRelease &release, QStringView version, QStringView build);

// Whether `url` is an absolute HTTPS address with a host: the only kind the update check uses.
bool isHttpsUrl(const QUrl &url);

// The newest of `releases` (by version, then build); absent for an empty list.
std::optional<AppcastRelease> newestRelease(const std::vector<AppcastRelease> &releases);
