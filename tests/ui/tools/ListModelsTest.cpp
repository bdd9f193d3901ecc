#include "ToolFixtures.h"

#include "ui/tools/ItemListModels.h"
#include "ui/tools/ProjectGroups.h"
#include "ui/tools/ProjectListModel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <random>

namespace {

std::vector<std::string> paths(const ProjectGroups &groups)
{
    std::vector<std::string> result;
    for (const ProjectGroup &group : groups)
        result.push_back(group.projectPath());
    return result;
}

std::vector<std::string> folderNames(const ProjectGroups &groups, std::size_t card)
{
    std::vector<std::string> result;
    for (qsizetype i = 0; i < groups[card].count; ++i)
        result.push_back(groups.folder(groups[card], i)->folderName());
    return result;
}

TEST(ProjectGroups, CardsRunLargestFirstAndFoldersLargestFirst)
{
    const ProjectGarbageItemList visible {
        projectFolder("/p/small", "build", 5 * MiB),
        projectFolder("/p/big", "dist", 2 * MiB),
        projectFolder("/p/big", "target", 90 * MiB),
        projectFolder("/p/mid", "node_modules", 30 * MiB),
    };
    const ProjectGroups groups = projectGroups(visible);
    EXPECT_EQ(paths(groups), (std::vector<std::string> { "/p/big", "/p/mid", "/p/small" }));
    EXPECT_EQ(folderNames(groups, 0), (std::vector<std::string> { "target", "dist" }));
    EXPECT_EQ(groups[0].totalSize, 92 * MiB);
    EXPECT_EQ(groups[0].projectName(), QStringLiteral("big"));
}

// Only folders of equal size take the picker's order; cards of equal size keep first appearance.
TEST(ProjectGroups, EqualSizesKeepTheListOrder)
{
    auto older = projectFolder("/p/web", "build", 4 * MiB, 100);
    auto newer = projectFolder("/p/web", "dist", 4 * MiB, 200);
    auto other = projectFolder("/p/api", "target", 8 * MiB);
    // As the "Last Used" order hands them: newest first.
    const ProjectGroups byDate = projectGroups({ newer, older, other });
    EXPECT_EQ(folderNames(byDate, 0), (std::vector<std::string> { "dist", "build" }));
    EXPECT_EQ(paths(byDate), (std::vector<std::string> { "/p/web", "/p/api" }));
    const ProjectGroups bySize = projectGroups({ other, older, newer });
    EXPECT_EQ(folderNames(bySize, 1), (std::vector<std::string> { "build", "dist" }));
    EXPECT_EQ(paths(bySize), (std::vector<std::string> { "/p/api", "/p/web" }));
}

TEST(ProjectGroups, SameNameAtTwoPathsMakesTwoCards)
{
    const ProjectGroups groups = projectGroups({
        projectFolder("/home/dev/a/app", "build", 2 * MiB),
        projectFolder("/home/dev/b/app", "build", 3 * MiB),
    });
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_EQ(groups[0].projectName(), groups[1].projectName());
    EXPECT_NE(groups[0].projectPath(), groups[1].projectPath());
}

// The cards and folders as a plain grouping gives them: cards in order of first appearance,
// each card's folders in list order, then both stable-sorted largest first.
std::vector<std::vector<std::string>> plainGrouping(const ProjectGarbageItemList &visible)
{
    std::vector<std::pair<std::string, ProjectGarbageItemList>> cards;
    for (const auto &item : visible) {
        const auto card = std::find_if(cards.begin(), cards.end(),
            [&item](const auto &c) { return c.first == item->projectPath(); });
        if (card == cards.end())
            cards.push_back({ item->projectPath(), { item } });
        else
            card->second.append(item);
    }
    const auto total = [](const ProjectGarbageItemList &items) {
        std::int64_t sum = 0;
        for (const auto &item : items)
            sum += item->size();
        return sum;
    };
    std::stable_sort(cards.begin(), cards.end(),
        [&total](const auto &a, const auto &b) { return total(a.second) > total(b.second); });
    std::vector<std::vector<std::string>> result;
    for (auto &[path, items] : cards) {
        std::stable_sort(items.begin(), items.end(),
            [](const auto &a, const auto &b) { return a->size() > b->size(); });
        result.push_back({ path });
        for (const auto &item : items)
            result.back().push_back(item->folderPath());
    }
    return result;
}

std::vector<std::vector<std::string>> cardsOf(const ProjectGroups &groups)
{
    std::vector<std::vector<std::string>> result;
    for (const ProjectGroup &group : groups) {
        result.push_back({ group.projectPath() });
        std::int64_t total = 0;
        for (qsizetype i = 0; i < group.count; ++i) {
            const auto &folder = groups.folder(group, i);
            EXPECT_EQ(folder->projectPath(), group.projectPath());
            total += folder->size();
            result.back().push_back(folder->folderPath());
        }
        EXPECT_EQ(group.totalSize, total);
    }
    return result;
}

// Hundreds of projects (the lookup table grows several times), sizes from a handful of values
// so cards and folders tie everywhere, one card past the insertion-sort limit, and projects
// whose paths share long prefixes: in scan order, in size order (folders arrive largest first)
// and in name order, the cards match the plain grouping exactly.
TEST(ProjectGroups, MatchPlainGroupingWithTiesInAnyListOrder)
{
    std::mt19937 random(7);
    ProjectGarbageItemList found;
    for (int i = 0; i < 3000; ++i) {
        const int project = static_cast<int>(random() % 400);
        const std::string path = "/home/dev/code/" + std::string(project % 3, 'x') + "project-"
            + std::to_string(project);
        found.append(projectFolder(
            path, "build-" + std::to_string(i), static_cast<std::int64_t>(1 + random() % 4) * MiB));
    }
    for (int i = 0; i < 40; ++i)
        found.append(projectFolder("/home/dev/big", "out-" + std::to_string(i), (i % 3) * MiB));
    std::shuffle(found.begin(), found.end(), random);

    ProjectGarbageItemList bySize = found;
    std::stable_sort(bySize.begin(), bySize.end(),
        [](const auto &a, const auto &b) { return a->size() > b->size(); });
    ProjectGarbageItemList byName = found;
    std::stable_sort(byName.begin(), byName.end(),
        [](const auto &a, const auto &b) { return a->folderPath() < b->folderPath(); });
    for (const ProjectGarbageItemList *visible : { &found, &bySize, &byName }) {
        const ProjectGroups groups = projectGroups(*visible);
        EXPECT_EQ(cardsOf(groups), plainGrouping(*visible));
    }
}

TEST(ProjectGroups, NoFoldersNoCards)
{
    EXPECT_TRUE(projectGroups({}).empty());
}

struct LastComponentCase
{
    const char *path;
    const char *name;
};

class LastComponent : public ::testing::TestWithParam<LastComponentCase>
{
};

TEST_P(LastComponent, IsTheCardTitle)
{
    EXPECT_EQ(lastPathComponent(GetParam().path), QString::fromUtf8(GetParam().name));
}

INSTANTIATE_TEST_SUITE_P(Table, LastComponent,
    ::testing::Values(LastComponentCase { "/home/dev/web", "web" },
        LastComponentCase { "/home/dev/web/", "web" }, LastComponentCase { "/", "/" },
        LastComponentCase { "relative", "relative" }, LastComponentCase { "/a/b c", "b c" }));

TEST(BiggestOffenders, TakesTheFirstFiveOfTheTopList)
{
    ProjectGarbageItemList top;
    for (int i = 0; i < 10; ++i)
        top.append(projectFolder("/p/" + std::to_string(i), "build", (10 - i) * MiB));
    const ProjectGarbageItemList five = biggestOffenders(top);
    ASSERT_EQ(five.size(), 5);
    EXPECT_EQ(five.front(), top.front());
    EXPECT_EQ(five.back(), top.at(4));
    EXPECT_EQ(biggestOffenders(top.mid(0, 1)).size(), 1);
    EXPECT_TRUE(biggestOffenders({}).isEmpty());
}

struct LocationCase
{
    const char *name;
    const char *path;
    const char *location;
    friend void PrintTo(const LocationCase &c, std::ostream *out) { *out << c.name; }
};

class LargeFileLocation : public ::testing::TestWithParam<LocationCase>
{
};

// The location is the folder holding the file, with the home folder shortened only at a path
// boundary: /home/devx is another user's folder, not "~x".
TEST_P(LargeFileLocation, IsTheHoldingFolderInHomeForm)
{
    LargeFileListModel model(TestHome);
    model.setItems({ largeFile(GetParam().path, 200 * MiB) });
    EXPECT_EQ(model.rowData(0).location, QString::fromUtf8(GetParam().location));
}

INSTANTIATE_TEST_SUITE_P(Table, LargeFileLocation,
    ::testing::Values(LocationCase { "InHome", "/home/dev/Downloads/a.iso", "~/Downloads" },
        LocationCase { "DirectlyInHome", "/home/dev/a.iso", "~" },
        LocationCase { "NeighbourUser", "/home/devx/Downloads/a.iso", "/home/devx/Downloads" },
        LocationCase { "OutsideHome", "/var/tmp/a.iso", "/var/tmp" },
        LocationCase { "AtTheRoot", "/a.iso", "/" }));

TEST(ItemRows, ShowTheirRecordsAndRevealTheRightPath)
{
    NodeModulesListModel folders(TestHome);
    auto web = nodeModules("/home/dev/code/web", 5 * MiB, std::nullopt);
    auto other = nodeModules("/home/devx/web", 6 * MiB);
    folders.setItems({ web, other });
    const ItemRowData row = folders.rowData(0);
    EXPECT_EQ(row.title, QStringLiteral("web"));
    EXPECT_EQ(row.location, QStringLiteral("~/code/web"));
    EXPECT_EQ(row.symbol, QStringLiteral("folder.fill"));
    EXPECT_FALSE(row.lastModified.has_value());
    EXPECT_EQ(folders.rowData(1).location, QStringLiteral("/home/devx/web"));
    EXPECT_EQ(folders.revealPath(0), "/home/dev/code/web/node_modules");
    folders.toggle(0);
    EXPECT_TRUE(web->isSelected());
    EXPECT_TRUE(folders.rowData(0).isSelected);
    // A size written after the row was made shows at the next paint.
    web->setSize(9 * MiB);
    EXPECT_EQ(folders.rowData(0).size, 9 * MiB);

    LargeFileListModel files(TestHome);
    files.setItems({ largeFile("/home/dev/Movies/Trip.MOV", 300 * MiB) });
    EXPECT_EQ(files.rowData(0).symbol, QStringLiteral("film.fill"));
    EXPECT_EQ(files.revealPath(0), "/home/dev/Movies/Trip.MOV");
}

TEST(ProjectList, FlattensCardsIntoHeaderAndFolderRows)
{
    ProjectListModel model;
    model.setGroups(projectGroups({ projectFolder("/p/a", "build", 9 * MiB),
        projectFolder("/p/a", "dist", 8 * MiB), projectFolder("/p/b", "target", 2 * MiB) }));
    ASSERT_EQ(model.rowCount(), 5);
    EXPECT_EQ(model.segment(0).kind, ProjectListModel::Kind::Header);
    EXPECT_EQ(model.segment(2).kind, ProjectListModel::Kind::Folder);
    EXPECT_TRUE(model.segment(2).isLastInGroup);
    EXPECT_FALSE(model.segment(1).isLastInGroup);
    EXPECT_EQ(model.groupFirstRow(1), 3);
    EXPECT_EQ(model.groupLastRow(0), 2);
    EXPECT_EQ(model.data(model.index(4)).toString(), QStringLiteral("target"));
}

// A collapsed card keeps its state while it stays in the list, and starts expanded again after
// leaving it; collapsing never touches a selection.
TEST(ProjectList, CollapsedCardsAreRememberedByPathUntilTheyLeave)
{
    auto build = projectFolder("/p/a", "build", 9 * MiB);
    build->setSelected(true);
    const ProjectGarbageItemList both { build, projectFolder("/p/b", "target", 2 * MiB) };
    ProjectListModel model;
    model.setGroups(projectGroups(both));
    model.toggleExpanded(0);
    EXPECT_FALSE(model.isExpanded(0));
    EXPECT_EQ(model.rowCount(), 3);
    EXPECT_TRUE(model.segment(0).isLastInGroup);
    EXPECT_TRUE(build->isSelected());

    model.setGroups(projectGroups(both));
    EXPECT_FALSE(model.isExpanded(0));
    model.setGroups(projectGroups(both.mid(1)));
    model.setGroups(projectGroups(both));
    EXPECT_TRUE(model.isExpanded(0));
    EXPECT_EQ(model.rowCount(), 4);
}

} // namespace
