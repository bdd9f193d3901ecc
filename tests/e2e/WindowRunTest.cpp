#include "FixtureHome.h"
#include "ProgramSession.h"
#include "RunChecks.h"
#include "WindowDriver.h"

#include "app/AppAppearance.h"
#include "app/AppFixture.h"
#include "app/AppServices.h"
#include "app/MainView.h"
#include "app/MainWindow.h"
#include "app/QuillbayApp.h"
#include "platform/HomeDirectory.h"
#include "ui/analysis/DuplicateGroupListModel.h"
#include "ui/analysis/DuplicateGroupListView.h"
#include "ui/caches/CategoryRow.h"
#include "ui/caches/CleanupItemRow.h"
#include "ui/common/AnimatedCountUp.h"
#include "ui/common/CompletionView.h"
#include "ui/common/Motion.h"
#include "ui/common/RowListView.h"
#include "ui/tools/ItemListModels.h"
#include "ui/tools/LargeFilesView.h"
#include "ui/tools/NodeModulesView.h"
#include "ui/tools/ProjectListModel.h"
#include "ui/tools/ProjectScannerView.h"
#include "viewmodel/ScannerViewModel.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

using WindowDriver::alertText;
using WindowDriver::answerAlert;
using WindowDriver::click;
using WindowDriver::clickAt;
using WindowDriver::clickNamed;
using WindowDriver::picture;
using WindowDriver::settle;
using WindowDriver::visibleNamed;
using WindowDriver::visibleOne;

