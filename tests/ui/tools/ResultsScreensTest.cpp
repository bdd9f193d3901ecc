#include "ToolFixtures.h"

#include "ui/common/ActionButtons.h"
#include "ui/common/AnimatedCountUp.h"
#include "ui/common/Motion.h"
#include "ui/common/ScanStoppedEmptyLayout.h"
#include "ui/tools/LargeFilesView.h"
#include "ui/tools/NodeModulesView.h"
#include "ui/tools/PreviewSources.h"
#include "ui/tools/ProjectScannerView.h"
#include "ui/tools/ResultsParts.h"
#include "ui/tools/ToolControls.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <ostream>

namespace {

class Screens : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        Motion::setEnabled(false);
    }
    template <typename View> void show(View &view)
    {
        view.resize(880, 600);
        view.show();
        QCoreApplication::processEvents();
    }
};

// Three shown folders and two hidden ones: one under 1 MiB, one in an editor's folder.
NodeModulesItemList nodeModulesFound()
{
    return { nodeModules("/home/dev/code/web", 50 * MiB),
        nodeModules("/home/dev/code/api", 20 * MiB), nodeModules("/home/dev/code/cli", 2 * MiB),
        nodeModules("/home/dev/code/tiny", MiB - 1),
        nodeModules("/home/dev/.vscode/extensions/ext", 8 * MiB) };
}

struct ContentCase
{
    const char *name;
    bool hasItems;
    bool stoppedEarly;
    ToolResultsView::Content content;
    friend void PrintTo(const ContentCase &c, std::ostream *out) { *out << c.name; }
};

class ContentSwitch : public Screens, public ::testing::WithParamInterface<ContentCase>
{
};

// The found list decides first (even when the switches hide all of it), then the stopped flag.
TEST_P(ContentSwitch, FollowsTheFoundListThenTheStoppedFlag)
{
    PreviewNodeModulesSource source;
    source.flow.isStoppedEarly = GetParam().stoppedEarly;
    if (GetParam().hasItems)
        source.setItems({ nodeModules("/home/dev/code/tiny", 10) }); // hidden by "Hide < 1 MB"
    NodeModulesView view(&source, nullptr, TestHome);
    EXPECT_EQ(view.content(), GetParam().content);

    PreviewProjectSource projects;
    projects.flow.isStoppedEarly = GetParam().stoppedEarly;
    if (GetParam().hasItems)
        projects.setItems({ projectFolder("/home/dev/code/tiny", "build", 10) });
    ProjectScannerView projectView(&projects, nullptr, TestHome);
    EXPECT_EQ(projectView.content(), GetParam().content);
}

INSTANTIATE_TEST_SUITE_P(Table, ContentSwitch,
    ::testing::Values(ContentCase { "Found", true, false, ToolResultsView::Content::Results },
        ContentCase { "FoundThenStopped", true, true, ToolResultsView::Content::Results },
        ContentCase { "StoppedBeforeAnyFind", false, true, ToolResultsView::Content::StoppedEarly },
        ContentCase { "NothingFound", false, false, ToolResultsView::Content::CleanState }));

TEST_F(Screens, ContentChangesWithTheFoundList)
{
    PreviewLargeFilesSource source;
    LargeFilesView view(&source, nullptr, TestHome);
    EXPECT_EQ(view.content(), ToolResultsView::Content::CleanState);
    source.setItems({ largeFile("/home/dev/a.iso", 200 * MiB) });
    EXPECT_EQ(view.content(), ToolResultsView::Content::Results);
    EXPECT_EQ(view.rows().rowCount(), 1);
    source.setItems({});
    source.setStoppedEarly(true);
    ASSERT_EQ(view.content(), ToolResultsView::Content::StoppedEarly);
    view.stoppedLayout()->button()->click();
    EXPECT_EQ(source.flow.starts, 1);
}

