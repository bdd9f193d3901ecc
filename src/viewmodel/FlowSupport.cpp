#include "viewmodel/FlowSupport.h"

#include "engines/ScanNotifications.h"
#include "platform/ByteCountFormatter.h"
#include "platform/Logging.h"
#include "platform/PathText.h"

#include <QStringList>

#include <unistd.h>

#include <algorithm>
#include <atomic>

namespace FlowSupport {

namespace {

// Sub-item progress reaches the screen in steps of at least this share: a folder of 100,000
// entries must not queue 100,000 events for one bar.
constexpr double ProgressStep = 0.01;

} // namespace

double runFraction(const CleanerService::CleanProgress &progress)
{
    if (progress.total <= 0)
        return 1.0;
    const double total = progress.total;
    return std::min(1.0, progress.subProgress / total + progress.completed / total);
}

bool DeletionScope::admits(const std::string &path) const
{
    const bool reached = reach == Reach::CacheLocations
        ? isWithinCacheScanReach(path, roots, ::geteuid())
        : isUnderAllowedRoot(path, roots);
    return reached && !isExcludedPath(path, excluded);
}

bool isLeftUntouched(const CleanOutcome &outcome)
{
    using Status = CleanOutcome::Status;
    switch (outcome.status) {
    case Status::RefusedByRule:
    case Status::MountPoint:
    case Status::NotARegularFile:
    case Status::ChangedSinceScan:
    case Status::LinkInPath:
    case Status::KeptCopyChanged:
        return true;
    default:
        return false;
    }
}

void CleanTally::add(const CleanOutcome &outcome, const std::string &label)
{
    using Status = CleanOutcome::Status;
    if (outcome.isGone()) {
        ++m_goneCount;
        return;
    }
    m_hasFreedPart = m_hasFreedPart || outcome.freedBytes > 0;
    if (outcome.status == Status::Missing || outcome.status == Status::NotSelected
        || outcome.status == Status::KeptAsLastCopy)
        return;
    const bool untouched = isLeftUntouched(outcome);
    m_untouchedCount += untouched ? 1 : 0;
    if (m_remainingCount++ == 0) {
        m_firstReason = outcome.error;
        m_firstLabel = label;
        m_isFirstUntouched = untouched;
    }
}

CleanSummary CleanTally::summary() const
{
    CleanSummary summary;
    if (m_remainingCount == 0)
        return summary;
    // A title never says nothing happened while bytes went: an item removed in part counts.
    summary.result = m_goneCount > 0 || m_hasFreedPart ? CleanSummary::Result::SomeRemain
                                                       : CleanSummary::Result::NoneRemoved;
    summary.remainingCount = m_remainingCount;
    summary.firstReason = QString::fromStdString(m_firstReason);
    summary.firstItem = pathText(m_firstLabel);
    summary.untouchedCount = m_untouchedCount;
    summary.isFirstUntouched = m_isFirstUntouched;
    return summary;
}

CleanRunResult runCleaning(const std::vector<CleanStep> &steps, const DeletionScope &scope,
    const FlowRunner::Events &events, const std::function<void(const CleanReport &)> &report)
{
    const int total = static_cast<int>(steps.size());
    std::int64_t freed = 0;
    CleanTally tally;
    for (int i = 0; i < total; ++i) {
        const CleanStep &step = steps[static_cast<std::size_t>(i)];
        CleanOutcome result;
        result.path = step.path;
        result.status = CleanOutcome::Status::RefusedByRule;
        result.error = OutsideScopeReason;
        const bool isAdmitted = !step.isPathGuarded || scope.admits(step.path);
        if (!isAdmitted) {
            qCCritical(lcScannerViewModel, "Skipped %s: outside the scan roots or excluded",
                step.path.c_str());
        } else {
            // The screen names the item from the moment its removal starts, not only once the
            // first share of it has gone (a large folder takes seconds to reach that).
            const CleanReport starting { { step.label, 0, i, total, 0.0 }, {}, false,
                std::nullopt };
            events.post([report, starting] { report(starting); });
            auto lastShown = std::make_shared<std::atomic<double>>(0.0);
            const CleanerService::Progress progress
                = [&events, &report, &step, lastShown, i, total](double fraction) {
                      if (fraction < 1.0 && fraction - lastShown->load() < ProgressStep)
                          return;
                      lastShown->store(fraction);
                      CleanReport during { { step.label, 0, i, total, fraction }, {}, false,
                          std::nullopt };
                      events.post([report, during] { report(during); });
                  };
            result = step.remove(progress);
        }
        // What the removal released counts, whether or not the item is gone: a folder left half
        // removed is still reported as a failure, but the bytes that went are free on the disk.
        const std::int64_t itemFreed = result.freedBytes;
        freed += itemFreed;
        // An item that was gone before its turn leaves the list as well, but frees nothing.
        const bool leavesList = result.isGone() || result.status == CleanOutcome::Status::Missing;
        CleanReport after { { step.label, itemFreed, i, total, 1.0 }, step.path, leavesList,
            std::nullopt, isLeftUntouched(result) };
        after.isRefusedByRule = isAdmitted && result.status == CleanOutcome::Status::RefusedByRule;
        if (result.status == CleanOutcome::Status::PartlyRemoved && step.measureRemains)
            after.remainingBytes = step.measureRemains();
        events.post([report, after] { report(after); });
        tally.add(result, step.label);
    }
    return { freed, tally.summary() };
}

void announceCleaningEnd(UsageAnalytics &usageEvents, Notifier &notifier,
    UsageEvents::CleanType cleanType, std::int64_t freed)
{
    UsageEvents::trackCleanCompleted(usageEvents, cleanType, freed);
    if (freed > 0) {
        ScanNotifications::postScanNotification(notifier, QStringLiteral("Cleanup Complete"),
            QStringLiteral("Recovered ") + formatByteCount(freed)
                + QStringLiteral(" of disk space."),
            QStringLiteral("clean-complete"));
    }
}

QString describe(const std::vector<std::string> &strings)
{
    QStringList quoted;
    for (const std::string &s : strings)
        quoted.append(QLatin1Char('"') + pathText(s) + QLatin1Char('"'));
    return QLatin1Char('[') + quoted.join(QStringLiteral(", ")) + QLatin1Char(']');
}

QString describe(const PathSet &strings)
{
    return describe(std::vector<std::string>(strings.begin(), strings.end()));
}

} // namespace FlowSupport
