#include "WindowHelpers.h"

#include "app/AlertPresenter.h"
#include "platform/ByteCountFormatter.h"
#include "platform/HomeDirectory.h"
#include "platform/HomePath.h"

#include <QAbstractButton>
#include <QFileInfo>
#include <QMessageBox>

#include <gtest/gtest.h>

namespace {

struct AlertWindow
{
    AppFixture fixture;
    MainWindow *window = windowPastOnboarding(fixture);
    ScannerViewModel &viewModel = window->mainView()->viewModel();
    AlertPresenter *alerts = mainLayoutOf(window)->alerts();

    void choose(const QString &title)
    {
        QAbstractButton *button = alerts->button(title);
        ASSERT_NE(button, nullptr) << title.toStdString();
        button->click();
        settle();
    }
};

TEST(Alerts, ConfirmingWithoutAccessClearsTheFlagDeletesNothingAndShowsNoDiskAccessNext)
{
    AlertWindow w;
    w.viewModel.setShowNodeModulesCleanConfirmation(true);
    settle();
    ASSERT_EQ(w.alerts->shownAlert(), MainAlert::CleanNodeModules);
    EXPECT_EQ(w.alerts->box()->text(), QStringLiteral("Delete node_modules"));
    EXPECT_EQ(w.alerts->box()->informativeText(),
        QStringLiteral("You are about to delete node_modules from 0 projects, freeing Zero KB.\n\n"
                       "You can restore them by running npm install / yarn install in each "
                       "project."));
    EXPECT_EQ(w.alerts->box()->textFormat(), Qt::PlainText);

    w.choose(QStringLiteral("Delete"));
    EXPECT_FALSE(w.viewModel.showNodeModulesCleanConfirmation());
    EXPECT_FALSE(w.viewModel.nmState().isCleaning());
    EXPECT_TRUE(w.viewModel.showNoAccessAlert());
    ASSERT_EQ(w.alerts->shownAlert(), MainAlert::NoDiskAccess);
    EXPECT_EQ(w.alerts->box()->text(), QStringLiteral("No Disk Access"));

    w.choose(QStringLiteral("Cancel"));
    EXPECT_FALSE(w.viewModel.showNoAccessAlert());
    EXPECT_EQ(w.alerts->shownAlert(), std::nullopt);
}

TEST(Alerts, RaisedTogetherTheyShowOneAtATimeInTheirOrder)
{
    AlertWindow w;
    w.viewModel.setShowNoAccessAlert(true);
    w.viewModel.setShowLargeFilesCleanConfirmation(true);
    w.viewModel.setShowCleanConfirmation(true);
    settle();
    std::vector<MainAlert> shown;
    while (w.alerts->shownAlert()) {
        shown.push_back(*w.alerts->shownAlert());
        EXPECT_EQ(w.window->findChildren<QMessageBox *>().size(), 1) << "one box at a time";
        w.choose(QStringLiteral("Cancel"));
    }
    const std::vector<MainAlert> expected { MainAlert::CleanCaches, MainAlert::CleanLargeFiles,
        MainAlert::NoDiskAccess };
    EXPECT_EQ(shown, expected);
    EXPECT_FALSE(w.viewModel.showCleanConfirmation());
    EXPECT_FALSE(w.viewModel.showLargeFilesCleanConfirmation());
    EXPECT_FALSE(w.viewModel.showNoAccessAlert());
}

TEST(Alerts, EscapeCancelsAndClearsTheFlag)
{
    AlertWindow w;
    w.viewModel.setShowProjectCleanConfirmation(true);
    settle();
    ASSERT_EQ(w.alerts->shownAlert(), MainAlert::CleanProjects);
    w.alerts->box()->reject();
    settle();
    EXPECT_FALSE(w.viewModel.showProjectCleanConfirmation());
    EXPECT_FALSE(w.viewModel.showNoAccessAlert()) << "no clean ran";
    EXPECT_EQ(w.alerts->shownAlert(), std::nullopt);
}

TEST(Alerts, AFlagLoweredElsewhereClosesItsBoxWithoutAnAction)
{
    AlertWindow w;
    w.viewModel.setShowDuplicatesCleanConfirmation(true);
    settle();
    ASSERT_EQ(w.alerts->shownAlert(), MainAlert::CleanDuplicates);
    w.viewModel.setShowDuplicatesCleanConfirmation(false);
    settle();
    EXPECT_EQ(w.alerts->shownAlert(), std::nullopt);
    EXPECT_TRUE(w.window->findChildren<QMessageBox *>().isEmpty());
    EXPECT_FALSE(w.viewModel.showNoAccessAlert());
}

TEST(Alerts, AddFolderShowsFolderAccessAndChangesNothingWhenItIsShownAlready)
{
    AlertWindow w;
    w.viewModel.setShowNoAccessAlert(true);
    settle();
    w.choose(QStringLiteral("Add Folder"));
    EXPECT_EQ(w.viewModel.selectedSection(), SidebarSection::folderAccess);
    EXPECT_FALSE(w.viewModel.showNoAccessAlert());

    QSignalSpy selection(&w.viewModel, &ScannerViewModelState::selectedSectionChanged);
    w.viewModel.setShowNoAccessAlert(true);
    settle();
    w.choose(QStringLiteral("Add Folder"));
    EXPECT_EQ(selection.count(), 0);
    EXPECT_EQ(w.alerts->shownAlert(), std::nullopt);
}

TEST(Alerts, GrantDiskAccessRestoresTheFoldersOnlyWhenTheGrantSucceeds)
{
    TempTree tree;
    tree.dir("projects");
    AlertWindow w;
    // A saved grant gives the restore something to publish.
    grantFolders(w.fixture, w.window, { tree.path("projects") });
    QSignalSpy restored(
        &w.window->mainView()->folderAccessManager(), &FolderAccessManager::grantedFoldersChanged);
    w.viewModel.setShowNoAccessAlert(true);
    settle();
    w.choose(QStringLiteral("Grant Disk Access")); // the dialog is cancelled
    EXPECT_FALSE(w.window->mainView()->diskAccessManager().hasAccess());
    EXPECT_EQ(restored.count(), 0);
    EXPECT_EQ(w.alerts->shownAlert(), std::nullopt) << "the alert stays closed";

    w.viewModel.setShowNoAccessAlert(true);
    settle();
    w.fixture.picker->answers.push_back(std::vector<std::string> { tree.root() });
    w.choose(QStringLiteral("Grant Disk Access"));
    EXPECT_TRUE(w.window->mainView()->diskAccessManager().hasAccess());
    EXPECT_EQ(restored.count(), 1);
    EXPECT_EQ(w.viewModel.selectedSection(), SidebarSection::caches) << "the section stays";
    EXPECT_EQ(w.window->mainView()->currentPage(), GatePage::MainLayout);
}

TEST(Alerts, TheMessageNamesTheSelectionAsItIsWhenShown)
{
    TempTree tree;
    makeProjects(tree);
    AlertWindow w;
    grantFolders(w.fixture, w.window, { tree.root() });
    w.viewModel.setNmHideSmall(false); // the folders are small: shown, and so offered
    ASSERT_TRUE(scanNodeModules(w.viewModel));
    ASSERT_EQ(w.viewModel.nodeModulesItems().size(), 2);

    w.viewModel.nodeModulesItems()[0]->setSelected(true);
    w.viewModel.setShowNodeModulesCleanConfirmation(true);
    settle();
    const QString one = QStringLiteral("from 1 project, freeing ")
        + formatByteCount(w.viewModel.selectedNodeModulesSize()) + QLatin1Char('.');
    EXPECT_TRUE(w.alerts->box()->informativeText().contains(one))
        << w.alerts->box()->informativeText().toStdString();
    w.choose(QStringLiteral("Cancel"));
    EXPECT_TRUE(w.viewModel.nmState().isResults()) << "cancel leaves the results alone";

    w.viewModel.nodeModulesItems()[1]->setSelected(true);
    w.viewModel.setShowNodeModulesCleanConfirmation(true);
    settle();
    EXPECT_TRUE(w.alerts->box()->informativeText().contains(QStringLiteral("from 2 projects")));

    // With access, the destructive button starts the section's cleaning.
    QSignalSpy state(&w.viewModel, &ScannerViewModelState::nmStateChanged);
    w.choose(QStringLiteral("Delete"));
    EXPECT_FALSE(w.viewModel.showNodeModulesCleanConfirmation());
    EXPECT_FALSE(w.viewModel.showNoAccessAlert());
    while (!w.viewModel.nmState().isComplete())
        ASSERT_TRUE(state.wait(10'000));
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(tree.path("web/node_modules"))));
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(tree.path("api/node_modules"))));
}