// The mended walk: "Select All" selects what the user sees; "Deselect All" clears everything,
// hidden folders included, so nothing unseen is left selected for deletion.
TEST_F(Screens, NodeModulesSelectAllTakesTheShownFoldersAndDeselectAllEveryFolder)
{
    PreviewNodeModulesSource source;
    const NodeModulesItemList found = nodeModulesFound();
    source.setItems(found);
    NodeModulesView view(&source, nullptr, TestHome);
    show(view);
    ASSERT_EQ(view.rows().rowCount(), 3);

    view.header()->selectAllButton()->click();
    EXPECT_EQ(selections(found), (std::vector<bool> { true, true, true, false, false }));
    EXPECT_EQ(view.totals()->total(), QStringLiteral("Total: 75.5 MB"));
    EXPECT_EQ(view.totals()->selected(), std::nullopt); // every shown folder selected: no line

    // A folder selected while shown and then hidden stays selected but is neither counted nor
    // offered for deletion.
    source.setHideSmall(false);
    source.setHideTooling(false);
    view.header()->selectAllButton()->click();
    EXPECT_EQ(view.totals()->total(), QStringLiteral("Total: 84.9 MB"));
    source.setHideSmall(true);
    source.setHideTooling(true);
    EXPECT_TRUE(found[3]->isSelected());
    EXPECT_TRUE(found[4]->isSelected());
    EXPECT_EQ(view.totals()->total(), QStringLiteral("Total: 75.5 MB"));
    EXPECT_EQ(view.totals()->selected(), std::nullopt); // every shown folder selected: no line
    EXPECT_EQ(source.selectedItems().size(), 3);
    EXPECT_EQ(source.selectedSize(), 72 * MiB);

    // A shown folder and a hidden one selected: "Selected" names the shown one only.
    for (std::size_t i = 0; i < found.size(); ++i)
        found[i]->setSelected(i == 0 || i == 4);
    source.setHideTooling(false);
    source.setHideTooling(true);
    EXPECT_EQ(
        view.totals()->selected(), std::optional<QString>(QStringLiteral("Selected: 52.4 MB")));

    view.header()->deselectAllButton()->click();
    EXPECT_EQ(selections(found), std::vector<bool>(5, false));
    EXPECT_FALSE(view.deleteButton()->isEnabled());
}

// The counts name every found folder and how many are hidden; the amount covers the shown ones.
TEST_F(Screens, NodeModulesCountsNameHiddenFoldersAndTheAmountLeavesThemOut)
{
    PreviewNodeModulesSource source;
    source.setItems(nodeModulesFound());
    NodeModulesView view(&source, nullptr, TestHome);
    show(view);
    EXPECT_EQ(view.header()->counts(), QStringLiteral("5 projects found"));
    EXPECT_EQ(view.header()->countLine(),
        std::optional<QString>(QStringLiteral("3 of 5 shown (2 hidden)")));
    EXPECT_EQ(view.header()->amount()->targetBytes(), 72 * MiB);

    // Both switches off: nothing hidden, no count line, a row per folder.
    view.header()->filterSwitch(0)->click();
    view.header()->filterSwitch(1)->click();
    EXPECT_FALSE(source.hideSmall());
    EXPECT_FALSE(source.hideTooling());
    EXPECT_EQ(view.rows().rowCount(), 5);
    EXPECT_EQ(view.header()->countLine(), std::nullopt);

    EXPECT_EQ(view.header()->amount()->targetBytes(), 80 * MiB + MiB - 1);

    // Every folder hidden: the results stay, with 0 shown out of all found and nothing to free.
    source.setItems({ nodeModules("/home/dev/a", 10), nodeModules("/home/dev/b", 20) });
    source.setHideSmall(true);
    EXPECT_EQ(view.content(), ToolResultsView::Content::Results);
    EXPECT_EQ(view.rows().rowCount(), 0);
    EXPECT_EQ(view.header()->countLine(),
        std::optional<QString>(QStringLiteral("0 of 2 shown (2 hidden)")));
    EXPECT_EQ(view.header()->amount()->targetBytes(), 0);
    EXPECT_EQ(view.totals()->total(), QStringLiteral("Total: Zero KB"));
}

struct SelectionCase
{
    const char *name;
    std::vector<bool> selected; // of the three folders: 40 MiB, 10 MiB, 0 bytes
    bool hasSelectedLine;
    bool canDelete;
    friend void PrintTo(const SelectionCase &c, std::ostream *out) { *out << c.name; }
};

class BottomBar : public Screens, public ::testing::WithParamInterface<SelectionCase>
{
};

