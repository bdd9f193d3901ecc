#include "CachesHarness.h"
#include "support/ScreenFit.h"

#include "platform/ByteCountFormatter.h"
#include "ui/caches/CachesSource.h"
#include "ui/caches/CachesWidgets.h"
#include "ui/caches/CategoryRow.h"
#include "ui/caches/CleanupItemRow.h"
#include "ui/caches/MiniBarChart.h"
#include "ui/caches/ResultsView.h"
#include "ui/common/ActionButtons.h"
#include "ui/common/AnimatedCountUp.h"
#include "ui/common/Drawing.h"
#include "ui/common/ScanStoppedEmptyLayout.h"

#include <QLabel>

#include <map>

#include <gtest/gtest.h>

namespace {

constexpr std::int64_t MB = 1'000'000;

class ResultsScreen : public ::testing::Test
{
protected:
    // Rust (9 MB, 1 MB), Go (4 MB) and container data (2 MB, a "docker:" item).
    void SetUp() override
    {
        caches.scanTo({ caches.category("Rust", { { "registry", 9 * MB }, { "git", 1 * MB } }),
            caches.category("Go", { { "mod", 4 * MB } }),
            caches.category("Docker", { { "Images", 2 * MB, "docker:images" } }) });
    }

    std::unique_ptr<ResultsView> show(QSize size = ScreenFit::sectionAtDefaultWindow())
    {
        auto view = std::make_unique<ResultsView>(&source, caches.home);
        view->resize(size);
        view->show();
        QCoreApplication::sendPostedEvents();
        return view;
    }

    std::vector<std::shared_ptr<CleanupItem>> items()
    {
        std::vector<std::shared_ptr<CleanupItem>> all;
        for (const auto &category : caches.vm().categories())
            for (const auto &item : category->items())
                all.push_back(item);
        return all;
    }

