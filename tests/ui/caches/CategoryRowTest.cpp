#include "ui/caches/CategoryRow.h"
#include "engines/CacheCategoryData.h"
#include "model/CleanupCategory.h"
#include "platform/ByteCountFormatter.h"
#include "ui/caches/CachesWidgets.h"
#include "ui/caches/CleanupItemRow.h"
#include "ui/common/Motion.h"

#include <QFrame>
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

namespace {

const std::string Home = "/home/ann";

class CategoryCard : public ::testing::Test
{
protected:
    void SetUp() override { Motion::setEnabled(false); }

    std::unique_ptr<CategoryRow> card(const std::string &name, std::vector<CacheItemData> items)
    {
        category = CacheRecords::buildCategory({ name, "folder", std::move(items) });
        auto row = std::make_unique<CategoryRow>(category, Home);
        row->resize(700, row->sizeHint().height());
        row->show();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        row->resize(700, row->sizeHint().height());
        return row;
    }

    static void clickAt(QWidget *widget, const QPointF &point)
    {
        QTest::mouseClick(widget, Qt::LeftButton, {}, point.toPoint());
    }

    std::shared_ptr<CleanupCategory> category;
};

std::vector<CacheItemData> threeItems()
{
    return { { "registry", "/home/ann/.cargo/registry", 3, false, "Downloaded crates." },
        { "git", "/home/ann/.cargo/git", 2, false, {} },
        { "target", "/home/anna/target", 1, false, {} } };
}

// A category whose rows are all caches is badged "SAFE"; one holding a row that removes a tool or
// an environment is not, and its name takes the room.
TEST_F(CategoryCard, IsBadgedSafeOnlyWhileEveryRowIsACache)
{
    auto caches = card("Python", { { "pip cache", "/home/ann/.cache/pip", 3, false, {} } });
    EXPECT_TRUE(caches->holdsOnlyCaches());
    EXPECT_GT(caches->headerLayout(caches->width()).badge.width(), 0);

    auto tools = card("Python",
        { { "pip cache", "/home/ann/.cache/pip", 3, false, {} },
            { "pipx venvs", "/home/ann/.local/share/pipx/venvs", 2, false, {} } });
    EXPECT_FALSE(tools->holdsOnlyCaches());
    EXPECT_EQ(tools->headerLayout(tools->width()).badge.width(), 0);

    auto volumes = card("Docker", { { "Volumes", "docker:volumes", 2, true, {} } });
    EXPECT_EQ(volumes->headerLayout(volumes->width()).badge.width(), 0);
}

TEST_F(CategoryCard, SelectionAreaSelectsTheWholeCategoryThenClearsIt)
{
    auto row = card("Rust", threeItems());
    category->items()[1]->setSelected(true);
    EXPECT_FALSE(row->checkBox()->isChecked()) << "a partial selection shows off";
    const CategoryRow::HeaderGeometry header = row->headerLayout(row->width());

    clickAt(row.get(), header.nameColumn.center());
    EXPECT_TRUE(category->allSelected());
    EXPECT_TRUE(row->checkBox()->isChecked());
    EXPECT_TRUE(row->isExpanded()) << "selecting never collapses";

    clickAt(row.get(), header.total.center());
    for (const auto &item : category->items())
        EXPECT_FALSE(item->isSelected());
    EXPECT_FALSE(row->checkBox()->isChecked());
    EXPECT_EQ(row->checkBox()->accessibleName(), "Select Rust category");
}

TEST_F(CategoryCard, OnlyTheChevronCollapsesAndExpands)
{
    auto row = card("Rust", threeItems());
    ASSERT_EQ(row->itemRows().size(), 3);
    EXPECT_EQ(row->findChildren<RowDivider *>().size(), 2) << "none after the last row";
    const int expandedHeight = row->sizeHint().height();

    clickAt(row.get(), row->headerLayout(row->width()).chevron.center());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(row->isExpanded());
    EXPECT_TRUE(row->itemRows().isEmpty()) << "a collapsed card has no item rows";
    EXPECT_LT(row->sizeHint().height(), expandedHeight);
    EXPECT_FALSE(category->items()[0]->isSelected());

    clickAt(row.get(), row->headerLayout(row->width()).chevron.center());
    EXPECT_TRUE(row->isExpanded());
    EXPECT_EQ(row->itemRows().size(), 3);
}

TEST_F(CategoryCard, ItemRowTogglesItsItemAndTheCardFollows)
{
    auto row = card("Go", { { "mod", "/home/ann/go/pkg/mod", 5, false, {} } });
    EXPECT_TRUE(row->findChildren<RowDivider *>().isEmpty());
    CleanupItemRow *item = row->itemRows().at(0);
    EXPECT_EQ(item->infoButton(), nullptr) << "no description, no button";
    QTest::mouseClick(item, Qt::LeftButton, {}, item->hitArea().center());
    EXPECT_TRUE(category->items()[0]->isSelected());
    EXPECT_TRUE(row->checkBox()->isChecked()) << "the last unselected item was selected";
    QTest::mouseClick(item, Qt::LeftButton, {}, item->hitArea().center());
    EXPECT_FALSE(category->items()[0]->isSelected());
}

TEST_F(CategoryCard, InfoButtonOpensTheDescriptionWithoutSelecting)
{
    auto row = card("Rust", threeItems());
    CleanupItemRow *item = row->itemRows().at(0);
    ASSERT_NE(item->infoButton(), nullptr);
    QTest::mouseClick(item->infoButton(), Qt::LeftButton);
    EXPECT_TRUE(item->isShowingInfo());
    ASSERT_NE(item->infoPopover(), nullptr);
    auto *text = item->infoPopover()->findChild<QLabel *>(QStringLiteral("itemDescription"));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text(), "Downloaded crates.");
    EXPECT_FALSE(category->items()[0]->isSelected());
    item->infoPopover()->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(item->isShowingInfo());
}

TEST_F(CategoryCard, NamesAndPathsAreShownAsPlainCharacters)
{
    auto row = card("<b>x</b>", { { "<i>y</i>", "/home/ann/<u>z</u>", 1, false, {} } });
    CleanupItemRow *item = row->itemRows().at(0);
    auto *name = item->findChild<QLabel *>(QStringLiteral("itemName"));
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->textFormat(), Qt::PlainText);
    EXPECT_EQ(name->text(), "<i>y</i>");
    EXPECT_EQ(item->shownPath(), "~/<u>z</u>");
    EXPECT_EQ(row->checkBox()->accessibleName(), "Select <b>x</b> category");
    EXPECT_EQ(item->checkBox()->accessibleName(), "Select <i>y</i>");
}

TEST_F(CategoryCard, EmptyCategoryCountsZeroAndStaysSelected)
{
    auto row = card("General", {});
    EXPECT_TRUE(row->checkBox()->isChecked());
    clickAt(row.get(), row->headerLayout(row->width()).nameColumn.center());
    EXPECT_TRUE(row->checkBox()->isChecked());
    EXPECT_TRUE(row->itemRows().isEmpty());
}

TEST_F(CategoryCard, ItemRowsShowHomeOnlyAtAPathBoundary)
{
    auto row = card("Rust", threeItems());
    const auto rows = row->itemRows();
    EXPECT_EQ(rows[0]->shownPath(), "~/.cargo/registry");
    EXPECT_EQ(rows[2]->shownPath(), "/home/anna/target");
}

} // namespace