// "Selected:" follows the selected size; "Delete Selected" follows the selected list.
TEST_P(BottomBar, FollowsTheSelection)
{
    PreviewNodeModulesSource source;
    source.setHideSmall(false);
    const NodeModulesItemList found { nodeModules("/home/dev/a", 40 * MiB),
        nodeModules("/home/dev/b", 10 * MiB), nodeModules("/home/dev/empty", 0) };
    for (qsizetype i = 0; i < found.size(); ++i)
        found[i]->setSelected(GetParam().selected[static_cast<std::size_t>(i)]);
    source.setItems(found);
    NodeModulesView view(&source, nullptr, TestHome);
    show(view);
    EXPECT_EQ(view.totals()->total(), QStringLiteral("Total: 52.4 MB"));
    EXPECT_EQ(view.totals()->selected().has_value(), GetParam().hasSelectedLine);
    EXPECT_EQ(view.deleteButton()->isEnabled(), GetParam().canDelete);
    EXPECT_EQ(view.deleteButton()->opacity(), GetParam().canDelete ? 1.0 : 0.5);
    view.deleteSelected();
    EXPECT_EQ(source.flow.cleanRequests, GetParam().canDelete ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Table, BottomBar,
    ::testing::Values(SelectionCase { "None", { false, false, false }, false, false },
        SelectionCase { "Some", { true, false, false }, true, true },
        SelectionCase { "All", { true, true, true }, false, true },
        SelectionCase { "ZeroByteOnly", { false, false, true }, false, true }));

TEST_F(Screens, RowClicksToggleAndRevealWithoutToggling)
{
    PreviewNodeModulesSource source;
    const NodeModulesItemList found = nodeModulesFound();
    source.setItems(found);
    RecordingReveal reveal;
    NodeModulesView view(&source, &reveal, TestHome);
    show(view);
    RowListView *list = view.list();
    list->scrollToContentY(list->contentHeight());
    const ItemRowDelegate::Geometry g = ItemRowDelegate::geometry(list->rowRect(0));

    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, g.checkbox.center().toPoint());
    EXPECT_TRUE(found[0]->isSelected());
    EXPECT_EQ(
        view.totals()->selected(), std::optional<QString>(QStringLiteral("Selected: 52.4 MB")));
    EXPECT_TRUE(view.deleteButton()->isEnabled());
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, g.reveal.center().toPoint());
    EXPECT_TRUE(found[0]->isSelected());
    EXPECT_EQ(reveal.selected, (std::vector<std::string> { "/home/dev/code/web/node_modules" }));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
        QPoint(qRound(g.stack.center().x()), qRound(g.stack.center().y())));
    EXPECT_FALSE(found[0]->isSelected());
    EXPECT_FALSE(view.deleteButton()->isEnabled());
}

TEST_F(Screens, PickerAndSwitchesWriteTheOptions)
{
    PreviewNodeModulesSource source;
    source.setItems(nodeModulesFound());
    NodeModulesView view(&source, nullptr, TestHome);
    show(view);
    SegmentedPicker *picker = view.header()->picker();
    EXPECT_EQ(picker->labels(), (QStringList { "Size", "Name", "Last Used" }));
    QTest::mouseClick(picker, Qt::LeftButton, {}, picker->segmentRect(1).center().toPoint());
    EXPECT_EQ(source.sortOrder(), NodeModulesSortOrder::name);
    EXPECT_EQ(view.rows().rowData(0).title, QStringLiteral("api"));
    // A change made elsewhere shows in the picker.
    source.setSortOrder(NodeModulesSortOrder::lastUsed);
    EXPECT_EQ(picker->currentIndex(), 2);
}

