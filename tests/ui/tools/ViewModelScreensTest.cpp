// The tool screens over the real view model, driven by scripted scans: the sources pass the
// view model's state, lists and operations through unchanged.
#include "ToolFixtures.h"

#include "platform/ByteCountFormatter.h"
#include "ui/common/ActionButtons.h"
#include "ui/common/Motion.h"
#include "ui/common/WelcomeView.h"
#include "ui/tools/LargeFilesView.h"
#include "ui/tools/NodeModulesView.h"
#include "ui/tools/ProjectScannerView.h"
#include "ui/tools/ResultsParts.h"
#include "ui/tools/ToolControls.h"
#include "ui/tools/ToolFlowViews.h"
#include "ui/tools/ToolResultsView.h"
#include "ui/tools/ToolScanningView.h"
#include "viewmodel/ViewModelFakes.h"

#include <QTest>

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <sys/stat.h>

#include <map>
#include <memory>
#include <tuple>

namespace {

class ViewModelScreens : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Motion::setEnabled(false);
        harness.grant("work");
        root = harness.tree.path("work");
    }

    void finishScan()
    {
        harness.executor.runAll();
        deliverPosted();
    }

    // The node_modules scan finds a project at each path below `root` (its size, and whether an
    // editor or tool installed it); the global folders are those of `root` taken as the home.
    struct ProjectFind
    {
        std::string project;
        std::int64_t size = 0;
        bool isToolInstall = false;
    };
    void scanFindsProjects(std::vector<ProjectFind> finds)
    {
        GlobalPackageFolders::Inputs inputs;
        inputs.home = root;
        harness.globalPackages = std::make_shared<const GlobalPackageFolders>(inputs);
        harness.scans->nodeModules
            = [this, finds = std::move(finds)](const ScanScope &, const CancellationToken &,
                  const NodeModulesScanner::FindCallback &onItem,
                  const NodeModulesScanner::ProgressCallback &) {
                  for (const ProjectFind &find : finds) {
                      const std::string path = root + find.project;
                      onItem({ path.substr(path.rfind('/') + 1), path, path + "/node_modules",
                          find.size, std::nullopt, std::nullopt, false, find.isToolInstall });
                  }
              };
    }

    ViewModelHarness harness;
    std::string root;
    RecordingReveal reveal;
};

TEST_F(ViewModelScreens, NodeModulesFlowFromWelcomeToConfirmation)
{
    harness.scans->nodeModules = [this](const ScanScope &, const CancellationToken &,
                                     const NodeModulesScanner::FindCallback &onItem,
                                     const NodeModulesScanner::ProgressCallback &) {
        for (const auto &[name, size] : std::vector<std::pair<std::string, std::int64_t>> {
                 { "web", 50 * MiB }, { "api", 20 * MiB }, { "tiny", 1000 } }) {
            const std::string project = root + "/" + name;
            onItem({ name, project, project + "/node_modules", size, std::nullopt });
        }
    };
    ScannerViewModel &vm = harness.viewModel();
    NodeModulesFlowView view(&vm, &reveal);
    auto *welcome = qobject_cast<WelcomeView *>(view.currentScreen());
    ASSERT_TRUE(welcome);
    welcome->scanButton()->click();
    EXPECT_TRUE(qobject_cast<ToolScanningView *>(view.currentScreen()));
    finishScan();
    auto *results = qobject_cast<NodeModulesView *>(view.currentScreen());
    ASSERT_TRUE(results);
    EXPECT_EQ(results->rows().rowCount(), 2);
    EXPECT_EQ(results->header()->countLine(),
        std::optional<QString>(QStringLiteral("2 of 3 shown (1 hidden)")));

    results->selectAll();
    EXPECT_EQ(vm.selectedNodeModulesItems().size(), 2); // the hidden folder stays unselected
    results->deleteSelected();
    EXPECT_TRUE(vm.showNodeModulesCleanConfirmation());

    vm.setNmHideSmall(false);
    EXPECT_EQ(results->rows().rowCount(), 3);
    vm.nodeModulesItems().back()->setSelected(true);
    vm.setNmHideSmall(true);
    results->deselectAll();
    EXPECT_TRUE(vm.selectedNodeModulesItems().isEmpty());
}