    CachesHarness caches;
    ViewModelCachesSource source { &caches.vm() };
};

// What the bottom bar says for one selection: the lines shown and the clean button's state.
struct SelectionCase
{
    const char *name;
    std::vector<int> selected; // indexes into registry, git, mod, images
    QString selectedLine; // empty: the line is hidden
    QString estimateLine; // empty: the line is hidden
    bool canClean;
};

class ResultsBottomBar : public ResultsScreen, public ::testing::WithParamInterface<SelectionCase>
{
};

TEST_P(ResultsBottomBar, SaysWhatIsSelectedAndHowLongItTakes)
{
    const SelectionCase &c = GetParam();
    auto view = show();
    const auto all = items();
    for (int index : c.selected)
        all.at(static_cast<std::size_t>(index))->setSelected(true);

    EXPECT_EQ(view->totalLabel()->text(), "Total: " + formatByteCount(16 * MB));
    EXPECT_EQ(view->selectedLabel()->isVisible(), !c.selectedLine.isEmpty());
    if (!c.selectedLine.isEmpty()) {
        EXPECT_EQ(view->selectedLabel()->text(), c.selectedLine);
    }
    EXPECT_EQ(view->estimateLabel()->isVisible(), !c.estimateLine.isEmpty());
    if (!c.estimateLine.isEmpty()) {
        EXPECT_EQ(view->estimateLabel()->text(), c.estimateLine);
    }
    EXPECT_EQ(view->cleanButton()->isEnabled(), c.canClean);
    EXPECT_DOUBLE_EQ(view->cleanButton()->opacity(), c.canClean ? 1.0 : 0.5);

    // The button asks the window for the confirmation only when there is something to clean.
    clickCapsule(view->cleanButton());
    EXPECT_EQ(caches.vm().showCleanConfirmation(), c.canClean);
    view->cleanSelected();
    EXPECT_EQ(caches.vm().showCleanConfirmation(), c.canClean);
}

INSTANTIATE_TEST_SUITE_P(Selections, ResultsBottomBar,
    ::testing::Values(SelectionCase { "None", {}, "Selected: " + formatByteCount(0), "", false },
        SelectionCase { "One", { 1 }, "Selected: " + formatByteCount(MB),
            "Cleanup will take about 3 seconds", true },
        SelectionCase { "Two", { 0, 3 }, "Selected: " + formatByteCount(11 * MB),
            "Cleanup will take about 6 seconds", true },
        SelectionCase { "All", { 0, 1, 2, 3 }, "", "Cleanup will take about 12 seconds", true }),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(ResultsScreen, HeaderChartAndSafetyCardDescribeTheFindings)
{
    auto view = show();
    EXPECT_EQ(view->layout(), ResultsView::Layout::Results);
    EXPECT_EQ(view->totalAmount()->targetBytes(), 16 * MB);
    EXPECT_EQ(view->categoryCountLabel()->text(), "3 categories found");
    ASSERT_NE(view->chart(), nullptr);
    const QList<MiniBarChart::Item> &bars = view->chart()->items();
    ASSERT_EQ(bars.size(), 3);
    EXPECT_EQ(bars[0].label, "Rust");
    EXPECT_EQ(bars[0].value, 10 * MB);
    EXPECT_EQ(bars[2].label, "Docker");
    const auto columns = view->chart()->columnsFor(view->chart()->size());
    EXPECT_DOUBLE_EQ(columns[0].bar.height(), 60);

    QStringList points;
    for (const QLabel *label : view->findChildren<QLabel *>(QStringLiteral("safetyPoint")))
        points.append(label->text());
    EXPECT_EQ(points,
        QStringList({ "No source code will be removed", "Only build caches and package caches",
            "Deleted items are removed permanently" }));
    EXPECT_FALSE(points.join(' ').contains("Trash")) << "nothing is recoverable after a cleaning";
}

// The card's title and points as painted.
QStringList safetyCardTexts(const ResultsView &view)
{
    QStringList texts;
    const QLabel *title = view.findChild<QLabel *>(QStringLiteral("safetyTitle"));
    texts.append(title ? title->text() : QString());
    for (const QLabel *label : view.findChildren<QLabel *>(QStringLiteral("safetyPoint")))
        texts.append(label->text());
    return texts;
}

// A selection that removes what the user installed or made (a tool, an environment, the unused
// volumes' data) is no longer "only caches": the card stops saying so and names those rows, and
// says so again the moment only caches are selected.
TEST(ResultsSafetyCard, StopsPromisingOnlyCachesWhileAnInstalledToolOrVolumesAreSelected)
{
    CachesHarness caches;
    caches.scanTo({ caches.category("Python",
                        { { "pip cache", 9 * MB, ".cache/pip" },
                            { "pipx venvs", 4 * MB, ".local/share/pipx/venvs" },
                            { "Conda envs", 3 * MB, ".conda/envs" } }),
        caches.category("Docker",
            { { "Images", 2 * MB, "docker:images" }, { "Volumes", 1 * MB, "docker:volumes" } }) });
    ViewModelCachesSource source(&caches.vm());
    ResultsView view(&source, caches.home);
    view.resize(ScreenFit::sectionAtDefaultWindow());
    view.show();
    QCoreApplication::sendPostedEvents();
    std::map<std::string, std::shared_ptr<CleanupItem>> byName;
    for (const auto &category : caches.vm().categories())
        for (const auto &item : category->items())
            byName[item->name()] = item;

    const QStringList onlyCaches { "Safe cleanup", "No source code will be removed",
        "Only build caches and package caches", "Deleted items are removed permanently" };
    EXPECT_EQ(safetyCardTexts(view), onlyCaches) << "nothing selected";
    byName.at("pip cache")->setSelected(true);
    byName.at("Images")->setSelected(true);
    EXPECT_EQ(safetyCardTexts(view), onlyCaches);

    byName.at("pipx venvs")->setSelected(true);
    EXPECT_EQ(safetyCardTexts(view),
        QStringList({ "Not only caches", "Also removes what you installed or made: pipx venvs",
            "Deleted items are removed permanently" }));
    view.selectAll();
    EXPECT_EQ(safetyCardTexts(view),
        QStringList({ "Not only caches",
            "Also removes what you installed or made: pipx venvs, Conda envs, Docker Volumes",
            "Deleted items are removed permanently" }));
    for (const QString &text : safetyCardTexts(view)) {
        EXPECT_FALSE(text.contains(u"Only build caches")) << text.toStdString();
        EXPECT_FALSE(text.contains(u"No source code")) << text.toStdString();
    }

    view.deselectAll();
    byName.at("Volumes")->setSelected(true);
    EXPECT_EQ(
        safetyCardTexts(view).at(1), "Also removes what you installed or made: Docker Volumes");
    byName.at("Volumes")->setSelected(false);
    EXPECT_EQ(safetyCardTexts(view), onlyCaches);
}

TEST_F(ResultsScreen, SelectAllThenDeselectAllReachesEveryItemContainerDataIncluded)
{
    auto view = show();
    clickCapsule(view->findChild<SecondaryActionButton *>(QStringLiteral("selectAllButton")));
    for (const auto &item : items())
        EXPECT_TRUE(item->isSelected()) << item->name();
    for (CategoryRow *row : view->categoryRows())
        EXPECT_TRUE(row->checkBox()->isChecked());
    EXPECT_FALSE(view->selectedLabel()->isVisible());

    clickCapsule(view->findChild<SecondaryActionButton *>(QStringLiteral("deselectAllButton")));
    for (const auto &item : items())
        EXPECT_FALSE(item->isSelected()) << item->name();
    EXPECT_FALSE(view->cleanButton()->isEnabled());
}

TEST_F(ResultsScreen, ClickingOneItemRowSelectsOnlyThatItem)
{
    auto view = show();
    CategoryRow *rust = view->categoryRows().at(0);
    ASSERT_EQ(rust->itemRows().size(), 2);
    CleanupItemRow *git = rust->itemRows().at(1);
    QTest::mouseClick(git, Qt::LeftButton, {}, git->hitArea().center());
    const auto all = items();
    EXPECT_FALSE(all[0]->isSelected());
    EXPECT_TRUE(all[1]->isSelected());
    EXPECT_TRUE(git->checkBox()->isChecked());
    EXPECT_FALSE(rust->checkBox()->isChecked()) << "a partial selection shows off";
    EXPECT_EQ(view->selectedLabel()->text(), "Selected: " + formatByteCount(MB));
    EXPECT_TRUE(view->cleanButton()->isEnabled());

    // A click on the leading padding (left of the checkbox's inset) does nothing.
    QTest::mouseClick(git, Qt::LeftButton, {}, QPoint(2, git->height() / 2));
    EXPECT_TRUE(all[1]->isSelected());
}

TEST_F(ResultsScreen, OneCategoryHasNoChartAndSaysCategory)
{
    caches.scanTo({ caches.category("Go", { { "mod", MB } }) });
    auto view = show();
    EXPECT_EQ(view->chart(), nullptr);
    EXPECT_EQ(view->categoryCountLabel()->text(), "1 category found");
}

TEST_F(ResultsScreen, EmptyResultsShowTheStoppedLayoutOrTheCleanState)
{
    caches.scanTo({});
    auto clean = show();
    EXPECT_EQ(clean->layout(), ResultsView::Layout::Clean);
    QStringList texts;
    for (const QLabel *label : clean->findChildren<QLabel *>())
        texts.append(label->text());
    EXPECT_TRUE(texts.contains("Your system is clean!"));
    EXPECT_TRUE(texts.contains("No reclaimable developer caches were found."));

    caches.vm().startCacheScan();
    caches.vm().stopCacheScan();
    auto stopped = show();
    EXPECT_EQ(stopped->layout(), ResultsView::Layout::Stopped);
    auto *layout = stopped->findChild<ScanStoppedEmptyLayout *>();
    ASSERT_NE(layout, nullptr);
    clickCapsule(layout->button());
    EXPECT_TRUE(caches.vm().cacheState().isScanning());
    settle();
}

// Container data the tool could not measure: with nothing else found the screen never says the
// system is clean but says what could not be measured, and why; with findings the same line
// stands above them. Either way it fits the section at both window sizes.
TEST_F(ResultsScreen, ContainerDataThatCouldNotBeMeasuredIsNeverCalledClean)
{
    const QString note = QStringLiteral("Docker data could not be measured: the Docker daemon did "
                                        "not answer within 30 seconds.");
    const ScannerService::ScanProgress unmeasured { "Docker", std::nullopt, std::nullopt, true,
        DockerService::MeasureFailure {
            DockerService::MeasureFailure::Reason::NoAnswer, std::chrono::seconds(30) } };
    for (const bool foundOthers : { false, true }) {
        std::vector<CacheCategoryData> found;
        if (foundOthers)
            found.push_back(caches.category("Go", { { "mod", 4 * MB } }));
        caches.scanTo(found, { unmeasured });
        for (const QSize &size :
            { ScreenFit::sectionAtDefaultWindow(), ScreenFit::sectionAtSmallestWindow() }) {
            auto view = show(size);
            QCoreApplication::processEvents();
            EXPECT_EQ(view->layout(),
                foundOthers ? ResultsView::Layout::Results : ResultsView::Layout::Unmeasured);
            QStringList texts;
            for (const QLabel *label : view->findChildren<QLabel *>())
                texts.append(label->text());
            EXPECT_FALSE(texts.contains("Your system is clean!")) << foundOthers;
            EXPECT_TRUE(texts.contains(note)) << foundOthers;
            ASSERT_EQ(view->unmeasuredNotes().size(), 1);
            const QLabel *line = view->unmeasuredNotes().front();
            EXPECT_TRUE(line->isVisible());
            EXPECT_EQ(line->text(), note);
            // Wrapped, never cut: the whole text has the room it needs at this width.
            EXPECT_GE(line->height(), line->heightForWidth(line->width()));
            EXPECT_EQ(ScreenFit::visibleRect(*line, *view).size(), line->size())
                << size.width() << " " << foundOthers;
            EXPECT_EQ(ScreenFit::childrenOutsideTheirParents(*view), QStringList())
                << size.width() << "x" << size.height();
        }
    }
}

TEST_F(ResultsScreen, ChartBarsFollowTheirShareOfTheLargest)
{
    EXPECT_DOUBLE_EQ(MiniBarChart::barHeight(10, 10), 60);
    EXPECT_DOUBLE_EQ(MiniBarChart::barHeight(5, 10), 30);
    EXPECT_DOUBLE_EQ(MiniBarChart::barHeight(0, 10), 4);
    EXPECT_DOUBLE_EQ(MiniBarChart::barHeight(0, 0), 4);
    EXPECT_DOUBLE_EQ(MiniBarChart::barHeight(1, 1'000'000), 4);
}

// At the sizes the window gives the section, with everything selected (the fullest bottom bar),
// the buttons stay whole and visible, every line of the bar is whole, and nothing lies outside
// what its parent shows.
TEST_F(ResultsScreen, FitsTheSectionAtBothWindowSizesWithEverythingSelected)
{
    for (const QSize &size :
        { ScreenFit::sectionAtDefaultWindow(), ScreenFit::sectionAtSmallestWindow() }) {
        auto view = show(size);
        view->selectAll();
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        EXPECT_EQ(view->size(), size);
        EXPECT_EQ(ScreenFit::childrenOutsideTheirParents(*view), QStringList())
            << size.width() << "x" << size.height();
        for (const char *name : { "cleanSelectedButton", "scanAgainButton" }) {
            const auto *button = view->findChild<CapsuleButton *>(QLatin1String(name));
            ASSERT_NE(button, nullptr) << name;
            EXPECT_EQ(ScreenFit::visibleRect(*button, *view).size(), button->capsuleSize())
                << name << " at " << size.width();
        }
        EXPECT_TRUE(view->estimateLabel()->isVisible());
        for (const MiddleElidedLabel *line :
            { view->totalLabel(), view->selectedLabel(), view->estimateLabel() }) {
            if (!line->isVisible())
                continue;
            EXPECT_EQ(line->shownText(), line->text()) << "at " << size.width();
            const QRect shown = ScreenFit::visibleRect(*line, *view);
            EXPECT_EQ(shown.size(), line->size()) << line->text().toStdString();
            for (const auto *button : view->findChildren<CapsuleButton *>()) {
                if (button->isVisible()) {
                    EXPECT_FALSE(shown.intersects(ScreenFit::visibleRect(*button, *view)))
                        << line->text().toStdString() << " at " << size.width();
                }
            }
        }
    }
}

// With many categories in the smallest window the columns are narrow: every amount stays whole
// (rounder, or smaller), never a fragment such as "1.…GB".
TEST_F(ResultsScreen, ChartAmountsStayWholeInTheNarrowestWindow)
{
    std::vector<CacheCategoryData> many;
    const char *names[]
        = { "Rust", "Go", "Node.js", "Python", "Ruby", "Maven", "Android", "Flutter", "Homebrew" };
    std::int64_t size = 8'765'432'109;
    for (const char *name : names) {
        many.push_back(caches.category(name, { { "cache", size } }));
        size = size / 3 + 123'457;
    }
    caches.scanTo(many);
    auto view = show(ScreenFit::sectionAtSmallestWindow());
    auto *chart = view->findChild<MiniBarChart *>();
    ASSERT_NE(chart, nullptr);
    const QList<MiniBarChart::Column> columns = chart->columnsFor(chart->size());
    ASSERT_EQ(columns.size(), 9);
    for (qsizetype i = 0; i < columns.size(); ++i) {
        const std::int64_t value = chart->items()[i].value;
        const MiniBarChart::Amount amount
            = MiniBarChart::amountFor(value, columns[i].bounds.width());
        EXPECT_FALSE(amount.text.contains(QChar(0x2026))) << amount.text.toStdString();
        EXPECT_LE(textWidth(amount.text, amount.font), columns[i].bounds.width() + 0.5)
            << amount.text.toStdString();
    }
    // A column wide enough shows the usual form.
    EXPECT_EQ(MiniBarChart::amountFor(8'765'432'109, 200).text, formatByteCount(8'765'432'109));
    EXPECT_EQ(MiniBarChart::amountFor(8'765'432'109, 24).text, QStringLiteral("8.8 GB"));
}

} // namespace