// Project results: the same mended walk, over cards.
TEST_F(Screens, ProjectSelectAllTakesShownFoldersOfCollapsedCardsTooAndDeselectAllEverything)
{
    PreviewProjectSource source;
    const ProjectGarbageItemList found { projectFolder("/home/dev/web", "node_modules", 90 * MiB),
        projectFolder("/home/dev/web", "dist", 3 * MiB),
        projectFolder("/home/dev/api", "target", 40 * MiB),
        projectFolder("/home/dev/api", ".cache", MiB / 2) };
    source.setItems(found);
    ProjectScannerView view(&source, nullptr, TestHome);
    show(view);
    ASSERT_EQ(view.cards().groups().size(), 2u);
    EXPECT_EQ(view.header()->counts(), QStringLiteral("2 projects, 3 folders"));

    // Collapse the "web" card through its chevron; its folders stay shown folders.
    RowListView *list = view.list();
    list->scrollToContentY(list->contentHeight());
    const QRect header = list->rowRect(0);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
        ProjectCardDelegate::headerGeometry(header).chevron.center().toPoint());
    EXPECT_FALSE(view.cards().isExpanded(0));
    EXPECT_EQ(view.cards().rowCount(), 3);

    view.header()->selectAllButton()->click();
    EXPECT_EQ(selections(found), (std::vector<bool> { true, true, true, false }));

    source.setHideSmall(false);
    found[3]->setSelected(true);
    source.setHideSmall(true);
    view.header()->deselectAllButton()->click();
    EXPECT_EQ(selections(found), std::vector<bool>(4, false));
}

TEST_F(Screens, ProjectHeaderClicksOutsideTheChevronDoNothing)
{
    PreviewProjectSource source;
    const ProjectGarbageItemList found { projectFolder("/home/dev/web", "build", 9 * MiB) };
    source.setItems(found);
    RecordingReveal reveal;
    ProjectScannerView view(&source, &reveal, TestHome);
    show(view);
    RowListView *list = view.list();
    list->scrollToContentY(list->contentHeight());
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->rowRect(0).center());
    EXPECT_TRUE(view.cards().isExpanded(0));
    EXPECT_FALSE(found[0]->isSelected());

    const ProjectCardDelegate::FolderGeometry row
        = ProjectCardDelegate::folderGeometry(list->rowRect(1), true);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, row.checkbox.center().toPoint());
    EXPECT_TRUE(found[0]->isSelected());
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, row.reveal.center().toPoint());
    EXPECT_TRUE(found[0]->isSelected());
    EXPECT_EQ(reveal.selected, (std::vector<std::string> { "/home/dev/web/build" }));
}