// With the tooling switch off, the global installs of yarn and pnpm stay listed: each row says it
// is a tool's global install, and only those rows do. Its mark is painted after the title.
TEST_F(ViewModelScreens, GlobalInstallRowsCarryTheirMark)
{
    const std::string home = root;
    scanFindsProjects({ { "/.config/yarn/global", 30 * MiB },
        { "/.local/share/pnpm/global/5", 20 * MiB }, { "/web", 10 * MiB } });
    ScannerViewModel &vm = harness.viewModel();
    NodeModulesFlowView view(&vm, &reveal);
    vm.startNodeModulesScan();
    finishScan();
    auto *results = qobject_cast<NodeModulesView *>(view.currentScreen());
    ASSERT_TRUE(results);
    EXPECT_EQ(results->rows().rowCount(), 1);

    vm.setNmHideTooling(false);
    ASSERT_EQ(results->rows().rowCount(), 3);
    std::map<QString, QString> marks;
    for (int row = 0; row < 3; ++row)
        marks[results->rows().rowData(row).title] = results->rows().rowData(row).mark;
    EXPECT_EQ(marks,
        (std::map<QString, QString> {
            { QStringLiteral("global"), QStringLiteral("GLOBAL INSTALL") },
            { QStringLiteral("5"), QStringLiteral("GLOBAL INSTALL") },
            { QStringLiteral("web"), QString() } }));

    // The marked row and the same row unmarked differ only where the mark is drawn.
    const auto paint = [&](const NodeModulesListModel &model) {
        QImage image(600, ItemRowDelegate::height(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::black);
        QPainter painter(&image);
        ItemRowDelegate(&model, ItemRowDelegate::nodeModulesLook())
            .paintRow(painter, { image.rect(), 0, 0, QDateTime::currentDateTimeUtc() });
        return image;
    };
    NodeModulesListModel marked(home);
    marked.setItems({ vm.nodeModulesItems().at(0) });
    marked.setGlobalInstallTest([](const NodeModulesItem &) { return true; });
    NodeModulesListModel plain(home);
    plain.setItems({ vm.nodeModulesItems().at(0) });
    EXPECT_NE(paint(marked), paint(plain));
}

// What an editor or tool installed in its own folder is hidden with the tooling, counted in no
// figure while hidden even if ticked, and, shown, carries a mark of its own; a global install in
// such a place keeps the global install's mark.
TEST_F(ViewModelScreens, EditorInstallRowsCarryTheirMarkAndCountOnlyWhenShown)
{
    scanFindsProjects({ { "/.config/coc/extensions", 30 * MiB, true },
        { "/.config/yarn/global", 20 * MiB, true }, { "/web", 10 * MiB, false } });
    ScannerViewModel &vm = harness.viewModel();
    NodeModulesFlowView view(&vm, &reveal);
    vm.startNodeModulesScan();
    finishScan();
    auto *results = qobject_cast<NodeModulesView *>(view.currentScreen());
    ASSERT_TRUE(results);
    for (const auto &item : vm.nodeModulesItems())
        item->setSelected(true);
    EXPECT_EQ(results->rows().rowCount(), 1);
    EXPECT_EQ(vm.selectedNodeModulesSize(), 10 * MiB);

    vm.setNmHideTooling(false);
    ASSERT_EQ(results->rows().rowCount(), 3);
    EXPECT_EQ(vm.selectedNodeModulesSize(), 60 * MiB);
    std::map<QString, QString> marks;
    for (int row = 0; row < 3; ++row)
        marks[results->rows().rowData(row).title] = results->rows().rowData(row).mark;
    EXPECT_EQ(marks,
        (std::map<QString, QString> {
            { QStringLiteral("extensions"), QStringLiteral("EDITOR / TOOL") },
            { QStringLiteral("global"), QStringLiteral("GLOBAL INSTALL") },
            { QStringLiteral("web"), QString() } }));
}

// A real scan of real hard links: two names of one file, a file with its other name outside the
// scanned folder, and a file with one name. Each row shows what ticking it frees, given the other
// ticks: a name of a file whose names are all listed frees the file only with them, a name whose
// file keeps a name outside frees nothing; the ticked rows add up to the "Selected" line, which
// says when other names keep the data of ticked ones.
TEST_F(ViewModelScreens, LargeFileRowsShowWhatTickingThemFrees)
{
    TempTree &tree = harness.tree;
    tree.fileOfSize("work/a/recording.mkv", 3 * MiB);
    tree.hardLink("work/a/recording.mkv", "work/b/recording-again.mkv");
    tree.fileOfSize("elsewhere/image.iso", 2 * MiB);
    tree.hardLink("elsewhere/image.iso", "work/c/image.iso");
    tree.fileOfSize("work/d/plain.bin", MiB + 1);
    harness.scans->largeFiles
        = [](std::int64_t, const ScanScope &scope, const CancellationToken &token,
              const LargeFileScanner::FindCallback &onItem,
              const LargeFileScanner::ProgressCallback &onProgress) {
              LargeFileScanner::scanLargeFiles(
                  MiB, scope.roots, scope.excluded, token, onItem, onProgress);
          };
    const auto allocated = [&tree](const char *relative) {
        struct stat info
        {
        };
        EXPECT_EQ(::stat(tree.path(relative).c_str(), &info), 0);
        return static_cast<std::int64_t>(info.st_blocks) * 512;
    };
    ScannerViewModel &vm = harness.viewModel();
    LargeFilesFlowView view(&vm, &reveal);
    vm.startLargeFilesScan();
    finishScan();
    auto *results = qobject_cast<LargeFilesView *>(view.currentScreen());
    ASSERT_TRUE(results);
    ASSERT_EQ(results->rows().rowCount(), 4);

    using Row = std::pair<std::int64_t, std::string>; // size and mark
    std::map<std::string, int> order;
    for (int row = 0; row < 4; ++row)
        order[results->rows().rowData(row).title.toStdString()] = row;
    // The rows as the screen shows them, and the sum of the ticked ones.
    std::int64_t tickedSum = 0;
    const auto rows = [&] {
        std::map<std::string, Row> shown;
        tickedSum = 0;
        for (int row = 0; row < 4; ++row) {
            const ItemRowData data = results->rows().rowData(row);
            shown[data.title.toStdString()] = { data.size, data.mark.toStdString() };
            tickedSum += data.isSelected ? data.size : 0;
        }
        return shown;
    };
    const auto tick = [&](const std::string &name) {
        emit results->list()->partClicked(order.at(name), RowDelegate::Part::Row);
    };
    const std::int64_t recording = allocated("work/a/recording.mkv");
    const std::int64_t plain = allocated("work/d/plain.bin");
    const std::string with = "FREED ONLY WITH ITS OTHER NAMES";
    const std::string kept = "KEPT BY ANOTHER NAME";
    const QString keptNote = QStringLiteral(" \u00b7 other names keep the data");

    EXPECT_EQ(rows(),
        (std::map<std::string, Row> { { "recording.mkv", { 0, with } },
            { "recording-again.mkv", { 0, with } }, { "image.iso", { 0, kept } },
            { "plain.bin", { plain, "" } } }));
    EXPECT_EQ(vm.totalLargeFilesSize(), recording + plain);
    EXPECT_EQ(
        results->totals()->total(), QStringLiteral("Total: ") + formatByteCount(recording + plain));
    EXPECT_FALSE(results->totals()->selected());

    // One name ticked frees nothing, and says why; ticking the other would free the file.
    tick("recording.mkv");
    EXPECT_EQ(rows().at("recording.mkv"), Row(0, with));
    EXPECT_EQ(rows().at("recording-again.mkv"), Row(recording, with));
    EXPECT_EQ(vm.selectedLargeFilesSize(), 0);
    EXPECT_EQ(results->totals()->selected(),
        QStringLiteral("Selected: ") + formatByteCount(0) + keptNote);

    // Both names free the file once.
    tick("recording-again.mkv");
    rows();
    EXPECT_EQ(tickedSum, recording);
    EXPECT_EQ(vm.selectedLargeFilesSize(), recording);
    EXPECT_EQ(
        results->totals()->selected(), QStringLiteral("Selected: ") + formatByteCount(recording));

    // A name kept by one outside the list adds nothing, and the line says so.
    tick("image.iso");
    EXPECT_EQ(rows().at("image.iso"), Row(0, kept));
    EXPECT_EQ(tickedSum, recording);
    EXPECT_EQ(vm.selectedLargeFilesSize(), recording);
    EXPECT_EQ(results->totals()->selected(),
        QStringLiteral("Selected: ") + formatByteCount(recording) + keptNote);

    // The mark follows the location: the file's name, all that tells its rows apart, keeps its
    // room. The marked row and the same file with one name differ only below the title.
    const auto paint = [](const LargeFileListModel &model) {
        QImage image(420, ItemRowDelegate::height(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::black);
        QPainter painter(&image);
        ItemRowDelegate(&model, ItemRowDelegate::largeFileLook())
            .paintRow(painter, { image.rect(), 0, 0, QDateTime::currentDateTimeUtc() });
        return image;
    };
    const int carrierRow = std::min(order["recording.mkv"], order["recording-again.mkv"]);
    const int otherRow = std::max(order["recording.mkv"], order["recording-again.mkv"]);
    const auto &carrier = results->rows().items().at(carrierRow);
    LargeFileListModel marked(root);
    marked.setItems({ carrier, results->rows().items().at(otherRow) });
    marked.setFigures(vm.largeFileFigures());
    ASSERT_EQ(marked.rowData(0).mark.toStdString(), with);
    ASSERT_EQ(marked.rowData(0).size, recording);
    const auto single = makeRecord<LargeFileItem>(carrier->name(), carrier->path(), carrier->size(),
        carrier->lastModified(), carrier->identity(),
        FileFootprint { carrier->footprint().allocated, 1 });
    single->setSelected(carrier->isSelected());
    LargeFileListModel unmarked(root);
    unmarked.setItems({ single });
    unmarked.setFigures(LargeFileFigures({ single }));
    const QImage withMark = paint(marked);
    const QImage without = paint(unmarked);
    EXPECT_NE(withMark, without);
    const int titleBand = ItemRowDelegate::height() / 2 - 2;
    EXPECT_EQ(withMark.copy(0, 0, withMark.width(), titleBand),
        without.copy(0, 0, without.width(), titleBand));
}

TEST_F(ViewModelScreens, ProjectResultsFollowTheViewModelsOptions)
{
    harness.scans->projects = [this](const ScanScope &, const CancellationToken &,
                                  const ProjectScanner::FindCallback &onItem,
                                  const ProjectScanner::ProgressCallback &) {
        const std::string web = root + "/web";
        onItem({ "web", web, "node_modules", web + "/node_modules", 90 * MiB, std::nullopt });
        onItem({ "web", web, ".cache", web + "/.cache", 100, std::nullopt });
        onItem({ "api", root + "/api", "target", root + "/api/target", 30 * MiB, std::nullopt });
    };
    ScannerViewModel &vm = harness.viewModel();
    ProjectScannerFlowView view(&vm, &reveal);
    // A stop from the scanning screen replaces that screen inside its own button's click.
    vm.startProjectScan();
    auto *scanning = qobject_cast<ToolScanningView *>(view.currentScreen());
    ASSERT_TRUE(scanning);
    scanning->stopButton()->click();
    EXPECT_TRUE(vm.projState().isResults());
    EXPECT_TRUE(qobject_cast<ProjectScannerView *>(view.currentScreen()));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    vm.startProjectScan();
    finishScan();
    auto *results = qobject_cast<ProjectScannerView *>(view.currentScreen());
    ASSERT_TRUE(results);
    EXPECT_EQ(results->header()->counts(), QStringLiteral("2 projects, 2 folders"));
    EXPECT_EQ(results->header()->offenders().size(), 2u);
    vm.setProjHideSmall(false);
    EXPECT_EQ(results->header()->counts(), QStringLiteral("2 projects, 3 folders"));
    EXPECT_EQ(results->header()->offenders().size(), 3u);
    vm.setProjHideSmall(true);
    results->selectAll();
    EXPECT_EQ(vm.selectedProjectGarbageItems().size(), 2);
    results->header()->filterSwitch(0)->click();
    EXPECT_FALSE(vm.projHideSmall());
}

// One filter switch of a results header, the view-model property it drives, and a router over
// the real view model that shows it.
struct FilterSwitchCase
{
    const char *name;
    int index;
    bool (ScannerViewModel::*property)() const;
    bool isProjects;
};

class FilterSwitches : public ViewModelScreens,
                       public ::testing::WithParamInterface<FilterSwitchCase>
{
};

// Real clicks with the slides running: the drawn knob follows the property both ways, during the
// screen's life, without the screen being rebuilt.
TEST_P(FilterSwitches, DrawTheStateTheViewModelHolds)
{
    const FilterSwitchCase &c = GetParam();
    harness.scans->nodeModules = [this](const ScanScope &, const CancellationToken &,
                                     const NodeModulesScanner::FindCallback &onItem,
                                     const NodeModulesScanner::ProgressCallback &) {
        onItem({ "web", root + "/web", root + "/web/node_modules", 50 * MiB, std::nullopt });
    };
    harness.scans->projects = [this](const ScanScope &, const CancellationToken &,
                                  const ProjectScanner::FindCallback &onItem,
                                  const ProjectScanner::ProgressCallback &) {
        onItem({ "web", root + "/web", "target", root + "/web/target", 50 * MiB, std::nullopt });
    };
    ScannerViewModel &vm = harness.viewModel();
    std::unique_ptr<QWidget> view;
    if (c.isProjects)
        view = std::make_unique<ProjectScannerFlowView>(&vm, &reveal);
    else
        view = std::make_unique<NodeModulesFlowView>(&vm, &reveal);
    view->resize(880, 600);
    view->show();
    if (c.isProjects)
        vm.startProjectScan();
    else
        vm.startNodeModulesScan();
    finishScan();
    auto *results = view->findChild<ToolResultsView *>();
    ASSERT_TRUE(results);
    MiniSwitch *filter = results->header()->filterSwitch(c.index);
    ASSERT_TRUE(filter);
    ASSERT_TRUE((vm.*c.property)());
    ASSERT_EQ(filter->knobPosition(), 1.0);

    Motion::setEnabled(true);
    const auto settlesAt = [filter](qreal knob) {
        return QTest::qWaitFor([filter, knob] { return filter->knobPosition() == knob; }, 5000);
    };
    QTest::mouseClick(filter, Qt::LeftButton, {}, QPoint(4, filter->height() / 2));
    EXPECT_FALSE((vm.*c.property)());
    EXPECT_TRUE(settlesAt(0.0)) << "drawn at " << filter->knobPosition();
    EXPECT_EQ(results, view->findChild<ToolResultsView *>()) << "the screen was rebuilt";

    QTest::mouseClick(filter, Qt::LeftButton, {}, QPoint(4, filter->height() / 2));
    EXPECT_TRUE((vm.*c.property)());
    EXPECT_TRUE(settlesAt(1.0)) << "drawn at " << filter->knobPosition();
    Motion::setEnabled(false);
}

INSTANTIATE_TEST_SUITE_P(Sections, FilterSwitches,
    ::testing::Values(
        FilterSwitchCase { "NodeModulesHideSmall", 0, &ScannerViewModel::nmHideSmall, false },
        FilterSwitchCase { "NodeModulesHideTooling", 1, &ScannerViewModel::nmHideTooling, false },
        FilterSwitchCase { "ProjectsHideSmall", 0, &ScannerViewModel::projHideSmall, true }),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(ViewModelScreens, LargeFileWelcomeReadsTheSetting)
{
    harness.settings.values[QStringLiteral("largeFilesMinSizeMB")] = std::int64_t(1024);
    ScannerViewModel &vm = harness.viewModel();
    LargeFilesFlowView view(&vm, &reveal);
    EXPECT_TRUE(
        view.welcomeSubtitle().startsWith(QStringLiteral("Find files larger than 1024 MB ")));
    harness.settings.values[QStringLiteral("largeFilesMinSizeMB")] = QStringLiteral("big");
    EXPECT_TRUE(
        view.welcomeSubtitle().startsWith(QStringLiteral("Find files larger than 100 MB ")));
}

// The mended texts over the real flow: a change of the setting after the scan leaves the header
// naming the threshold the list was made with.
TEST_F(ViewModelScreens, LargeFileHeaderKeepsTheListedThreshold)
{
    harness.settings.values[QStringLiteral("largeFilesMinSizeMB")] = std::int64_t(250);
    harness.scans->largeFiles = [this](std::int64_t, const ScanScope &, const CancellationToken &,
                                    const LargeFileScanner::FindCallback &onItem,
                                    const LargeFileScanner::ProgressCallback &) {
        onItem({ "disk.iso", root + "/disk.iso", 300 * MiB, 0, {}, { 300 * MiB } });
    };
    ScannerViewModel &vm = harness.viewModel();
    LargeFilesFlowView view(&vm, &reveal);
    vm.startLargeFilesScan();
    finishScan();
    auto *results = qobject_cast<LargeFilesView *>(view.currentScreen());
    ASSERT_TRUE(results);
    harness.settings.values[QStringLiteral("largeFilesMinSizeMB")] = std::int64_t(10);
    LargeFilesFlowView rebuilt(&vm, &reveal); // the section shown again after the settings
    auto *shown = qobject_cast<LargeFilesView *>(rebuilt.currentScreen());
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->header()->counts(), QStringLiteral("1 file found (\u2265 250 MB)"));
    EXPECT_TRUE(
        rebuilt.welcomeSubtitle().startsWith(QStringLiteral("Find files larger than 10 MB ")));
    shown->selectAll();
    EXPECT_EQ(vm.selectedLargeFilesSize(), 300 * MiB);
}

} // namespace