namespace {

std::pair<ino_t, std::int64_t> fileStamp(const std::string &path)
{
    struct stat info
    {
    };
    if (::lstat(path.c_str(), &info) != 0)
        return { 0, 0 };
    return { info.st_ino, info.st_mtim.tv_sec * 1'000'000'000LL + info.st_mtim.tv_nsec };
}

// The real program on the fixture home: its settings, data and cache folders pointed at the
// fixture through the environment, the home through the home override, its folder dialog
// scripted, its engines and cleaner the real ones set up for the fixture (its machine root holds
// no container tool, so nothing of this machine is run). Driven by clicks only. Pictures go to
// $QB_E2E_PICTURES when it is set.
class WindowRun : public ::testing::Test
{
protected:
    WindowRun()
        : m_homeOverride(home.home())
    {
        Motion::setEnabled(false);
        // As the program's entry sets it up.
        QApplication::setApplicationName(QStringLiteral("Quillbay"));
        AppAppearance::apply(*qApp);
        for (const auto &[name, value] : std::vector<std::pair<const char *, std::string>> {
                 { "HOME", home.home() }, { "XDG_CONFIG_HOME", home.xdg().configHome },
                 { "XDG_DATA_HOME", home.xdg().dataHome },
                 { "XDG_CACHE_HOME", home.xdg().cacheHome } }) {
            m_savedEnvironment.emplace_back(name, qgetenv(name));
            qputenv(name, QByteArray::fromStdString(value));
        }
        m_pictures = qEnvironmentVariable("QB_E2E_PICTURES");
        launch();
    }

    ~WindowRun() override
    {
        m_app.reset();
        m_services.reset();
        for (const auto &[name, value] : m_savedEnvironment) {
            if (value.isNull())
                qunsetenv(name);
            else
                qputenv(name, value);
        }
    }

    // A new process on the same folders.
    void launch()
    {
        m_app.reset();
        m_services.reset();
        auto picker = std::make_unique<ScriptedPicker>();
        m_picker = picker.get();
        m_services = std::make_unique<AppServices>(
            AppFiles {}, std::move(picker), nullptr, std::make_unique<SilentNotifier>());
        m_services->useEngines(std::make_shared<EngineScans>(
                                   ProgramSession::scanSettings(home), m_services->hashCache()),
            std::make_shared<EngineCleaner>(ProgramSession::cleanerEnvironment(home)), &m_executor);
        m_app = std::make_unique<QuillbayApp>(*m_services, &m_prompter, offlineUpdateController);
        m_app->launch();
        m_window = m_app->windows().front();
        m_window->resize(MainWindow::DefaultSize);
        settle();
    }

    ScannerViewModel &vm() { return m_window->mainView()->viewModel(); }
    void snap(const QString &step) { picture(m_window, m_pictures, step); }

    void openSection(const char *key)
    {
        ASSERT_TRUE(clickNamed(m_window, QStringLiteral("sidebarRow-") + QLatin1String(key)))
            << key;
    }

    // The category row called `name` on the caches results, opened.
    CategoryRow *openCategory(const QString &name)
    {
        for (CategoryRow *row : m_window->findChildren<CategoryRow *>()) {
            if (!row->isVisible() || row->category()->name() != name)
                continue;
            if (auto *scroll = m_window->findChild<QScrollArea *>(QStringLiteral("resultsScroll")))
                scroll->ensureWidgetVisible(row);
            settle();
            if (!row->isExpanded())
                clickAt(row, row->headerLayout(row->width()).chevron.center().toPoint());
            return row;
        }
        return nullptr;
    }

    // Clicks the item row of `category` whose path is `path`.
    bool clickItemRow(CategoryRow *category, const std::string &path)
    {
        for (CleanupItemRow *row : category->itemRows()) {
            if (row->item()->path() == path) {
                if (auto *scroll
                    = m_window->findChild<QScrollArea *>(QStringLiteral("resultsScroll")))
                    scroll->ensureWidgetVisible(row);
                settle();
                click(row);
                return true;
            }
        }
        return false;
    }

    // The path of each row of the tool list on screen ("" for a project card's header).
    std::vector<std::string> listedRowPaths()
    {
        std::vector<std::string> paths;
        if (auto *view = visibleScreen<NodeModulesView>()) {
            for (const auto &item : view->rows().items())
                paths.push_back(item->nodeModulesPath());
        } else if (auto *view = visibleScreen<LargeFilesView>()) {
            for (const auto &item : view->rows().items())
                paths.push_back(item->path());
        } else if (auto *view = visibleScreen<ProjectScannerView>()) {
            const ProjectListModel &model = view->cards();
            for (int row = 0; row < model.rowCount(); ++row) {
                paths.push_back(model.segment(row).kind == ProjectListModel::Kind::Folder
                        ? model.folder(row)->folderPath()
                        : std::string());
            }
        }
        return paths;
    }

    template <typename Screen> Screen *visibleScreen()
    {
        for (Screen *screen : m_window->findChildren<Screen *>()) {
            if (screen->isVisible())
                return screen;
        }
        return nullptr;
    }

    // Scrolls the row showing `path` into view and clicks it where its text is.
    bool clickListRow(const std::string &path)
    {
        auto *list
            = qobject_cast<RowListView *>(visibleOne(m_window, QStringLiteral("resultsList")));
        const std::vector<std::string> paths = listedRowPaths();
        const auto found = std::find(paths.begin(), paths.end(), path);
        if (!list || found == paths.end())
            return false;
        const QRect rect = scrolledIntoView(*list, int(found - paths.begin()));
        clickAt(list->viewport(), QPoint(rect.left() + 80, rect.center().y()));
        return true;
    }

    // Scrolls `list` until row `row` is in view; the row's rectangle then.
    QRect scrolledIntoView(RowListView &list, int row)
    {
        const QRect rect = list.rowRect(row);
        if (list.viewport()->rect().contains(rect))
            return rect;
        list.verticalScrollBar()->setValue(list.verticalScrollBar()->value() + rect.top() - 60);
        settle();
        return list.rowRect(row);
    }

    // One tool section as a person uses it: scan from the welcome screen, click the rows of
    // `chosen`, delete through the confirmation, check the disk and the amount shown, go back to
    // the results and scan again. `partly`: chosen items holding the fixture's unremovable file.
    // `refused`: chosen items that `beforeDelete` makes the cleaning refuse, so they must stay.
    void runToolSection(const char *key, const QString &step,
        const std::function<ScanFlowState()> &state, const std::vector<std::string> &chosen,
        const std::vector<std::string> &partly, const QString &confirmButton,
        const std::vector<std::string> &refused = {},
        const std::function<void()> &beforeDelete = {})
    {
        openSection(key);
        ASSERT_TRUE(WindowDriver::waitUntil(
            [&] { return visibleOne(m_window, QStringLiteral("welcomeScanButton")); }));
        snap(step + QStringLiteral("a-welcome"));
        ASSERT_TRUE(clickNamed(m_window, QStringLiteral("welcomeScanButton")));
        ASSERT_TRUE(WindowDriver::waitUntil([&] {
            return state().isResults() && visibleOne(m_window, QStringLiteral("resultsList"));
        }));
        snap(step + QStringLiteral("b-results"));
        for (const std::string &path : chosen)
            ASSERT_TRUE(clickListRow(path)) << path;
        snap(step + QStringLiteral("c-selected"));
        if (beforeDelete)
            beforeDelete();
        const DiskState before = takeDiskState(home.root());
        ASSERT_TRUE(clickNamed(m_window, QStringLiteral("deleteSelectedButton")));
        ASSERT_TRUE(WindowDriver::waitUntil([&] { return !alertText(m_window).isEmpty(); }));
        snap(step + QStringLiteral("d-confirm"));
        ASSERT_TRUE(answerAlert(m_window, confirmButton));
        ASSERT_TRUE(WindowDriver::waitUntil(
            [&] { return visibleOne(m_window, QStringLiteral("backToResultsButton")); }));
        snap(step + QStringLiteral("e-complete"));
        CleanRequest request;
        for (const std::string &path : chosen) {
            if (std::count(refused.begin(), refused.end(), path))
                continue;
            const bool stuck
                = std::count(partly.begin(), partly.end(), path) && home.hasStuckFile();
            (stuck ? request.partly : request.gone).push_back(path);
        }
        EXPECT_EQ(shownFreedBytes(), checkCleaning(home, before, request));
        ASSERT_TRUE(clickNamed(m_window, QStringLiteral("backToResultsButton")));
        ASSERT_TRUE(WindowDriver::waitUntil([&] { return state().isResults(); }));
        snap(step + QStringLiteral("f-back"));
        std::vector<std::string> listed = listedRowPaths();
        for (const std::string &path : request.gone)
            EXPECT_FALSE(std::count(listed.begin(), listed.end(), path)) << path;
        ASSERT_TRUE(clickNamed(m_window, QStringLiteral("scanAgainButton")));
        ASSERT_TRUE(WindowDriver::waitUntil([&] {
            return state().isResults() && visibleOne(m_window, QStringLiteral("resultsList"));
        }));
        listed = listedRowPaths();
        for (const std::string &path : request.gone)
            EXPECT_FALSE(std::count(listed.begin(), listed.end(), path)) << path;
        for (const std::string &path : request.partly)
            EXPECT_TRUE(std::count(listed.begin(), listed.end(), path)) << path;
    }

    // Hovers the row of `rowName` whose path reads `pathPart` and clicks its remove button.
    bool removeEntryShowing(const QString &rowName, const QString &pathPart)
    {
        for (QWidget *row : visibleNamed(m_window, rowName)) {
            QWidget *path = row->findChild<QWidget *>(QStringLiteral("shownPath"));
            if (!path || !path->toolTip().contains(pathPart))
                continue;
            QTest::mouseMove(row, row->rect().center());
            settle();
            QWidget *remove = row->findChild<QWidget *>(QStringLiteral("removeButton"));
            if (!remove)
                return false;
            click(remove);
            return true;
        }
        return false;
    }

    // Clicks the row of the duplicates list that shows `path`.
    bool clickDuplicateRow(const std::string &path)
    {
        auto *list = qobject_cast<DuplicateGroupListView *>(
            visibleOne(m_window, QStringLiteral("duplicateGroupList")));
        DuplicateGroupListModel *model = list ? list->groupModel() : nullptr;
        if (!model)
            return false;
        for (int row = 0; row < model->rowCount(); ++row) {
            const DuplicateFileItem *item = model->itemAt(row);
            if (!item || item->path() != path)
                continue;
            const QRect rect = scrolledIntoView(*list, row);
            // Where the row's content lies is the delegate's business: find a point on it.
            for (int y = rect.top(); y <= rect.bottom(); y += 4) {
                for (int x = rect.left(); x <= rect.right(); x += 8) {
                    if (list->partAt(QPoint(x, y)) == RowDelegate::Part::Row) {
                        clickAt(list->viewport(), QPoint(x, y));
                        return true;
                    }
                }
            }
            return false;
        }
        return false;
    }

    std::int64_t shownFreedBytes()
    {
        for (CompletionView *view : m_window->findChildren<CompletionView *>()) {
            if (view->isVisible())
                return view->amount()->targetBytes();
        }
        return -1;
    }

    std::string at(std::string_view relative) const { return home.path(relative); }

    FixtureHome home;
    ThreadPoolExecutor m_executor { 4 };
    ScriptedPicker *m_picker = nullptr; // owned by m_services
    RecordingPrompter m_prompter;
    std::unique_ptr<AppServices> m_services;
    std::unique_ptr<QuillbayApp> m_app;
    MainWindow *m_window = nullptr; // owned by m_app's windows
    QString m_pictures;

private:
    ScopedHomeOverride m_homeOverride;
    std::vector<std::pair<const char *, QByteArray>> m_savedEnvironment;
};

TEST_F(WindowRun, GrantScanSelectCleanEverySectionAndRestart)
{
    // Onboarding: grant access, choosing the home in the folder dialog.
    ASSERT_TRUE(WindowDriver::waitUntil(
        [&] { return visibleOne(m_window, QStringLiteral("grantDiskAccessButton")); }));
    snap(QStringLiteral("01-onboarding"));
    m_picker->answers.push_back(std::vector<std::string> { home.home() });
    ASSERT_TRUE(clickNamed(m_window, QStringLiteral("grantDiskAccessButton")));
    ASSERT_TRUE(
        WindowDriver::waitUntil([&] { return visibleOne(m_window, QStringLiteral("sidebar")); }));
    snap(QStringLiteral("02-main-layout"));

    // Folder Access: grant the work folder (through its link in the home) and Downloads, exclude
    // the private folder, then take Downloads away again.
    openSection("folderAccess");
    ASSERT_TRUE(WindowDriver::waitUntil(
        [&] { return visibleOne(m_window, QStringLiteral("grantFolderAccessButton")); }));
    snap(QStringLiteral("03-folder-access-empty"));
    m_picker->answers.push_back(
        std::vector<std::string> { home.home(), home.grantedLink(), at("home/Downloads") });
    ASSERT_TRUE(clickNamed(m_window, QStringLiteral("grantFolderAccessButton")));
    m_picker->answers.push_back(std::vector<std::string> { home.excludedFolder() });
    ASSERT_TRUE(clickNamed(m_window, QStringLiteral("excludeDirectoryButton")));
    ASSERT_TRUE(WindowDriver::waitUntil([&] {
        return visibleNamed(m_window, QStringLiteral("folderRow")).size() == 3
            && visibleNamed(m_window, QStringLiteral("excludedRow")).size() == 1;
    }));
    snap(QStringLiteral("04-folder-access-granted"));
    ASSERT_TRUE(removeEntryShowing(QStringLiteral("folderRow"), QStringLiteral("Downloads")));
    ASSERT_TRUE(WindowDriver::waitUntil([&] { return !alertText(m_window).isEmpty(); }));
    snap(QStringLiteral("05-folder-access-remove"));
    ASSERT_TRUE(answerAlert(m_window, QStringLiteral("Remove")));
    ASSERT_TRUE(WindowDriver::waitUntil(
        [&] { return visibleNamed(m_window, QStringLiteral("folderRow")).size() == 2; }));
    snap(QStringLiteral("06-folder-access-removed"));
    ASSERT_EQ(m_services->folderAccessManager().grantedFolders().size(), 2u);
    ASSERT_EQ(m_services->folderAccessManager().excludedPaths().size(), 1u);

    // Settings: the smallest large-file minimum.
    openSection("settings");
    auto *minimum = qobject_cast<QComboBox *>(
        visibleOne(m_window, QStringLiteral("largeFilesMinimumSizePicker")));
    ASSERT_TRUE(minimum);
    snap(QStringLiteral("07-settings"));
    ASSERT_TRUE(WindowDriver::chooseInComboBox(minimum, QStringLiteral("10 MB")));
    EXPECT_EQ(m_services->settings().integer(QStringLiteral("largeFilesMinSizeMB")), 10);
    snap(QStringLiteral("08-settings-minimum"));

    // Developer caches: scan, open two categories, pick three items, clean, back, scan again.
    openSection("caches");
    ASSERT_TRUE(WindowDriver::waitUntil(
        [&] { return visibleOne(m_window, QStringLiteral("welcomeScanButton")); }));
    snap(QStringLiteral("10-caches-welcome"));
    ASSERT_TRUE(clickNamed(m_window, QStringLiteral("welcomeScanButton")));
    ASSERT_TRUE(WindowDriver::waitUntil(
        [&] { return visibleOne(m_window, QStringLiteral("resultsView")); }));
    snap(QStringLiteral("11-caches-results"));
    CategoryRow *node = openCategory(QStringLiteral("Node.js"));
    ASSERT_TRUE(node);
    ASSERT_TRUE(clickItemRow(node, at("home/.npm")));
    CategoryRow *rust = openCategory(QStringLiteral("Rust"));
    ASSERT_TRUE(rust);
    ASSERT_TRUE(clickItemRow(rust, at("home/.cargo/registry")));
    CategoryRow *python = openCategory(QStringLiteral("Python"));
    ASSERT_TRUE(python);
    ASSERT_TRUE(clickItemRow(python, at("home/.cache/pip")));
    ASSERT_EQ(vm().selectedCacheItems().size(), 3);
    snap(QStringLiteral("12-caches-selected"));
    const std::vector<std::string> cacheGone
        = { at("home/.npm"), at("home/.cargo/registry"), at("home/.cache/pip") };
    DiskState before = takeDiskState(home.root());
    ASSERT_TRUE(clickNamed(m_window, QStringLiteral("cleanSelectedButton")));
    ASSERT_TRUE(WindowDriver::waitUntil([&] { return !alertText(m_window).isEmpty(); }));
    snap(QStringLiteral("13-caches-confirm"));
    ASSERT_TRUE(answerAlert(m_window, QStringLiteral("Clean")));
    ASSERT_TRUE(WindowDriver::waitUntil(
        [&] { return visibleOne(m_window, QStringLiteral("backToResultsButton")); }));
    snap(QStringLiteral("14-caches-complete"));
    std::int64_t released = checkCleaning(home, before, { cacheGone, {} });
    EXPECT_EQ(shownFreedBytes(), released);
    ASSERT_TRUE(clickNamed(m_window, QStringLiteral("backToResultsButton")));
    ASSERT_TRUE(WindowDriver::waitUntil(
        [&] { return visibleOne(m_window, QStringLiteral("resultsView")); }));
    snap(QStringLiteral("15-caches-back"));
    ASSERT_TRUE(clickNamed(m_window, QStringLiteral("scanAgainButton")));
    ASSERT_TRUE(WindowDriver::waitUntil([&] { return vm().cacheState().isResults(); }));
    for (const auto &category : vm().categories()) {
        for (const auto &item : category->items())
            EXPECT_FALSE(std::count(cacheGone.begin(), cacheGone.end(), item->path()))
                << item->path();
    }

    // The three tool sections: node_modules (one holding the unremovable file, one whose name
    // is not UTF-8, one whose project becomes a link to another version of it before the
    // deletion), project build folders (a virtual environment holding a link out of the home),
    // large files (both names of a hard-linked file among them).
    const std::string swapped = home.swappedProject() + "/node_modules";
    runToolSection(
        "nodeModules", QStringLiteral("20-node-modules-"), [&] { return vm().nmState(); },
        { at("home/code/web/node_modules"), home.nonUtf8Project() + "/node_modules",
            at("home/code/stuck/node_modules"), swapped },
        { at("home/code/stuck/node_modules") }, QStringLiteral("Delete"), { swapped },
        [&] { home.swapProjectForLink(); });
    runToolSection(
        "projectScanner", QStringLiteral("21-projects-"), [&] { return vm().projState(); },
        { at("home/code/web/dist"), at("home/code/pyapp/.venv") }, {}, QStringLiteral("Clean"));
    runToolSection(
        "largeFiles", QStringLiteral("22-large-files-"), [&] { return vm().largeFilesState(); },
        { at("home/media/disk.iso"), home.grantedTarget() + "/video.mkv", home.linkedImage(),
            home.linkedImageOtherName() },
        {}, QStringLiteral("Delete"));

    // Duplicates: scan, select every extra copy, delete, back, scan again.
    openSection("duplicates");
    ASSERT_TRUE(WindowDriver::waitUntil(
        [&] { return visibleOne(m_window, QStringLiteral("welcomeScanButton")); }));
    snap(QStringLiteral("30-duplicates-welcome"));
    ASSERT_TRUE(clickNamed(m_window, QStringLiteral("welcomeScanButton")));
    ASSERT_TRUE(WindowDriver::waitUntil([&] { return vm().dupState().isResults(); }));
    ASSERT_TRUE(WindowDriver::waitUntil(
        [&] { return visibleOne(m_window, QStringLiteral("duplicateGroupList")); }));
    snap(QStringLiteral("31-duplicates-results"));
    ASSERT_EQ(vm().duplicateGroups().size(), 2);
    ASSERT_TRUE(clickNamed(m_window, QStringLiteral("selectAllExtrasButton")));
    std::size_t extras = 0;
    for (const auto &group : vm().duplicateGroups())
        extras += std::size_t(group->items().size() - 1);
    ASSERT_EQ(vm().selectedDuplicateItems().size(), qsizetype(extras));
    // The photo's extra copy (the kept one is the original, which has a hard link): the user keeps
    // it after all.
    std::string photoExtra;
    for (const auto &group : vm().duplicateGroups()) {
        if (group->fileSize() == FixtureHome::PhotoSize)
            photoExtra = group->items().at(1)->path();
    }
    ASSERT_TRUE(clickDuplicateRow(photoExtra));
    std::vector<std::string> dupGone;
    for (const auto &item : vm().selectedDuplicateItems())
        dupGone.push_back(item->path());
    ASSERT_EQ(dupGone.size(), extras - 1);
    snap(QStringLiteral("32-duplicates-selected"));
    before = takeDiskState(home.root());
    ASSERT_TRUE(clickNamed(m_window, QStringLiteral("deleteSelectedButton")));
    ASSERT_TRUE(WindowDriver::waitUntil([&] { return !alertText(m_window).isEmpty(); }));
    snap(QStringLiteral("33-duplicates-confirm"));
    ASSERT_TRUE(answerAlert(m_window, QStringLiteral("Delete")));
    ASSERT_TRUE(WindowDriver::waitUntil(
        [&] { return visibleOne(m_window, QStringLiteral("backToResultsButton")); }));
    snap(QStringLiteral("34-duplicates-complete"));
    released = checkCleaning(home, before, { dupGone, {} });
    EXPECT_EQ(shownFreedBytes(), released);
    ASSERT_TRUE(clickNamed(m_window, QStringLiteral("backToResultsButton")));
    ASSERT_TRUE(WindowDriver::waitUntil([&] { return vm().dupState().isResults(); }));
    snap(QStringLiteral("35-duplicates-back"));

    // Disk analyzer: scan and look.
    openSection("diskAnalyzer");
    ASSERT_TRUE(WindowDriver::waitUntil(
        [&] { return visibleOne(m_window, QStringLiteral("welcomeScanButton")); }));
    snap(QStringLiteral("40-disk-welcome"));
    ASSERT_TRUE(clickNamed(m_window, QStringLiteral("welcomeScanButton")));
    ASSERT_TRUE(WindowDriver::waitUntil([&] { return vm().diskState().isResults(); }));
    ASSERT_TRUE(WindowDriver::waitUntil(
        [&] { return visibleOne(m_window, QStringLiteral("refreshButton")); }));
    snap(QStringLiteral("41-disk-results"));

    // A new launch on the same folders: the grants, the exclusion and the minimum hold, and the
    // duplicate scan finds its groups again with the hash cache the first launch saved.
    const std::string cacheFile = home.xdg().dataHome + "/Pebblemark/duplicate-hash-cache.json";
    // The hash cache is saved after the scan hands its groups over, off the flow's path.
    ASSERT_TRUE(WindowDriver::waitUntil([&] { return fileStamp(cacheFile).first != 0; }));
    launch();
    ASSERT_TRUE(
        WindowDriver::waitUntil([&] { return visibleOne(m_window, QStringLiteral("sidebar")); }));
    snap(QStringLiteral("50-restart"));
    openSection("folderAccess");
    ASSERT_TRUE(WindowDriver::waitUntil(
        [&] { return visibleNamed(m_window, QStringLiteral("folderRow")).size() == 2; }));
    EXPECT_EQ(visibleNamed(m_window, QStringLiteral("excludedRow")).size(), 1);
    snap(QStringLiteral("51-restart-folder-access"));
    openSection("settings");
    minimum = qobject_cast<QComboBox *>(
        visibleOne(m_window, QStringLiteral("largeFilesMinimumSizePicker")));
    ASSERT_TRUE(minimum);
    EXPECT_EQ(minimum->currentText(), QStringLiteral("10 MB"));
    openSection("duplicates");
    ASSERT_TRUE(clickNamed(m_window, QStringLiteral("welcomeScanButton")));
    ASSERT_TRUE(WindowDriver::waitUntil([&] { return vm().dupState().isResults(); }));
    snap(QStringLiteral("52-restart-duplicates"));

    // Settings: revoke the disk grant; the window goes back to onboarding.
    openSection("settings");
    ASSERT_TRUE(clickNamed(m_window, QStringLiteral("revokeButton")));
    ASSERT_TRUE(WindowDriver::waitUntil([&] { return !alertText(m_window).isEmpty(); }));
    snap(QStringLiteral("53-settings-revoke"));
    ASSERT_TRUE(answerAlert(m_window, QStringLiteral("Revoke")));
    ASSERT_TRUE(WindowDriver::waitUntil(
        [&] { return visibleOne(m_window, QStringLiteral("grantDiskAccessButton")); }));
    snap(QStringLiteral("54-revoked-onboarding"));
}

TEST_F(WindowRun, SkippedOnboardingShowsTheNoAccessAlert)
{
    ASSERT_TRUE(WindowDriver::waitUntil(
        [&] { return visibleOne(m_window, QStringLiteral("continueWithoutAccessButton")); }));
    ASSERT_TRUE(clickNamed(m_window, QStringLiteral("continueWithoutAccessButton")));
    ASSERT_TRUE(
        WindowDriver::waitUntil([&] { return visibleOne(m_window, QStringLiteral("sidebar")); }));
    snap(QStringLiteral("60-skipped-main-layout"));
    openSection("caches");
    ASSERT_TRUE(clickNamed(m_window, QStringLiteral("welcomeScanButton")));
    ASSERT_TRUE(WindowDriver::waitUntil([&] { return !alertText(m_window).isEmpty(); }));
    EXPECT_TRUE(alertText(m_window).startsWith(QStringLiteral("No Disk Access")));
    snap(QStringLiteral("61-skipped-no-access"));
    ASSERT_TRUE(answerAlert(m_window, QStringLiteral("Cancel")));
    EXPECT_TRUE(vm().cacheState().isIdle());

    // The skip is not remembered: the next launch asks again.
    launch();
    ASSERT_TRUE(WindowDriver::waitUntil(
        [&] { return visibleOne(m_window, QStringLiteral("continueWithoutAccessButton")); }));
}

} // namespace
