/*
 * Checks the change-notification rule of the view model's state object and its starting values. A
 * parameterized table applies one write to a fresh state, optionally after a preparing write, and
 * compares the signals sent with the expected names, read back through SignalLog's per-signal
 * spies. ExposedState only republishes protected properties so the table can set them directly.
 * Two further tests check every initial value and that each property declared by the state has a
 * notify signal named after it.
 */
#include "viewmodel/ScannerViewModelState.h"

#include "model/Record.h"

#include <QMetaMethod>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace {

// The state with its view-model-only properties within reach of the table.
class ExposedState : public ScannerViewModelState
{
public:
    using ScannerViewModelState::m_allScanCategoryNames;
    using ScannerViewModelState::m_diskSpaceInfo;
    using ScannerViewModelState::m_lastCleanedNmPaths;
    using ScannerViewModelState::m_mvpScanStartedAt;
    using ScannerViewModelState::m_nmCancellationToken;
    using ScannerViewModelState::m_nmScanTask;
    using ScannerViewModelState::m_nmState;
    using ScannerViewModelState::m_nodeModulesFoundCount;
    using ScannerViewModelState::m_nodeModulesItems;
    using ScannerViewModelState::m_nodeModulesScanStatus;
};

// Every change signal of the state, each with its own spy.
class SignalLog
{
public:
    // Starts at methodOffset so only signals declared by the state's own class are spied, not
    // those inherited from its bases.
    explicit SignalLog(const QObject &object)
    {
        const QMetaObject *meta = object.metaObject();
        for (int i = meta->methodOffset(); i < meta->methodCount(); ++i) {
            const QMetaMethod method = meta->method(i);
            if (method.methodType() != QMetaMethod::Signal)
                continue;
            m_names.push_back(method.name().toStdString());
            m_spies.push_back(std::make_unique<QSignalSpy>(&object, method));
        }
    }

    // The names of the signals sent since the log began, one entry per emission.
    std::vector<std::string> sent() const
    {
        std::vector<std::string> names;
        for (std::size_t i = 0; i < m_spies.size(); ++i)
            names.insert(names.end(), static_cast<std::size_t>(m_spies[i]->count()), m_names[i]);
        return names;
    }

private:
    std::vector<std::string> m_names;
    std::vector<std::unique_ptr<QSignalSpy>> m_spies;
};

std::shared_ptr<NodeModulesItem> folder(const char *name)
{
    // A node_modules record for project "name" under /p with a size of 2048.
    return makeRecord<NodeModulesItem>(
        name, std::string("/p/") + name, std::string("/p/") + name + "/node_modules", 2048);
}

struct WriteCase
{
    const char *name;
    // Runs before the log is created, so any signals it sends are not counted.
    std::function<void(ExposedState &)> prepare; // before the log starts
    std::function<void(ExposedState &)> write;
    std::vector<std::string> sent;
    friend void PrintTo(const WriteCase &c, std::ostream *out) { *out << c.name; }
};

class ObservationRule : public ::testing::TestWithParam<WriteCase>
{
};

TEST_P(ObservationRule, NotifiesExactlyAsTheRuleSays)
{
    ExposedState state;
    if (GetParam().prepare)
        GetParam().prepare(state);
    // Created after prepare and before write, so only the write's signals are logged.
    SignalLog log(state);
    GetParam().write(state);
    EXPECT_EQ(log.sent(), GetParam().sent);
}

// Created once so the "same" cases pass the very same list and token object twice.
const auto none = [](ExposedState &) {};
const auto sharedItems = NodeModulesItemList { folder("a"), folder("b") };
const auto sharedToken = std::make_shared<CancellationToken>();

