#pragma once

#include <QString>

// What the build knows about itself: the version and build number, and the update-feed address
// chosen when the build was configured (empty: none chosen). The values are generated into the
// program from the project's VERSION and the cache variables QB_BUILD_NUMBER and
// QB_UPDATE_FEED_URL, so the running program reports exactly what was built. Plain values, any
// thread.
struct BuildInfo
{
    QString version; // "0.1.0"
    QString build; // "1"
    QString feedUrl; // as configured, unchecked

    // The values of this build.
    static BuildInfo current();
};

// The feed the update check reads: the configured address when there is one, used exactly as
// written, else our own feed's built-in address. The check itself refuses anything but HTTPS.
QString updateFeedUrl(const BuildInfo &info);

// The built-in feed address.
QString builtInUpdateFeedUrl();
