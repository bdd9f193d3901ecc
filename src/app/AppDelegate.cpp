#include "app/AppDelegate.h"

#include "platform/SettingsStore.h"
#include "platform/UsageAnalytics.h"

const QString AppDelegate::CrashOnExceptionsKey = QStringLiteral("NSApplicationCrashOnExceptions");

AppDelegate::AppDelegate(SettingsStore &settings, UsageAnalytics &analytics)
    : m_settings(settings)
    , m_analytics(analytics)
{
}

void AppDelegate::applicationWillFinishLaunching()
{
    // An uncaught exception ends the process anyway (std::terminate); the setting is kept so the
    // saved settings say what every launch promises.
    m_settings.setBoolean(CrashOnExceptionsKey, true);
    m_analytics.start();
}
