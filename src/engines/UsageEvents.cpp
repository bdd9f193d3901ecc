#include "engines/UsageEvents.h"

#include "platform/UsageAnalytics.h"

#include <QVariantMap>

#include <algorithm>

namespace UsageEvents {

QString name(ScanType type)
{
    switch (type) {
    case ScanType::Caches:
        return QStringLiteral("caches");
    case ScanType::NodeModules:
        return QStringLiteral("node_modules");
    case ScanType::ProjectCaches:
        return QStringLiteral("project_caches");
    case ScanType::LargeFiles:
        return QStringLiteral("large_files");
    case ScanType::Duplicates:
        return QStringLiteral("duplicates");
    case ScanType::DiskAnalyzer:
        return QStringLiteral("disk_analyzer");
    }
    return {};
}

QString name(CleanType type)
{
    switch (type) {
    case CleanType::Caches:
        return QStringLiteral("caches");
    case CleanType::NodeModules:
        return QStringLiteral("node_modules");
    case CleanType::ProjectCaches:
        return QStringLiteral("project_caches");
    case CleanType::LargeFiles:
        return QStringLiteral("large_files");
    case CleanType::Duplicates:
        return QStringLiteral("duplicates");
    }
    return {};
}

QString name(OnboardingStep step)
{
    switch (step) {
    case OnboardingStep::Prompt:
        return QStringLiteral("prompt");
    case OnboardingStep::AccessGranted:
        return QStringLiteral("access_granted");
    case OnboardingStep::Skipped:
        return QStringLiteral("skipped");
    }
    return {};
}

QString itemsBucket(std::int64_t count)
{
    if (count == 0)
        return QStringLiteral("0");
    if (count >= 1 && count <= 10)
        return QStringLiteral("1_10");
    if (count >= 11 && count <= 100)
        return QStringLiteral("11_100");
    // Everything else, a negative count included, as the rule has it.
    return QStringLiteral("101_plus");
}

QString freedBucket(std::int64_t bytes)
{
    if (bytes <= 0)
        return QStringLiteral("0");
    if (bytes < 100'000'000)
        return QStringLiteral("under_100mb");
    if (bytes < 1'000'000'000)
        return QStringLiteral("100mb_1gb");
    return QStringLiteral("1gb_plus");
}

std::int64_t clampedDuration(std::int64_t seconds)
{
    return std::clamp<std::int64_t>(seconds, 0, 86'400);
}

void trackOnboardingStep(UsageAnalytics &analytics, OnboardingStep step)
{
    analytics.logEvent(QStringLiteral("onboarding_step"),
        { { QStringLiteral("step"), name(step) },
            { QStringLiteral("distribution"), QStringLiteral("direct") } });
}

void trackScanStarted(UsageAnalytics &analytics, ScanType type)
{
    analytics.logEvent(
        QStringLiteral("scan_started"), { { QStringLiteral("scan_type"), name(type) } });
}

void trackScanCompleted(
    UsageAnalytics &analytics, ScanType type, std::int64_t itemCount, std::int64_t durationSeconds)
{
    analytics.logEvent(QStringLiteral("scan_completed"),
        { { QStringLiteral("scan_type"), name(type) },
            { QStringLiteral("items_bucket"), itemsBucket(itemCount) },
            { QStringLiteral("duration_seconds"),
                QVariant::fromValue<qint64>(clampedDuration(durationSeconds)) } });
}

void trackCleanConfirmed(UsageAnalytics &analytics, CleanType type, std::int64_t itemCount)
{
    analytics.logEvent(QStringLiteral("clean_confirmed"),
        { { QStringLiteral("clean_type"), name(type) },
            { QStringLiteral("items_bucket"), itemsBucket(itemCount) } });
}

void trackCleanCompleted(UsageAnalytics &analytics, CleanType type, std::int64_t freedBytes)
{
    analytics.logEvent(QStringLiteral("clean_completed"),
        { { QStringLiteral("clean_type"), name(type) },
            { QStringLiteral("freed_bucket"), freedBucket(freedBytes) } });
}

} // namespace UsageEvents
