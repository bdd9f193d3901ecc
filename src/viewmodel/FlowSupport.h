#pragma once

#include "engines/CleanerService.h"
#include "engines/UsageEvents.h"
#include "model/ScanPaths.h"
#include "platform/PathText.h"
#include "viewmodel/FlowRunner.h"
#include "viewmodel/Observed.h"
#include "viewmodel/ScanFlowState.h"
#include "viewmodel/ScannerServices.h"

#include <QList>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class Notifier;
class UsageAnalytics;

// Pieces every flow uses around its scan and its cleaning. Plain functions and values; each says
// on which thread it runs.
namespace FlowSupport {

// One report of a cleaning run: the progress the cleaning screen shows, and for an after-item
// report (subProgress 1.0) the item's path, whether it is gone (removed now, or found missing)
// and, for an item the cleaner removed only partly, the bytes that remain of it.
struct CleanReport
{
    CleanerService::CleanProgress progress;
    std::string path;
    bool isGone = false;
    std::optional<std::int64_t> remainingBytes;
    bool isLeftUntouched = false; // refused before anything of it was removed
    // Refused by one of the cleaner's rules (files git tracks, another tool's data, ...), which
    // refuses it again for as long as it stays as it is.
    bool isRefusedByRule = false;
};

// The share of a run done: the smaller of 1 and (completed + subProgress) / total.
double runFraction(const CleanerService::CleanProgress &progress);

// Where a cleaning may delete: where its scan looks, under the scan roots current when the
// cleaning started, and not excluded. Linux has no sandbox to refuse a path that slipped out of
// the scan's reach, so each worker checks again right before it deletes. Any thread.
struct DeletionScope
{
    // The scan's own rule: under a root, or, for the developer caches, also reached from one
    // through links the user made (isWithinCacheScanReach), so what the scan offers is admitted.
    enum class Reach { Roots, CacheLocations };

    ScanRoots roots;
    PathSet excluded;
    Reach reach = Reach::Roots;

    bool admits(const std::string &path) const;
};

// One item of a cleaning run as the worker sees it: plain values copied on the GUI thread and
// the cleaner call that removes it.
struct CleanStep
{
    std::string label; // shown while the item is removed
    std::string path;
    bool isPathGuarded = true; // false for container data, which has no path
    std::function<CleanOutcome(const CleanerService::Progress &)> remove;
    // Measures what a partial removal left of the item, as its scan measured it; empty for kinds
    // that are removed whole or not at all.
    std::function<std::int64_t()> measureRemains;
};

// Any thread: gathers the outcomes of one cleaning run into what its completion screen says.
// An item found already gone is no failure; a duplicate copy the run kept was never asked for.
class CleanTally
{
public:
    // `label`: the item as the cleaning screen named it.
    void add(const CleanOutcome &outcome, const std::string &label = {});
    CleanSummary summary() const;

private:
    int m_goneCount = 0;
    int m_remainingCount = 0;
    int m_untouchedCount = 0;
    bool m_hasFreedPart = false; // an item that remains released some of its bytes
    std::string m_firstReason;
    std::string m_firstLabel;
    bool m_isFirstUntouched = false;
};

// True when the cleaner refused the item before removing anything of it (a rule, a mount, a
// changed entry, a link on the way, a path outside the scan's reach).
bool isLeftUntouched(const CleanOutcome &outcome);

// The end of a cleaning run: the bytes its removals released, and what remained.
struct CleanRunResult
{
    std::int64_t freed = 0;
    CleanSummary summary;
};

// Worker: removes the steps in order, each only when `scope` admits its path (otherwise skipped
// with one log line, 0 freed, and counted as refused). `report` (GUI thread, through `events`)
// gets a report naming the item as its removal starts (subProgress 0), its progress while it is
// removed and one after-item report; the reports of one item come before the next item starts. An
// item removed only partly is measured again right away (`measureRemains`), so the lists stop
// offering bytes that are gone. The freed figure is what every removal released, a partial one
// included.
CleanRunResult runCleaning(const std::vector<CleanStep> &steps, const DeletionScope &scope,
    const FlowRunner::Events &events, const std::function<void(const CleanReport &)> &report);

// GUI thread: shows one report on a flow's cleaning screen, and remembers the path of an item
// the cleaner reported gone, for the dismissal.
template <typename Owner>
void applyCleanReport(const CleanReport &report, Observed<Owner, QString> &itemName,
    Observed<Owner, double> &progress, Observed<Owner, PathSet> &cleanedPaths);

// The reason a cleaning gives for an item it did not delete because it lies outside the scan
// roots or is excluded.
inline constexpr const char *OutsideScopeReason = "outside the scanned folders";

// GUI thread: the end of a cleaning that freed `freed` bytes: "clean_completed", and the
// "Cleanup Complete" notice when anything was freed.
void announceCleaningEnd(UsageAnalytics &usageEvents, Notifier &notifier,
    UsageEvents::CleanType cleanType, std::int64_t freed);

// The log's form of a list or set of strings: ["a", "b"].
QString describe(const std::vector<std::string> &strings);
QString describe(const PathSet &strings);

// The items whose key is not in `cleaned` (byte equality), in their order.
template <typename Item, typename Key>
QList<std::shared_ptr<Item>> withoutCleaned(
    const QList<std::shared_ptr<Item>> &items, const PathSet &cleaned, Key key)
{
    QList<std::shared_ptr<Item>> kept;
    for (const auto &item : items) {
        if (!cleaned.count(key(*item)))
            kept.append(item);
    }
    return kept;
}

template <typename Item>
QList<std::shared_ptr<Item>> selectedOf(const QList<std::shared_ptr<Item>> &items)
{
    QList<std::shared_ptr<Item>> selected;
    for (const auto &item : items) {
        if (item->isSelected())
            selected.append(item);
    }
    return selected;
}

// GUI thread: gives the listed items whose key is the report's path the size that remains of
// them after a partial removal; nothing for any other report. An item that remains at 0 bytes
// stays listed: it is still there.
template <typename Item, typename Key>
void applyRemainingSize(
    const CleanReport &report, const QList<std::shared_ptr<Item>> &items, Key key)
{
    if (!report.remainingBytes)
        return;
    for (const auto &item : items) {
        if (key(*item) == report.path)
            item->setSize(*report.remainingBytes);
    }
}

// GUI thread: an item the cleaner left untouched is refused again by the same rule while it stays
// as it is, so it stays listed but no longer selected: the next "Clean" neither asks for it again
// nor counts it.
template <typename Item, typename Key>
void deselectUntouched(
    const CleanReport &report, const QList<std::shared_ptr<Item>> &items, Key key)
{
    if (!report.isLeftUntouched)
        return;
    for (const auto &item : items) {
        if (key(*item) == report.path)
            item->setSelected(false);
    }
}

template <typename Item> std::int64_t totalSize(const QList<std::shared_ptr<Item>> &items)
{
    std::int64_t total = 0;
    for (const auto &item : items)
        total += item->size();
    return total;
}

template <typename Owner>
void applyCleanReport(const CleanReport &report, Observed<Owner, QString> &itemName,
    Observed<Owner, double> &progress, Observed<Owner, PathSet> &cleanedPaths)
{
    itemName.set(pathText(report.progress.itemName));
    progress.set(runFraction(report.progress));
    if (report.isGone)
        cleanedPaths.change([&report](PathSet &paths) { paths.insert(report.path); });
}

} // namespace FlowSupport
