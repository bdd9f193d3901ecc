#include "ScreenFixture.h"
#include "WindowHelpers.h"

#include "app/FolderAccessView.h"
#include "app/FullDiskAccessView.h"
#include "app/ScreenParts.h"
#include "app/SettingsView.h"
#include "support/TempTree.h"
#include "ui/common/ActionButtons.h"
#include "viewmodel/ScannerViewModel.h"

#include <QComboBox>
#include <QLabel>
#include <QMessageBox>

#include <optional>

namespace {

class Settings : public ScreenTest
{
protected:
    std::unique_ptr<SettingsView> build()
    {
        auto view = std::make_unique<SettingsView>(
            *disk, *folders, *settings, QStringLiteral("2.3"), QStringLiteral("41"));
        view->resize(580, 600);
        view->show();
        return view;
    }

    static QStringList labelTexts(const QWidget *view)
    {
        QStringList texts;
        for (const QLabel *label : shown<QLabel>(view))
            texts << label->text();
        return texts;
    }

    template <typename T> static T *named(const QWidget *view, const QString &name)
    {
        for (T *child : shown<T>(view)) {
            if (child->objectName() == name)
                return child;
        }
        return nullptr;
    }

    TempTree tree;
};

struct PickerCase
{
    const char *name;
    std::optional<SettingsValue> stored;
    const char *shown; // the label shown
    bool isOffered = true; // one of the menu's options; otherwise a row of its own
};

class MinimumSizePicker : public Settings, public ::testing::WithParamInterface<PickerCase>
{
};

TEST_P(MinimumSizePicker, ShowsTheStoredValueAndWritesNothing)
{
    const PickerCase &c = GetParam();
    if (c.stored)
        settings->set(SettingsView::LargeFilesMinSizeKey, *c.stored);
    const auto marked = SettingsTexts::markedMinimumSizeOption(c.stored);
    EXPECT_EQ(marked.has_value(), c.isOffered);

    auto view = build();
    QComboBox *picker = view->minimumSizePicker();
    EXPECT_EQ(picker->currentText(), QString::fromUtf8(c.shown));
    if (c.isOffered) {
        EXPECT_EQ(picker->count(), 6);
        EXPECT_EQ(picker->currentIndex(), *marked);
    } else {
        // A row of its own, between the options around it.
        EXPECT_EQ(picker->count(), 7);
        const std::int64_t size = SettingsTexts::effectiveMinimumSize(c.stored);
        const int row = picker->currentIndex();
        EXPECT_EQ(picker->itemData(row).toLongLong(), size);
        if (row > 0) {
            EXPECT_LT(picker->itemData(row - 1).toLongLong(), size);
        }
        if (row < 6) {
            EXPECT_GT(picker->itemData(row + 1).toLongLong(), size);
        }
    }
    // Showing the value leaves what is stored as it was, even a value no option offers.
    EXPECT_EQ(settings->value(SettingsView::LargeFilesMinSizeKey), c.stored);
}

const auto Max = ScannerViewModel::MaxLargeFilesMinSizeMB;

INSTANTIATE_TEST_SUITE_P(StoredValues, MinimumSizePicker,
    ::testing::Values(PickerCase { "NothingStored", std::nullopt, "100 MB" },
        PickerCase { "Ten", SettingsValue(std::int64_t { 10 }), "10 MB" },
        PickerCase { "Fifty", SettingsValue(std::int64_t { 50 }), "50 MB" },
        PickerCase { "TwoHundredFifty", SettingsValue(std::int64_t { 250 }), "250 MB" },
        PickerCase { "FiveHundred", SettingsValue(std::int64_t { 500 }), "500 MB" },
        PickerCase { "OneGibibyte", SettingsValue(std::int64_t { 1024 }), "1 GB" },
        PickerCase { "WholeReal", SettingsValue(250.0), "250 MB" },
        // Valid sizes that no option offers: the scan uses them, and the menu shows them.
        PickerCase { "ValidButNotOffered", SettingsValue(std::int64_t { 75 }), "75 MB", false },
        PickerCase { "OneThousand", SettingsValue(std::int64_t { 1000 }), "1000 MB", false },
        PickerCase { "TwoGibibytes", SettingsValue(std::int64_t { 2048 }), "2 GB", false },
        PickerCase { "Smallest", SettingsValue(std::int64_t { 1 }), "1 MB", false },
        PickerCase {
            "TheLargestAccepted", SettingsValue(std::int64_t { Max }), "8796093022207 MB", false },
        // Values the scan refuses read as 100, here as there.
        PickerCase { "Zero", SettingsValue(std::int64_t { 0 }), "100 MB" },
        PickerCase { "Negative", SettingsValue(std::int64_t { -250 }), "100 MB" },
        PickerCase { "BeyondTheLimit", SettingsValue(std::int64_t { Max + 1 }), "100 MB" },
        PickerCase { "Fraction", SettingsValue(2.5), "100 MB" },
        PickerCase { "Text", SettingsValue(QStringLiteral("250")), "100 MB" },
        PickerCase { "Boolean", SettingsValue(true), "100 MB" }),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(Settings, ChoosingAnOptionStoresItsMebibytesAtOnceAndSurvivesARestart)
{
    settings->setInteger(SettingsView::LargeFilesMinSizeKey, 75);
    auto view = build();
    QComboBox *picker = view->minimumSizePicker();
    const auto labels = [picker] {
        QStringList texts;
        for (int i = 0; i < picker->count(); ++i)
            texts << picker->itemText(i);
        return texts;
    };
    EXPECT_EQ(labels(),
        (QStringList { "10 MB", "50 MB", "75 MB", "100 MB", "250 MB", "500 MB", "1 GB" }));

    picker->setCurrentIndex(6);
    emit picker->activated(6); // what a click on the menu row sends
    EXPECT_EQ(settings->integer(SettingsView::LargeFilesMinSizeKey), 1024);
    // The stored size is an option again: its own row goes.
    EXPECT_EQ(labels(), (QStringList { "10 MB", "50 MB", "100 MB", "250 MB", "500 MB", "1 GB" }));
    view.reset();
    restart();
    EXPECT_EQ(settings->integer(SettingsView::LargeFilesMinSizeKey), 1024);
    EXPECT_EQ(build()->minimumSizePicker()->currentText(), QStringLiteral("1 GB"));
}

TEST_F(Settings, APickerFollowsAValueWrittenElsewhere)
{
    auto view = build();
    settings->setInteger(SettingsView::LargeFilesMinSizeKey, 500);
    EXPECT_EQ(view->minimumSizePicker()->currentText(), QStringLiteral("500 MB"));
    settings->setInteger(SettingsView::LargeFilesMinSizeKey, 42);
    EXPECT_EQ(view->minimumSizePicker()->currentText(), QStringLiteral("42 MB"));
    settings->setInteger(SettingsView::LargeFilesMinSizeKey, 60);
    EXPECT_EQ(view->minimumSizePicker()->currentText(), QStringLiteral("60 MB"));
    EXPECT_EQ(view->minimumSizePicker()->count(), 7);
}

TEST_F(Settings, WithoutAccessTheCardOffersTheGrantAndACancelledDialogChangesNothing)
{
    auto view = build();
    EXPECT_EQ(named<GradientSymbol>(view.get(), QStringLiteral("diskAccessMark"))->symbolName(),
        QStringLiteral("xmark.circle.fill"));
    EXPECT_EQ(named<QLabel>(view.get(), QStringLiteral("diskAccessDetail"))->text(),
        QStringLiteral("No active grant"));
    auto *grant = named<PrimaryActionButton>(view.get(), QStringLiteral("grantAccessButton"));
    ASSERT_NE(grant, nullptr);
    EXPECT_EQ(named<QWidget>(view.get(), QStringLiteral("revokeDiskAccessRow")), nullptr);

    grant->click(); // no scripted answer: cancelled
    settle();
    EXPECT_EQ(picker.requests.size(), 1u);
    EXPECT_FALSE(disk->hasAccess());
    EXPECT_NE(named<PrimaryActionButton>(view.get(), QStringLiteral("grantAccessButton")), nullptr);
}

TEST_F(Settings, GrantingShowsTheGrantAndRevokingAsksFirst)
{
    auto view = build();
    picker.answers.push_back(std::vector<std::string> { tree.root() });
    named<PrimaryActionButton>(view.get(), QStringLiteral("grantAccessButton"))->click();
    settle();
    ASSERT_TRUE(disk->hasAccess());
    EXPECT_EQ(named<GradientSymbol>(view.get(), QStringLiteral("diskAccessMark"))->symbolName(),
        QStringLiteral("checkmark.circle.fill"));
    EXPECT_EQ(named<QLabel>(view.get(), QStringLiteral("diskAccessDetail"))->text(),
        QString::fromStdString(tree.root()));
    EXPECT_NE(named<StatusBadge>(view.get(), QStringLiteral("diskAccessActiveBadge")), nullptr);
    EXPECT_EQ(named<PrimaryActionButton>(view.get(), QStringLiteral("grantAccessButton")), nullptr);
    ASSERT_NE(named<QWidget>(view.get(), QStringLiteral("revokeDiskAccessRow")), nullptr);

    // Cancel leaves the grant and its saved bookmark alone.
    named<SecondaryActionButton>(view.get(), QStringLiteral("revokeButton"))->click();
    EXPECT_TRUE(view->showResetConfirmation());
    QMessageBox *box = view->confirmation();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text(), QStringLiteral("Revoke Disk Access?"));
    EXPECT_EQ(box->informativeText(),
        QStringLiteral(
            "The saved disk grant will be deleted. You will need to grant access again on "
            "next launch."));
    confirmationButton(box, QStringLiteral("Cancel"))->click();
    EXPECT_FALSE(view->showResetConfirmation());
    EXPECT_TRUE(disk->hasAccess());
    EXPECT_TRUE(settings->contains(DiskAccessManager::RootDiskBookmarkKey));

    named<SecondaryActionButton>(view.get(), QStringLiteral("revokeButton"))->click();
    confirmationButton(view->confirmation(), QStringLiteral("Revoke"))->click();
    settle();
    EXPECT_FALSE(view->showResetConfirmation());
    EXPECT_FALSE(disk->hasAccess());
    EXPECT_FALSE(settings->contains(DiskAccessManager::RootDiskBookmarkKey));
    EXPECT_EQ(named<QLabel>(view.get(), QStringLiteral("diskAccessDetail"))->text(),
        QStringLiteral("No active grant"));
    EXPECT_NE(named<PrimaryActionButton>(view.get(), QStringLiteral("grantAccessButton")), nullptr);
    EXPECT_EQ(named<QWidget>(view.get(), QStringLiteral("revokeDiskAccessRow")), nullptr);
}

TEST_F(Settings, ASavedGrantShowsAsActiveFromTheStart)
{
    picker.answers.push_back(std::vector<std::string> { tree.root() });
    ASSERT_TRUE(disk->requestAccess());
    restart();
    ASSERT_TRUE(disk->hasAccess());
    auto view = build();
    EXPECT_NE(named<StatusBadge>(view.get(), QStringLiteral("diskAccessActiveBadge")), nullptr);
}

struct VersionCase
{
    const char *name;
    const char *version;
    const char *build;
    const char *shown;
};

class VersionString : public ::testing::TestWithParam<VersionCase>
{
};

TEST_P(VersionString, FallsBackPartByPart)
{
    EXPECT_EQ(SettingsTexts::versionString(
                  QString::fromUtf8(GetParam().version), QString::fromUtf8(GetParam().build)),
        QString::fromUtf8(GetParam().shown));
}

INSTANTIATE_TEST_SUITE_P(Builds, VersionString,
    ::testing::Values(VersionCase { "Both", "2.3", "41", "2.3 (41)" },
        VersionCase { "Neither", "", "", "1.0 (1)" },
        VersionCase { "NoBuild", "0.1.0", "", "0.1.0 (1)" },
        VersionCase { "NoVersion", "", "7", "1.0 (7)" },
        VersionCase { "Long", "10.20.30-beta", "20261214", "10.20.30-beta (20261214)" }),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(Settings, AboutShowsTheVersionAndOnlyTrueClaims)
{
    auto view = build();
    EXPECT_EQ(named<QLabel>(view.get(), QStringLiteral("versionValue"))->text(),
        QStringLiteral("2.3 (41)"));
    const QStringList texts = labelTexts(view.get());
    EXPECT_TRUE(texts.contains(QStringLiteral("Deletion")));
    EXPECT_TRUE(texts.contains(QStringLiteral("Symbolic Links")));
    QStringList badges;
    for (const StatusBadge *badge : shown<StatusBadge>(view.get()))
        badges << badge->text();
    EXPECT_TRUE(badges.contains(QStringLiteral("Asks first")));
    EXPECT_TRUE(badges.contains(QStringLiteral("Never followed")));
    const QString all = (texts + badges).join(QLatin1Char('|'));
    EXPECT_FALSE(all.contains(QStringLiteral("Sandbox"))) << all.toStdString();
    EXPECT_FALSE(all.contains(QStringLiteral("Security-Scoped"))) << all.toStdString();
}

TEST(AccessSections, TheWindowShowsFolderAccessAndSettingsForTheirSections)
{
    AppFixture fixture;
    MainWindow *window = windowPastOnboarding(fixture);
    MainLayout *layout = mainLayoutOf(window);
    ASSERT_NE(layout, nullptr);
    ScannerViewModel &viewModel = window->mainView()->viewModel();

    viewModel.setSelectedSection(SidebarSection::folderAccess);
    settle();
    EXPECT_NE(qobject_cast<FolderAccessView *>(layout->detail()), nullptr);
    viewModel.setSelectedSection(SidebarSection::settings);
    settle();
    auto *settingsView = qobject_cast<SettingsView *>(layout->detail());
    ASSERT_NE(settingsView, nullptr);

    // The picker writes the store the scans read.
    settingsView->minimumSizePicker()->setCurrentIndex(0);
    emit settingsView->minimumSizePicker()->activated(0);
    EXPECT_EQ(viewModel.largeFilesMinSizeMB(), 10);
}

TEST(AccessSections, RevokingFromSettingsBringsBackOnboardingInAWindowThatNeverSkipped)
{
    TempTree tree;
    AppFixture fixture;
    fixture.app->launch();
    MainView *view = fixture.app->windows().front()->mainView();
    fixture.picker->answers.push_back(std::vector<std::string> { tree.root() });
    ASSERT_TRUE(view->diskAccessManager().requestAccess());
    settle();
    ASSERT_EQ(view->currentPage(), GatePage::MainLayout);
    view->viewModel().setSelectedSection(SidebarSection::settings);
    settle();
    auto *settingsView = qobject_cast<SettingsView *>(
        qobject_cast<MainLayout *>(view->currentPageWidget())->detail());
    ASSERT_NE(settingsView, nullptr);

    settingsView->findChild<SecondaryActionButton *>(QStringLiteral("revokeButton"))->click();
    confirmationButton(settingsView->confirmation(), QStringLiteral("Revoke"))->click();
    settle();
    EXPECT_FALSE(view->diskAccessManager().hasAccess());
    EXPECT_EQ(view->currentPage(), GatePage::Onboarding);
    EXPECT_NE(qobject_cast<FullDiskAccessView *>(view->currentPageWidget()), nullptr);
}

} // namespace
