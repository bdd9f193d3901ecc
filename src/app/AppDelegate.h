#pragma once

#include <QString>

class SettingsStore;
class UsageAnalytics;

// The launch steps that run before any window exists. GUI thread; holds no state of its own.
// Neither step reports a result: a failed settings write is logged by the store, and whatever the
// analytics client does inside its start is its own business.
class AppDelegate
{
public:
    // Both are not owned and outlive the delegate.
    AppDelegate(SettingsStore &settings, UsageAnalytics &analytics);

    static const QString CrashOnExceptionsKey; // "NSApplicationCrashOnExceptions"

    // In this order: the crash-on-exceptions setting written true, then the analytics client
    // started, so every event a window sends later finds it started.
    void applicationWillFinishLaunching();

private:
    SettingsStore &m_settings;
    UsageAnalytics &m_analytics;
};
