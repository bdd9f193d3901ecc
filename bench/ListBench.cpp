// quillbay-listbench: the long lists at scale. For 1,000, 10,000 and 100,000 rows (or the
// `--sizes` given) it times filling a list (model, record watcher, row table), "Select All" (the
// walk and one sum), and one paint of the visible rows at positions spread over the list; each
// figure is the median of several runs. The record watcher follows the rows in view, as the
// screens use it. Rows are node_modules folders, project folders (four per project card) and
// duplicate groups (three copies each, a card of four rows), all in the hand-made row list.
// `--tables` picks some of them. Beside each fill it counts the pages the fill faulted in (fresh
// memory from the kernel).
//
// Each timed run starts, by default, after 256 MB of unrelated writes, more than the caches hold:
// every run then reads the records from memory, at every list size alike, instead of from the
// cache at small sizes only (10,000 records fit in it, 100,000 do not). `--warm` leaves the
// caches as the previous run left them.
#include "model/DuplicateFileGroup.h"
#include "model/NodeModulesItem.h"
#include "model/ProjectGarbageItem.h"
#include "model/Record.h"
#include "ui/analysis/DuplicateGroupListView.h"
#include "ui/analysis/DuplicateSelection.h"
#include "ui/analysis/DuplicatesView.h"
#include "ui/common/Motion.h"
#include "ui/common/RowListView.h"
#include "ui/tools/ItemListModels.h"
#include "ui/tools/ItemRowDelegate.h"
#include "ui/tools/NodeModulesView.h"
#include "ui/tools/PreviewSources.h"
#include "ui/tools/ProjectCardDelegate.h"
#include "ui/tools/ProjectGroups.h"
#include "ui/tools/ProjectListModel.h"
#include "ui/tools/RecordWatcher.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QScrollBar>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <numeric>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr int Runs = 15;
constexpr int ScrollPositions = 40;
const std::string Home = "/home/dev";

bool g_warm = false;

// Writes a buffer larger than the caches, so the next run reads the records from memory.
void evictCoreCache()
{
    static std::vector<char> buffer(256 << 20);
    static char value = 0;
    ++value;
    for (std::size_t i = 0; i < buffer.size(); i += 64)
        buffer[i] = value;
}

long minorFaults()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

// The median of the pages the timed work of the last medianMs faulted in: fresh memory from the
// kernel, which costs more per page on some machines than the list's own work per row.
long g_medianPagesFaulted = 0;

double medianMs(const std::function<void()> &setUp, const std::function<void()> &work)
{
    std::vector<double> times;
    std::vector<long> faults;
    for (int run = 0; run < Runs; ++run) {
        setUp();
        if (!g_warm)
            evictCoreCache();
        const long faultsBefore = minorFaults();
        QElapsedTimer timer;
        timer.start();
        work();
        times.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
        faults.push_back(minorFaults() - faultsBefore);
    }
    std::sort(times.begin(), times.end());
    std::sort(faults.begin(), faults.end());
    g_medianPagesFaulted = faults[faults.size() / 2];
    return times[times.size() / 2];
}