// Every found folder under 1 MiB, some of them selected, with "Hide < 1 MB" on: the screen shows
// nothing to free and nothing to clean, so no count, amount, offender or button contradicts the
// empty list. With the switch off every figure comes back.
TEST_F(Screens, ProjectFiguresFollowTheShownFolders)
{
    PreviewProjectSource source;
    ProjectGarbageItemList found;
    for (int i = 0; i < 7; ++i)
        found.append(projectFolder("/home/dev/p" + std::to_string(i), "build", 1000 * (i + 1)));
    found[0]->setSelected(true);
    found[6]->setSelected(true);
    source.setItems(found);
    ProjectScannerView view(&source, nullptr, TestHome);
    show(view);
    EXPECT_EQ(view.header()->counts(), QStringLiteral("0 projects, 0 folders"));
    EXPECT_EQ(view.header()->countLine(),
        std::optional<QString>(QStringLiteral("0 of 7 shown (7 hidden)")));
    EXPECT_EQ(view.cards().rowCount(), 0);
    EXPECT_TRUE(view.header()->offenders().empty());
    EXPECT_EQ(view.header()->amount()->targetBytes(), 0);
    EXPECT_EQ(view.totals()->total(), QStringLiteral("Total: Zero KB"));
    EXPECT_EQ(view.totals()->selected(), std::nullopt);
    EXPECT_FALSE(view.deleteButton()->isEnabled());
    EXPECT_EQ(view.deleteButton()->opacity(), 0.5);
    EXPECT_TRUE(source.selectedItems().isEmpty());

    view.header()->filterSwitch(0)->click();
    EXPECT_EQ(view.header()->counts(), QStringLiteral("7 projects, 7 folders"));
    EXPECT_EQ(view.header()->countLine(), std::nullopt);
    const auto &offenders = view.header()->offenders();
    ASSERT_EQ(offenders.size(), 5u);
    EXPECT_EQ(offenders.front().title, QStringLiteral("p6/build"));
    EXPECT_EQ(offenders.front().path, QStringLiteral("~/p6"));
    EXPECT_EQ(offenders.back().size, 3000);
    EXPECT_EQ(view.header()->amount()->targetBytes(), 28'000);
    EXPECT_EQ(view.totals()->total(), QStringLiteral("Total: 28 KB"));
    EXPECT_EQ(view.totals()->selected(), std::optional<QString>(QStringLiteral("Selected: 8 KB")));
    EXPECT_TRUE(view.deleteButton()->isEnabled());
    EXPECT_EQ(source.selectedItems().size(), 2);
}

// One found folder: the header counts take the singular.
TEST_F(Screens, ProjectHeaderCountsOneFolderInTheSingular)
{
    PreviewProjectSource source;
    source.setItems({ projectFolder("/home/dev/web", "build", 5 * MiB) });
    ProjectScannerView view(&source, nullptr, TestHome);
    show(view);
    EXPECT_EQ(view.header()->counts(), QStringLiteral("1 project, 1 folder"));
}

// The mended large-file texts: they name the threshold the listed scan used, not the setting
// as it is now.
TEST_F(Screens, LargeFileTextsNameTheListedThreshold)
{
    PreviewLargeFilesSource source;
    source.listedMinSize = 100;
    source.currentMinSize = 500;
    source.setItems({ largeFile("/home/dev/a.iso", 200 * MiB) });
    LargeFilesView view(&source, nullptr, TestHome);
    EXPECT_EQ(view.header()->counts(), QStringLiteral("1 file found (\u2265 100 MB)"));

    source.listedMinSize = 250;
    source.setItems({});
    ASSERT_EQ(view.content(), ToolResultsView::Content::CleanState);
    EXPECT_EQ(view.cleanState()->message(),
        QStringLiteral(
            "No files over 250 MB were found. You can lower the threshold in Settings."));
}

TEST_F(Screens, LargeFileWalksCoverEveryFile)
{
    PreviewLargeFilesSource source;
    const LargeFileItemList found { largeFile("/home/dev/a.iso", 300 * MiB),
        largeFile("/home/dev/b.zip", 200 * MiB) };
    source.setItems(found);
    LargeFilesView view(&source, nullptr, TestHome);
    show(view);
    EXPECT_EQ(view.header()->counts(), QStringLiteral("2 files found (\u2265 100 MB)"));
    view.selectAll();
    EXPECT_EQ(selections(found), (std::vector<bool> { true, true }));
    EXPECT_EQ(view.totals()->selected(), std::nullopt);
    view.deleteSelected();
    EXPECT_EQ(source.flow.cleanRequests, 1);
    view.deselectAll();
    EXPECT_EQ(selections(found), (std::vector<bool> { false, false }));
    view.scanAgainButton()->click();
    EXPECT_EQ(source.flow.starts, 1);
}

// A record changed from outside (a size written by the scan) reaches the sums once the event
// loop turns, however many records changed.
TEST_F(Screens, RecordChangesInViewReachTheSums)
{
    PreviewNodeModulesSource source;
    const NodeModulesItemList found = nodeModulesFound();
    source.setItems(found);
    NodeModulesView view(&source, nullptr, TestHome);
    show(view);
    view.list()->viewport()->repaint();
    found[0]->setSelected(true);
    found[1]->setSelected(true);
    QCoreApplication::processEvents();
    EXPECT_EQ(
        view.totals()->selected(), std::optional<QString>(QStringLiteral("Selected: 73.4 MB")));
    EXPECT_TRUE(view.deleteButton()->isEnabled());
}

} // namespace

namespace {

// A click slides the knob; the view model echoing the same value back does not cut the slide
// short, while a value set from elsewhere shows at once.
TEST(MiniSwitchTest, EchoOfAClickLeavesTheSlideRunning)
{
    Motion::setEnabled(true);
    MiniSwitch filter(QStringLiteral("Hide < 1 MB"));
    QSignalSpy toggled(&filter, &QAbstractButton::toggled);
    filter.click();
    ASSERT_EQ(toggled.size(), 1);
    EXPECT_TRUE(filter.isChecked());
    EXPECT_LT(filter.knobPosition(), 1.0);
    filter.setChecked(true);
    EXPECT_LT(filter.knobPosition(), 1.0);
    filter.setChecked(false);
    EXPECT_EQ(filter.knobPosition(), 0.0);
    Motion::setEnabled(false);
}

} // namespace