// An npm prefix's global folder and an editor server's extension, shown with the tooling switch
// off and selected with the projects: the confirmation counts the projects as projects, keeps the
// line that restores them, and names each install with what stops working. Hidden again, the
// installs are neither counted nor named.
TEST(Alerts, TheNodeModulesConfirmationCountsProjectsApartAndNamesEachInstall)
{
    TempTree tree;
    makeProjects(tree);
    tree.fileOfSize("prefix/lib/node_modules/cowsay/index.js", 100'000);
    tree.dir("prefix/bin");
    tree.fileOfSize(".vscode-server/extensions/pub.tool-1.0.0/node_modules/x/index.js", 100'000);
    const QByteArray previous = qgetenv("NPM_CONFIG_PREFIX");
    const bool hadPrevious = qEnvironmentVariableIsSet("NPM_CONFIG_PREFIX");
    qputenv("NPM_CONFIG_PREFIX", QByteArray::fromStdString(tree.path("prefix")));
    AlertWindow w;
    if (hadPrevious)
        qputenv("NPM_CONFIG_PREFIX", previous);
    else
        qunsetenv("NPM_CONFIG_PREFIX");
    grantFolders(w.fixture, w.window, { tree.root() });
    w.viewModel.setNmHideSmall(false);
    w.viewModel.setNmHideTooling(false);
    ASSERT_TRUE(scanNodeModules(w.viewModel));
    ASSERT_EQ(w.viewModel.visibleNodeModulesItems().size(), 4);
    for (const auto &item : w.viewModel.visibleNodeModulesItems())
        item->setSelected(true);

    w.viewModel.setShowNodeModulesCleanConfirmation(true);
    settle();
    const auto shown
        = [](const std::string &path) { return abbreviateHome(path, HomeDirectory::path()); };
    EXPECT_EQ(w.alerts->box()->informativeText(),
        QStringLiteral("You are about to delete node_modules from 2 projects, 1 global install and "
                       "1 editor or tool install, freeing ")
            + formatByteCount(w.viewModel.selectedNodeModulesSize())
            + QStringLiteral(".\n\nYou can restore them by running npm install / yarn install in "
                             "each project.\n\n")
            + shown(tree.path("prefix/lib/node_modules"))
            + QStringLiteral(" is a global install: the commands it provides stop working until "
                             "it is installed again.\n")
            + shown(tree.path(".vscode-server/extensions/pub.tool-1.0.0/node_modules"))
            + QStringLiteral(" is an editor's or tool's own install: the editor's language servers "
                             "or extensions stop working until they are installed again."));
    w.choose(QStringLiteral("Cancel"));

    w.viewModel.setNmHideTooling(true);
    w.viewModel.setShowNodeModulesCleanConfirmation(true);
    settle();
    const QString message = w.alerts->box()->informativeText();
    EXPECT_EQ(message,
        QStringLiteral("You are about to delete node_modules from 2 projects, freeing ")
            + formatByteCount(w.viewModel.selectedNodeModulesSize())
            + QStringLiteral(".\n\nYou can restore them by running npm install / yarn install in "
                             "each project."));
    w.choose(QStringLiteral("Cancel"));
}

TEST(Alerts, AFlagRaisedDuringOnboardingShowsWhenTheMainLayoutDoes)
{
    AppFixture fixture;
    fixture.app->launch();
    MainView *view = fixture.app->windows().front()->mainView();
    view->viewModel().setShowNoAccessAlert(true);
    settle();
    EXPECT_TRUE(fixture.app->windows().front()->findChildren<QMessageBox *>().isEmpty());
    view->skipOnboarding();
    settle();
    MainLayout *layout = mainLayoutOf(fixture.app->windows().front());
    ASSERT_NE(layout, nullptr);
    EXPECT_EQ(layout->alerts()->shownAlert(), MainAlert::NoDiskAccess);
}

} // namespace