NodeModulesItemList makeFolders(int count)
{
    NodeModulesItemList items;
    items.reserve(count);
    for (int i = 0; i < count; ++i) {
        const std::string project = Home + "/code/client-" + std::to_string(i) + "/web-app";
        auto item = makeRecord<NodeModulesItem>("web-app-" + std::to_string(i), project,
            project + "/node_modules", std::int64_t(count - i) * 1'048'576);
        item->setLastModified(1'700'000'000 + i);
        items.append(item);
    }
    return items;
}

ProjectGarbageItemList makeProjectFolders(int count)
{
    static const char *const Names[] = { "node_modules", "target", "build", ".cache" };
    ProjectGarbageItemList items;
    items.reserve(count);
    for (int i = 0; i < count; ++i) {
        const std::string project = Home + "/code/project-" + std::to_string(i / 4);
        const std::string name = Names[i % 4];
        auto item = makeRecord<ProjectGarbageItem>("project-" + std::to_string(i / 4), project,
            name, project + "/" + name, std::int64_t(count - i) * 4096);
        item->setLastModified(1'700'000'000 + i);
        items.append(item);
    }
    return items;
}

// Groups of three copies each; the first copy of a group is the one kept.
DuplicateGroups makeGroups(int count)
{
    constexpr int Copies = 3;
    DuplicateGroups groups;
    groups.reserve(count);
    for (int g = 0; g < count; ++g) {
        const std::int64_t size = std::int64_t(count - g) * 65'536;
        const std::string name = "render-" + std::to_string(g) + ".mov";
        DuplicateFileItemList items;
        for (int c = 0; c < Copies; ++c) {
            const std::string path = Home + "/media/take-" + std::to_string(c) + "/" + name;
            FileIdentity identity;
            identity.size = size;
            identity.inode = std::uint64_t(g) * Copies + std::uint64_t(c) + 1;
            items.append(makeRecord<DuplicateFileItem>(name, path, size,
                std::optional<std::int64_t>(1'700'000'000 + g), identity,
                FileFootprint { size, 1 }));
        }
        groups.append(makeRecord<DuplicateFileGroup>(std::to_string(g), size, std::move(items)));
    }
    return groups;
}

template <typename List> std::int64_t selectedSize(const List &items)
{
    std::int64_t sum = 0;
    for (const auto &item : items)
        sum += item->isSelected() ? item->size() : 0;
    return sum;
}

// The cost of one paint of the view at positions spread over the whole list, in ms per paint.
double scrollPaintMs(QAbstractScrollArea &view)
{
    QImage image(view.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    QScrollBar *bar = view.verticalScrollBar();
    const int range = std::max(1, bar->maximum());
    // One paint first, so the cached shadows exist before timing, as they do on screen.
    view.viewport()->render(&image);
    return medianMs([] {},
               [&] {
                   for (int i = 0; i < ScrollPositions; ++i) {
                       bar->setValue(range * i / (ScrollPositions - 1));
                       view.viewport()->render(&image);
                   }
               })
        / ScrollPositions;
}

struct Figures
{
    double fill;
    long fillPagesFaulted;
    double selectAll;
    double paint;
};

Figures benchNodeModules(int count)
{
    const NodeModulesItemList items = makeFolders(count);
    NodeModulesListModel model(Home);
    ItemRowDelegate delegate(&model, ItemRowDelegate::nodeModulesLook());
    RecordWatcher watcher;
    RowListView view;
    view.resize(880, 600);
    view.setDelegate(&delegate);
    view.setModel(&model);
    view.show();
    std::int64_t sink = 0;
    Figures figures {};
    figures.fill = medianMs(
        [&] {
            model.setItems({});
            watcher.watch(NodeModulesItemList {});
        },
        [&] {
            model.setItems(items);
            watcher.watch(items.mid(0, 16)); // the rows in view
            sink += selectedSize(items);
        });
    figures.fillPagesFaulted = g_medianPagesFaulted;
    figures.selectAll = medianMs([&] { setAllSelected(items, false); },
        [&] {
            RecordWatcher::Pause pause(watcher);
            setAllSelected(items, true);
            sink += selectedSize(items);
            view.viewport()->update();
        });
    figures.paint = scrollPaintMs(view);
    if (sink == 42)
        std::puts("");
    return figures;
}

Figures benchProjects(int count)
{
    const ProjectGarbageItemList items = makeProjectFolders(count);
    ProjectListModel model;
    ProjectCardDelegate delegate(&model, Home);
    RecordWatcher watcher;
    RowListView view;
    view.resize(880, 600);
    view.setDelegate(&delegate);
    view.setModel(&model);
    view.show();
    std::int64_t sink = 0;
    Figures figures {};
    figures.fill = medianMs(
        [&] {
            model.setGroups({});
            watcher.watch(ProjectGarbageItemList {});
        },
        [&] {
            model.setGroups(projectGroups(items));
            watcher.watch(items.mid(0, 16)); // the rows in view
            sink += selectedSize(items);
        });
    figures.fillPagesFaulted = g_medianPagesFaulted;
    figures.selectAll = medianMs([&] { setAllSelected(items, false); },
        [&] {
            RecordWatcher::Pause pause(watcher);
            setAllSelected(items, true);
            sink += selectedSize(items);
            view.viewport()->update();
        });
    figures.paint = scrollPaintMs(view);
    if (sink == 42)
        std::puts("");
    return figures;
}

// The whole node_modules screen over a source that filters and sorts as the view model does:
// filling is the found list arriving (the sorted visible list, the rows, the counts and sums),
// Select All is the walk with the sums recomputed once.
Figures benchNodeModulesScreen(int count)
{
    const NodeModulesItemList items = makeFolders(count);
    PreviewNodeModulesSource source;
    source.setHideSmall(false);
    NodeModulesView view(&source, nullptr, Home);
    view.resize(880, 600);
    view.show();
    Figures figures {};
    figures.fill
        = medianMs([&] { source.setItems(items.mid(0, 1)); }, [&] { source.setItems(items); });
    figures.fillPagesFaulted = g_medianPagesFaulted;
    figures.selectAll = medianMs([&] { view.deselectAll(); }, [&] { view.selectAll(); });
    figures.paint = scrollPaintMs(*view.list());
    return figures;
}

// The duplicates screen's list alone, as the tool lists above: filling is the groups arriving
// and the rows laid out (every row's height measured), Select All is "Select All Extras" (every
// copy but the kept one) with the totals summed once.
Figures benchDuplicateList(int count)
{
    const DuplicateGroups groups = makeGroups(count);
    DuplicateGroupListView view(nullptr, Home, [] { return QDateTime::currentDateTime(); });
    view.resize(880, 600);
    view.show();
    std::int64_t sink = 0;
    Figures figures {};
    figures.fill = medianMs([&] { view.setGroups({}); },
        [&] {
            view.setGroups(groups);
            sink += duplicateTotals(groups).selectedSize;
        });
    figures.fillPagesFaulted = g_medianPagesFaulted;
    figures.selectAll = medianMs([&] { deselectAllDuplicates(groups); },
        [&] {
            const DuplicateGroupListModel::SelectionWalk walk(*view.groupModel());
            selectAllExtras(groups);
            sink += duplicateTotals(groups).selectedSize;
            view.viewport()->update();
        });
    figures.paint = scrollPaintMs(view);
    if (sink == 42)
        std::puts("");
    return figures;
}

// The whole duplicates screen: filling is the found groups replacing a list of one group (the
// rows, their layout, the totals), Select All is its "Select All Extras".
Figures benchDuplicatesScreen(int count)
{
    const DuplicateGroups groups = makeGroups(count);
    DuplicatesView view({}, nullptr, Home, [] { return QDateTime::currentDateTime(); });
    view.resize(880, 600);
    view.setGroups(groups.mid(0, 1));
    view.show();
    auto *list = view.findChild<DuplicateGroupListView *>();
    Figures figures {};
    figures.fill
        = medianMs([&] { view.setGroups(groups.mid(0, 1)); }, [&] { view.setGroups(groups); });
    figures.fillPagesFaulted = g_medianPagesFaulted;
    figures.selectAll
        = medianMs([&] { view.deselectAllDuplicates(); }, [&] { view.selectAllExtras(); });
    figures.paint = scrollPaintMs(*list);
    return figures;
}

std::vector<int> g_sizes = { 1'000, 10'000, 100'000 };

void printTable(const char *title, const char *rowName, const std::function<Figures(int)> &bench)
{
    std::vector<Figures> results;
    for (const int size : g_sizes)
        results.push_back(bench(size));
    std::printf("\n%s\n", title);
    std::printf("| %s | fill (ms) | Select All (ms) | one paint while scrolling (ms) | pages "
                "faulted in by a fill |\n",
        rowName);
    std::printf("|---:|---:|---:|---:|---:|\n");
    for (std::size_t i = 0; i < results.size(); ++i) {
        std::printf("| %d | %.2f | %.2f | %.3f | %ld |\n", g_sizes[i], results[i].fill,
            results[i].selectAll, results[i].paint, results[i].fillPagesFaulted);
    }
    // Each size against the one before it: ten times the rows should cost ten times the time.
    for (std::size_t i = 1; i < results.size(); ++i) {
        std::printf("| %d / %d | %.1fx | %.1fx | %.2fx | |\n", g_sizes[i], g_sizes[i - 1],
            results[i].fill / results[i - 1].fill, results[i].selectAll / results[i - 1].selectAll,
            results[i].paint / results[i - 1].paint);
    }
}

// The value after `name` in the arguments, or empty.
QString option(const QStringList &arguments, const QString &name)
{
    const qsizetype at = arguments.indexOf(name);
    return at >= 0 && at + 1 < arguments.size() ? arguments.at(at + 1) : QString();
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setStyle(QStringLiteral("Fusion"));
    Motion::setEnabled(false);
    const QStringList arguments = app.arguments();
    g_warm = arguments.contains(QStringLiteral("--warm"));
    if (const QString sizes = option(arguments, QStringLiteral("--sizes")); !sizes.isEmpty()) {
        g_sizes.clear();
        for (const QString &size : sizes.split(QLatin1Char(',')))
            g_sizes.push_back(size.toInt());
    }
    const QString tables = option(arguments, QStringLiteral("--tables"));
    const auto wanted = [&tables](const char *name) {
        return tables.isEmpty() || tables.split(QLatin1Char(',')).contains(QLatin1String(name));
    };
    std::printf("%s caches\n", g_warm ? "warm" : "evicted");
    if (wanted("rows"))
        printTable("node_modules list (one row per folder)", "rows", benchNodeModules);
    if (wanted("projects"))
        printTable("project list (cards of four folders, flattened)", "rows", benchProjects);
    if (wanted("screen")) {
        printTable("node_modules screen (sorted visible list, rows, counts and sums)", "rows",
            benchNodeModulesScreen);
    }
    if (wanted("duplicates")) {
        printTable("duplicate list (cards of three copies)", "groups", benchDuplicateList);
    }
    if (wanted("duplicates-screen")) {
        printTable("duplicates screen (groups, layout, totals)", "groups", benchDuplicatesScreen);
    }
    return 0;
}