// Plain values, such as booleans, sections, sort orders, text, numbers, lists, sets, flow states
// and task handles, notify only when the new value differs. Record lists, cancellation tokens, the
// access manager pointer and the optional disk space info notify on every write, even the same
// object again or empty over empty. In-place edits through change notify even when the edit alters
// nothing.
INSTANTIATE_TEST_SUITE_P(Writes, ObservationRule,
    ::testing::Values(
        WriteCase { "EqualBoolean", none, [](ExposedState &s) { s.setShowNoAccessAlert(false); },
            {} },
        WriteCase { "DifferentBoolean", none, [](ExposedState &s) { s.setNmHideSmall(false); },
            { "nmHideSmallChanged" } },
        WriteCase { "EqualSection", none,
            [](ExposedState &s) { s.setSelectedSection(SidebarSection::caches); }, {} },
        WriteCase { "DifferentSection", none,
            [](ExposedState &s) { s.setSelectedSection(SidebarSection::duplicates); },
            { "selectedSectionChanged" } },
        WriteCase { "NoSection", none,
            [](ExposedState &s) { s.setSelectedSection(std::nullopt); },
            { "selectedSectionChanged" } },
        WriteCase { "EqualSortOrder", none,
            [](ExposedState &s) { s.setLfSortOrder(NodeModulesSortOrder::size); }, {} },
        WriteCase { "DifferentSortOrder", none,
            [](ExposedState &s) { s.setProjSortOrder(NodeModulesSortOrder::lastUsed); },
            { "projSortOrderChanged" } },
        WriteCase { "EqualOptionalText",
            [](ExposedState &s) { s.setDiskHoveredCategory(QStringLiteral("Apps")); },
            [](ExposedState &s) { s.setDiskHoveredCategory(QStringLiteral("Apps")); }, {} },
        WriteCase { "EqualCompleteState",
            [](ExposedState &s) { s.m_nmState.set(ScanFlowState::complete(5)); },
            [](ExposedState &s) { s.m_nmState.set(ScanFlowState::complete(5)); }, {} },
        WriteCase { "OtherFreedAmount",
            [](ExposedState &s) { s.m_nmState.set(ScanFlowState::complete(5)); },
            [](ExposedState &s) { s.m_nmState.set(ScanFlowState::complete(6)); },
            { "nmStateChanged" } },
        WriteCase { "EqualText", none,
            [](ExposedState &s) { s.m_nodeModulesScanStatus.set(QString()); }, {} },
        WriteCase { "EqualNumber", none, [](ExposedState &s) { s.m_nodeModulesFoundCount.set(0); },
            {} },
        WriteCase { "EqualNameList", none,
            [](ExposedState &s) { s.m_allScanCategoryNames.set({}); }, {} },
        WriteCase { "EqualPathSet",
            [](ExposedState &s) { s.m_lastCleanedNmPaths.set({ "/p/a/node_modules" }); },
            [](ExposedState &s) { s.m_lastCleanedNmPaths.set({ "/p/a/node_modules" }); }, {} },
        WriteCase { "SameTaskHandle", [](ExposedState &s) { s.m_nmScanTask.set(3); },
            [](ExposedState &s) { s.m_nmScanTask.set(3); }, {} },
        WriteCase { "OtherTaskHandle", [](ExposedState &s) { s.m_nmScanTask.set(3); },
            [](ExposedState &s) { s.m_nmScanTask.set(4); }, { "nmScanTaskChanged" } },
        WriteCase { "SameRecordListAgain",
            [](ExposedState &s) { s.m_nodeModulesItems.set(sharedItems); },
            [](ExposedState &s) { s.m_nodeModulesItems.set(sharedItems); },
            { "nodeModulesItemsChanged" } },
        WriteCase { "EmptyRecordListOnEmpty", none,
            [](ExposedState &s) { s.m_nodeModulesItems.set({}); },
            { "nodeModulesItemsChanged" } },
        WriteCase { "SameTokenAgain",
            [](ExposedState &s) { s.m_nmCancellationToken.set(sharedToken); },
            [](ExposedState &s) { s.m_nmCancellationToken.set(sharedToken); },
            { "nmCancellationTokenChanged" } },
        WriteCase { "NoTokenOnNone", none,
            [](ExposedState &s) { s.m_nmCancellationToken.set(nullptr); },
            { "nmCancellationTokenChanged" } },
        WriteCase { "SameDiskAccessManager", none,
            [](ExposedState &s) { s.setDiskAccessManager(nullptr); },
            { "diskAccessManagerChanged" } },
        WriteCase { "NoDiskSpaceInfoOnNone", none,
            [](ExposedState &s) { s.m_diskSpaceInfo.set(std::nullopt); },
            { "diskSpaceInfoChanged" } },
        WriteCase { "AppendInPlace", none,
            [](ExposedState &s) {
                // The edit gets the stored list to change in place rather than building and
                // setting a new one.
                s.m_allScanCategoryNames.change([](QStringList &names) { names.append("Go"); });
            },
            { "allScanCategoryNamesChanged" } },
        WriteCase { "EmptyEditInPlace", none,
            [](ExposedState &s) { s.m_mvpScanStartedAt.change([](ScanStartTimes &) {}); },
            { "mvpScanStartedAtChanged" } }),
    [](const auto &info) { return std::string(info.param.name); });

TEST(ViewModelState, FreshStateHoldsTheInitialValues)
{
    ScannerViewModelState state;
    EXPECT_EQ(state.selectedSection(), SidebarSection::caches);
    for (const ScanFlowState &flow : { state.cacheState(), state.nmState(), state.projState(),
             state.largeFilesState(), state.dupState(), state.diskState() })
        EXPECT_EQ(flow, ScanFlowState::idle());
    EXPECT_EQ(state.nmSortOrder(), NodeModulesSortOrder::size);
    EXPECT_EQ(state.projSortOrder(), NodeModulesSortOrder::size);
    EXPECT_EQ(state.lfSortOrder(), NodeModulesSortOrder::size);
    EXPECT_TRUE(state.nmHideSmall());
    EXPECT_TRUE(state.nmHideTooling());
    EXPECT_TRUE(state.projHideSmall());
    // -1.0 is the initial progress value, not a fraction between 0 and 1.
    EXPECT_EQ(state.dupScanProgress(), -1.0);
    EXPECT_FALSE(state.diskSpaceInfo().has_value());
    EXPECT_FALSE(state.diskHoveredCategory().has_value());
    // Every task handle starts empty, so none converts to true.
    EXPECT_FALSE(state.cacheScanTask() || state.nmScanTask() || state.projScanTask()
        || state.lfScanTask() || state.dupScanTask() || state.diskAnalysisTask());
    EXPECT_EQ(state.diskAccessManager(), nullptr);
    EXPECT_TRUE(state.mvpScanStartedAt().isEmpty());
    EXPECT_TRUE(state.cacheUnmeasuredNotes().isEmpty());
}

TEST(ViewModelState, EveryPropertyHasItsOwnChangeSignal)
{
    ScannerViewModelState state;
    const QMetaObject *meta = state.metaObject();
    // 81 properties are declared by the state itself; adding or removing one changes this count.
    EXPECT_EQ(meta->propertyCount() - meta->propertyOffset(), 81);
    for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i) {
        const QMetaProperty property = meta->property(i);
        ASSERT_TRUE(property.hasNotifySignal()) << property.name();
        // Each notify signal must be the property's name followed by "Changed", the names the
        // table above expects.
        EXPECT_EQ(property.notifySignal().name(), QByteArray(property.name()) + "Changed");
    }
}

} // namespace
