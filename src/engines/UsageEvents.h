#pragma once

#include <QString>

#include <cstdint>

class UsageAnalytics;

// The usage events the program sends. Only fixed names and coarse buckets ever leave here: the
// kinds are enums, counts and byte amounts become buckets, durations are clamped to one day.
// Plain functions, called on the GUI thread with the application's analytics client; nothing is
// stored, retried or logged, and nothing fails for the caller.
namespace UsageEvents {

enum class ScanType { Caches, NodeModules, ProjectCaches, LargeFiles, Duplicates, DiskAnalyzer };
enum class CleanType { Caches, NodeModules, ProjectCaches, LargeFiles, Duplicates };
enum class OnboardingStep { Prompt, AccessGranted, Skipped };

QString name(ScanType type);
QString name(CleanType type);
QString name(OnboardingStep step);

// "0", "1_10", "11_100", "101_plus".
QString itemsBucket(std::int64_t count);
// "0", "under_100mb", "100mb_1gb", "1gb_plus", at decimal limits (10^8 and 10^9 bytes).
QString freedBucket(std::int64_t bytes);
// Whole seconds within 0 ... 86,400.
std::int64_t clampedDuration(std::int64_t seconds);

void trackOnboardingStep(UsageAnalytics &analytics, OnboardingStep step);
void trackScanStarted(UsageAnalytics &analytics, ScanType type);
void trackScanCompleted(
    UsageAnalytics &analytics, ScanType type, std::int64_t itemCount, std::int64_t durationSeconds);
void trackCleanConfirmed(UsageAnalytics &analytics, CleanType type, std::int64_t itemCount);
void trackCleanCompleted(UsageAnalytics &analytics, CleanType type, std::int64_t freedBytes);

} // namespace UsageEvents
