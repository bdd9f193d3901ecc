#include "GalleryRegistry.h"

#include "model/LargeFileItem.h"
#include "model/NodeModulesItem.h"
#include "model/ProjectGarbageItem.h"
#include "model/Record.h"
#include "ui/common/RowListView.h"
#include "ui/tools/PreviewSources.h"
#include "ui/tools/ToolFlowViews.h"
#include "ui/tools/ToolResultsView.h"

#include <QDateTime>

#include <string>

// The tool sections in every state, with seeded records: long names and deep paths, hidden
// folders, dates and none, selections of every kind.

namespace {

const std::string Home = "/home/dev";
constexpr std::int64_t MB = 1'000'000;

std::int64_t daysAgo(int days)
{
    return QDateTime::currentSecsSinceEpoch() - std::int64_t(days) * 86'400 - 3600;
}

std::shared_ptr<NodeModulesItem> folder(const std::string &project, std::int64_t size,
    std::optional<std::int64_t> modified, bool selected = false)
{
    const std::string name = project.substr(project.rfind('/') + 1);
    auto item = makeRecord<NodeModulesItem>(name, project, project + "/node_modules", size);
    item->setLastModified(modified);
    item->setSelected(selected);
    return item;
}

NodeModulesItemList nodeModulesItems(bool selectSome)
{
    return {
        folder(Home + "/code/web/storefront", 812 * MB, daysAgo(3), selectSome),
        folder(Home
                + "/code/clients/acme-corporation/"
                  "customer-portal-with-a-very-long-project-name-that-goes-on",
            455 * MB, daysAgo(40), selectSome),
        folder(Home
                + "/work/monorepo/packages/design-system/apps/documentation-site/examples/"
                  "kitchen-sink",
            240 * MB, std::nullopt),
        folder(Home + "/.vscode/extensions/ms-python.python-2024.1.0", 96 * MB, daysAgo(9)),
        folder("/srv/shared/projects/legacy-dashboard", 61 * MB, daysAgo(400)),
        folder(Home + "/code/tiny-cli", 700'000, daysAgo(1)),
        folder(Home + "/code/scratch/empty-deps", 0, daysAgo(2)),
    };
}

std::shared_ptr<ProjectGarbageItem> projectFolder(const std::string &project,
    const std::string &name, std::int64_t size, std::optional<std::int64_t> modified,
    bool selected = false)
{
    const std::string projectName = project.substr(project.rfind('/') + 1);
    auto item
        = makeRecord<ProjectGarbageItem>(projectName, project, name, project + "/" + name, size);
    item->setLastModified(modified);
    item->setSelected(selected);
    return item;
}

ProjectGarbageItemList projectItems(bool allSmall = false)
{
    const std::int64_t unit = allSmall ? 100 : MB; // all under 1 MiB, or as named
    const std::string big
        = Home + "/code/rust/high-performance-distributed-query-engine-experiments";
    const std::string web = Home + "/code/web/storefront";
    const std::string docs = Home + "/work/monorepo/packages/design-system/apps/documentation-site";
    return {
        projectFolder(big, "target", 3'200 * unit, daysAgo(2), true),
        projectFolder(web, "node_modules", 812 * unit, daysAgo(3)),
        projectFolder(web, ".next", 120 * unit, daysAgo(3)),
        projectFolder(web, "dist", 44 * unit, std::nullopt),
        projectFolder(docs, "build", 230 * unit, daysAgo(30)),
        projectFolder(docs, ".cache", 18 * unit, daysAgo(30)),
        projectFolder(docs, "Build", 2 * unit, daysAgo(31)),
        projectFolder(Home + "/code/tiny-cli", "target", 300'000, daysAgo(1)),
    };
}

// `inode` other than 0 with `names` above 1: one name of a file with that many.
std::shared_ptr<LargeFileItem> largeFile(const std::string &path, std::int64_t size,
    std::optional<std::int64_t> modified, bool selected = false, std::uint64_t inode = 0,
    std::uint64_t names = 1)
{
    FileIdentity identity;
    identity.device = 1;
    identity.inode = inode;
    auto item = makeRecord<LargeFileItem>(path.substr(path.rfind('/') + 1), path, size, modified,
        identity, FileFootprint { size, names });
    item->setSelected(selected);
    return item;
}

LargeFileItemList largeFiles()
{
    return {
        largeFile(Home + "/Downloads/debian-12.4.0-amd64-DVD-1.iso", 3'900 * MB, daysAgo(60), true),
        largeFile(Home
                + "/Videos/2024 family holiday in the mountains - full uncut recording from the "
                  "drone, the second camera and the phones of everyone who came along.MOV",
            2'100 * MB, daysAgo(200)),
        largeFile(Home + "/Downloads/archive.tar.gz", 880 * MB, daysAgo(5), true),
        largeFile(Home + "/backup.img", 640 * MB, std::nullopt),
        largeFile(
            "/var/tmp/builds/nightly/artifacts/linux-x86_64/release/symbols/app-debug-symbols.zip",
            410 * MB, daysAgo(1)),
        largeFile(Home + "/Music/Live at the Arena (Remastered).flac", 180 * MB, daysAgo(700)),
        largeFile(Home + "/Documents/scans/contract.pdf", 120 * MB, daysAgo(14)),
        largeFile(
            Home + "/.local/share/containers/storage/overlay/layer.bin", 105 * MB, daysAgo(2)),
    };
}

// Names of hard-linked files first in the list: two names of one file, and a file whose other
// name lies outside the list.
LargeFileItemList hardLinkedFiles()
{
    return {
        largeFile(
            Home + "/Videos/talks/keynote-recording.mkv", 2'400 * MB, daysAgo(30), true, 7, 2),
        largeFile(
            Home + "/Projects/slides/keynote-recording.mkv", 2'400 * MB, daysAgo(30), true, 7, 2),
        largeFile(Home + "/Music/Live at the Arena (Remastered).flac", 1'800 * MB, daysAgo(700),
            false, 8, 2),
        largeFile(Home + "/Downloads/archive.tar.gz", 880 * MB, daysAgo(5)),
    };
}

// Two names of one 110 MB disk image among files of their own; `withDownloads`: its first name is
// still listed (before a cleaning removed it).
LargeFileItemList diskImageNames(bool withDownloads)
{
    LargeFileItemList items {
        largeFile(Home + "/Videos/screen-recording.mkv", 130 * MB, daysAgo(4)),
        largeFile(Home + "/backup/disk.img", 110 * MB, daysAgo(20), false, 9, 2),
        largeFile(Home + "/Downloads/node-v20.tar.xz", 105 * MB, daysAgo(9)),
    };
    if (withDownloads)
        items.insert(1, largeFile(Home + "/Downloads/disk.img", 110 * MB, daysAgo(20), true, 9, 2));
    return items;
}

template <typename Router, typename Source> QWidget *routed(Source *source)
{
    auto *router = new Router(source, nullptr, Home);
    source->setParent(router);
    return router;
}

// Hovers a row of the shown results once the page is laid out; scrolls the list first to show
// its rows when `scrolledToRows` is set.
QWidget *hovering(QWidget *router, int row, bool scrolledToRows = false)
{
    QMetaObject::invokeMethod(
        router,
        [router, row, scrolledToRows] {
            if (auto *results = router->findChild<ToolResultsView *>()) {
                if (RowListView *list = results->list()) {
                    if (scrolledToRows)
                        list->scrollToContentY(list->contentHeight());
                    list->hoverRow(row);
                }
            }
        },
        Qt::QueuedConnection);
    return router;
}

void addNodeModulesPages(GalleryRegistry &registry)
{
    const auto page = [&registry](const QString &name,
                          std::function<void(PreviewNodeModulesSource &)> seed, int hoverRow = -1) {
        registry.add(QStringLiteral("tools-node-modules-") + name, [seed, hoverRow](const QSize &) {
            auto *source = new PreviewNodeModulesSource;
            seed(*source);
            return hovering(routed<NodeModulesFlowView>(source), hoverRow);
        });
    };
    page(QStringLiteral("welcome"), [](PreviewNodeModulesSource &) {});
    page(QStringLiteral("scanning-none-yet"),
        [](PreviewNodeModulesSource &s) { s.flow.state = ScanFlowState::scanning(); });
    page(QStringLiteral("scanning-found"), [](PreviewNodeModulesSource &s) {
        s.flow.state = ScanFlowState::scanning();
        s.flow.foundCount = 1234;
    });
    page(
        QStringLiteral("results-some-selected-hovered"),
        [](PreviewNodeModulesSource &s) {
            s.flow.state = ScanFlowState::results();
            s.setItems(nodeModulesItems(true));
        },
        1);
    page(QStringLiteral("results-none-selected-filters-off"), [](PreviewNodeModulesSource &s) {
        s.flow.state = ScanFlowState::results();
        // With the tooling switch off, a tool's global install shows with its mark.
        NodeModulesItemList items = nodeModulesItems(false);
        items.push_back(folder(Home + "/.config/yarn/global", 38 * MB, daysAgo(20)));
        s.globalInstalls.insert(Home + "/.config/yarn/global/node_modules");
        s.setItems(items);
        s.setHideSmall(false);
        s.setHideTooling(false);
        s.setSortOrder(NodeModulesSortOrder::lastUsed);
    });
    // With the tooling switch off, what editors and their tools installed with npm in their own
    // folders shows with its mark, beside a global install and the projects.
    page(QStringLiteral("results-editor-install"), [](PreviewNodeModulesSource &s) {
        s.flow.state = ScanFlowState::results();
        NodeModulesItemList items = nodeModulesItems(false);
        items.front()->setSelected(true);
        for (const auto &[project, size] :
            { std::pair {
                  Home + "/.local/share/nvim/mason/packages/typescript-language-server", 74 * MB },
                std::pair { Home + "/.config/coc/extensions", 52 * MB },
                std::pair { Home + "/.vscode-server/extensions/dbaeumer.vscode-eslint-3.0.10",
                    18 * MB } }) {
            items.push_back(folder(project, size, daysAgo(12)));
            s.toolInstalls.insert(project + "/node_modules");
        }
        items.push_back(folder(Home + "/.config/yarn/global", 38 * MB, daysAgo(20)));
        s.globalInstalls.insert(Home + "/.config/yarn/global/node_modules");
        items.at(items.size() - 3)->setSelected(true);
        s.setItems(items);
        s.setHideTooling(false);
        s.setSortOrder(NodeModulesSortOrder::lastUsed);
    });
    page(QStringLiteral("results-all-selected"), [](PreviewNodeModulesSource &s) {
        s.flow.state = ScanFlowState::results();
        NodeModulesItemList items = nodeModulesItems(false);
        for (const auto &item : items)
            item->setSelected(true);
        s.setItems(items);
    });
    // Everything selected with both switches off, then both on again: the figures and the
    // button cover the shown rows only, while the hidden ones stay ticked.
    page(QStringLiteral("results-selected-then-hidden"), [](PreviewNodeModulesSource &s) {
        s.flow.state = ScanFlowState::results();
        NodeModulesItemList items = nodeModulesItems(false);
        items.push_back(folder(Home + "/.config/yarn/global", 38 * MB, daysAgo(20)));
        s.globalInstalls.insert(Home + "/.config/yarn/global/node_modules");
        for (const auto &item : items)
            item->setSelected(item->projectPath().find("storefront") == std::string::npos);
        s.setItems(items);
    });
    page(QStringLiteral("results-zero-byte-selected"), [](PreviewNodeModulesSource &s) {
        s.flow.state = ScanFlowState::results();
        NodeModulesItemList items = nodeModulesItems(false);
        items.back()->setSelected(true);
        s.setItems(items);
        s.setHideSmall(false);
    });
    page(QStringLiteral("results-all-hidden"), [](PreviewNodeModulesSource &s) {
        s.flow.state = ScanFlowState::results();
        s.setItems({ folder(Home + "/code/tiny-cli", 700'000, daysAgo(1)),
            folder(Home + "/.vscode/extensions/theme", 5 * MB, daysAgo(1)) });
    });
    page(QStringLiteral("stopped-early"), [](PreviewNodeModulesSource &s) {
        s.flow.state = ScanFlowState::results();
        s.flow.isStoppedEarly = true;
    });
    page(QStringLiteral("clean-state"),
        [](PreviewNodeModulesSource &s) { s.flow.state = ScanFlowState::results(); });
    page(QStringLiteral("cleaning"), [](PreviewNodeModulesSource &s) {
        s.flow.state = ScanFlowState::cleaning();
        s.flow.cleaningItemName
            = QStringLiteral("customer-portal-with-a-very-long-project-name-that-goes-on");
        s.flow.cleaningProgress = 0.42;
    });
    page(QStringLiteral("complete"),
        [](PreviewNodeModulesSource &s) { s.flow.state = ScanFlowState::complete(1'567'000'000); });
}

void addProjectPages(GalleryRegistry &registry)
{
    const auto page
        = [&registry](const QString &name, std::function<void(PreviewProjectSource &)> seed,
              int hoverRow = -1, bool scrolled = false) {
              registry.add(QStringLiteral("tools-projects-") + name,
                  [seed, hoverRow, scrolled](const QSize &) {
                      auto *source = new PreviewProjectSource;
                      seed(*source);
                      return hovering(routed<ProjectScannerFlowView>(source), hoverRow, scrolled);
                  });
          };
    page(QStringLiteral("welcome"), [](PreviewProjectSource &) {});
    page(QStringLiteral("scanning-found"), [](PreviewProjectSource &s) {
        s.flow.state = ScanFlowState::scanning();
        s.flow.foundCount = 87;
    });
    page(QStringLiteral("results"), [](PreviewProjectSource &s) {
        s.flow.state = ScanFlowState::results();
        s.setItems(projectItems());
    });
    page(
        QStringLiteral("results-cards-hovered"),
        [](PreviewProjectSource &s) {
            s.flow.state = ScanFlowState::results();
            s.setItems(projectItems());
        },
        3, true);
    page(
        QStringLiteral("results-small-shown-by-name"),
        [](PreviewProjectSource &s) {
            s.flow.state = ScanFlowState::results();
            s.setItems(projectItems());
            s.setHideSmall(false);
            s.setSortOrder(NodeModulesSortOrder::name);
        },
        -1, true);
    page(QStringLiteral("results-all-hidden"), [](PreviewProjectSource &s) {
        s.flow.state = ScanFlowState::results();
        s.setItems(projectItems(true));
    });
    page(
        QStringLiteral("results-one-folder"),
        [](PreviewProjectSource &s) {
            s.flow.state = ScanFlowState::results();
            s.setItems({ projectFolder(
                Home + "/code/web/storefront", "node_modules", 812 * MB, daysAgo(3)) });
        },
        -1, true);
    page(QStringLiteral("stopped-early"), [](PreviewProjectSource &s) {
        s.flow.state = ScanFlowState::results();
        s.flow.isStoppedEarly = true;
    });
    page(QStringLiteral("clean-state"),
        [](PreviewProjectSource &s) { s.flow.state = ScanFlowState::results(); });
    page(QStringLiteral("cleaning"), [](PreviewProjectSource &s) {
        s.flow.state = ScanFlowState::cleaning();
        s.flow.cleaningItemName
            = QStringLiteral("high-performance-distributed-query-engine-experiments/target");
        s.flow.cleaningProgress = 0.8;
    });
    page(QStringLiteral("complete-zero"),
        [](PreviewProjectSource &s) { s.flow.state = ScanFlowState::complete(0); });
}

void addLargeFilePages(GalleryRegistry &registry)
{
    const auto page = [&registry](const QString &name,
                          std::function<void(PreviewLargeFilesSource &)> seed, int hoverRow = -1) {
        registry.add(QStringLiteral("tools-large-files-") + name, [seed, hoverRow](const QSize &) {
            auto *source = new PreviewLargeFilesSource;
            seed(*source);
            return hovering(routed<LargeFilesFlowView>(source), hoverRow);
        });
    };
    page(QStringLiteral("welcome"), [](PreviewLargeFilesSource &s) { s.currentMinSize = 1024; });
    page(QStringLiteral("scanning-start"),
        [](PreviewLargeFilesSource &s) { s.flow.state = ScanFlowState::scanning(); });
    page(QStringLiteral("scanning-found"), [](PreviewLargeFilesSource &s) {
        s.flow.state = ScanFlowState::scanning();
        s.flow.foundCount = 12;
        s.flow.scanProgress = 0.37;
    });
    page(
        QStringLiteral("results-hovered"),
        [](PreviewLargeFilesSource &s) {
            s.flow.state = ScanFlowState::results();
            s.listedMinSize = 100;
            s.currentMinSize = 500;
            s.setItems(largeFiles());
        },
        1);
    page(QStringLiteral("results-by-name"), [](PreviewLargeFilesSource &s) {
        s.flow.state = ScanFlowState::results();
        s.setItems(largeFiles());
        s.setSortOrder(NodeModulesSortOrder::name);
    });
    page(QStringLiteral("results-hard-links"), [](PreviewLargeFilesSource &s) {
        s.flow.state = ScanFlowState::results();
        s.setItems(hardLinkedFiles());
    });
    page(QStringLiteral("hard-link-one-name-selected"), [](PreviewLargeFilesSource &s) {
        s.flow.state = ScanFlowState::results();
        s.setItems(diskImageNames(true));
    });
    page(QStringLiteral("after-cleaning-one-name"), [](PreviewLargeFilesSource &s) {
        s.flow.state = ScanFlowState::results();
        s.removedNames = { { { 1, 9 }, 1 } };
        s.setItems(diskImageNames(false));
    });
    page(QStringLiteral("stopped-early"), [](PreviewLargeFilesSource &s) {
        s.flow.state = ScanFlowState::results();
        s.flow.isStoppedEarly = true;
    });
    page(QStringLiteral("clean-state"), [](PreviewLargeFilesSource &s) {
        s.flow.state = ScanFlowState::results();
        s.listedMinSize = 250;
        s.currentMinSize = 10;
    });
    page(QStringLiteral("cleaning"), [](PreviewLargeFilesSource &s) {
        s.flow.state = ScanFlowState::cleaning();
        s.flow.cleaningItemName = QStringLiteral("debian-12.4.0-amd64-DVD-1.iso");
        s.flow.cleaningProgress = 0.1;
    });
    page(QStringLiteral("complete"),
        [](PreviewLargeFilesSource &s) { s.flow.state = ScanFlowState::complete(4'780'000'000); });
}

} // namespace

void registerToolPages(GalleryRegistry &registry)
{
    addNodeModulesPages(registry);
    addProjectPages(registry);
    addLargeFilePages(registry);
}
