#include "platform/BuildInfo.h"

QString updateFeedUrl(const BuildInfo &info)
{
    return info.feedUrl.isEmpty() ? builtInUpdateFeedUrl() : info.feedUrl;
}

QString builtInUpdateFeedUrl()
{
    return QStringLiteral("https://quillbay.app/updates/appcast.xml");
}
