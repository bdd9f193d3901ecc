/*
 * Builds the gallery's pages for the disk analyzer and duplicate-finder screens, each from a
 * view-model state written directly instead of produced by a scan. diskPage and duplicatesPage
 * create a GalleryState, let a script set its flow state, progress, disk info or duplicate groups,
 * then build the view on a source whose start and stop do nothing, so the view shows exactly the
 * scripted state. The state is parented to the view and freed with it. An optional follow-up runs
 * from the event loop once the gallery has shown the page, for actions that need laid-out
 * geometry: scrolling, placing a popover or hovering a row.
 */
#include "GalleryRegistry.h"

#include "model/Record.h"
#include "ui/analysis/AnalysisSources.h"
#include "ui/analysis/CategoryPathsPopover.h"
#include "ui/analysis/DiskAnalyzerView.h"
#include "ui/analysis/DiskCategoryCard.h"
#include "ui/analysis/DiskDashboardView.h"
#include "ui/analysis/DuplicateGroupListView.h"
#include "ui/analysis/DuplicatesFlowView.h"
#include "ui/common/Palette.h"
#include "viewmodel/ScannerViewModelState.h"

#include <QApplication>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>

#include <functional>

namespace {

const std::string Home = "/home/dev";
// Decimal units, so the disk reads 500 GB and the categories round MB figures.
constexpr std::int64_t GB = 1'000'000'000;
constexpr std::int64_t MB = 1'000'000;

// The view model's observed state, written directly as the flows would write it.
class GalleryState : public ScannerViewModelState
{
public:
    using ScannerViewModelState::ScannerViewModelState;
    // Each setter writes the base's observed values directly, the way the scan flows would.
    void setDup(const ScanFlowState &state) { m_dupState.set(state); }
    void setGroups(const DuplicateFileGroupList &groups) { m_duplicateGroups.set(groups); }
    void setDupScan(double progress, const QString &phase, std::int64_t files)
    {
        m_dupScanProgress.set(progress);
        m_dupScanPhase.set(phase);
        m_dupFilesScanned.set(files);
    }
    void setDupStopped(bool stopped) { m_dupScanStoppedEarly.set(stopped); }
    void setDupCleaning(const QString &name, double progress)
    {
        m_dupCleaningItemName.set(name);
        m_dupCleaningProgress.set(progress);
    }
    void setDisk(const ScanFlowState &state) { m_diskState.set(state); }
    void setInfo(const OptionalDiskSpaceInfo &info) { m_diskSpaceInfo.set(info); }
    void setDiskScan(double progress, const QString &category, const QString &path)
    {
        m_diskScanProgress.set(progress);
        m_diskScanLastCategory.set(category);
        m_diskScanCurrentPath.set(path);
    }
};

DiskSpaceCategory diskCategory(
    const char *name, std::int64_t size, const char *icon, std::vector<std::string> paths)
{
    return { QUuid::createUuid(), name, size, icon, std::move(paths) };
}

// Used plus free equals the 500 GB total; the nine categories add up to 263 GB of the 342 GB used,
// and Homebrew has no paths.
DiskSpaceInfo sampleDisk()
{
    DiskSpaceInfo info;
    info.totalCapacity = 500 * GB;
    info.usedSpace = 342 * GB;
    info.freeSpace = 158 * GB;
    info.categories = {
        diskCategory("Applications", 96'400 * MB, "app.badge.fill",
            { "/opt", "/var/lib/flatpak/app", "/home/dev/.local/share/flatpak/app",
                "/home/dev/.local/share/applications" }),
        diskCategory("Developer", 71'250 * MB, "hammer.fill",
            { "/home/dev/.cargo", "/home/dev/.rustup", "/home/dev/.gradle", "/home/dev/Android",
                "/home/dev/.cache/go-build",
                "/home/dev/.cache/Google/AndroidStudio2024.1/caches/modules-2/files-2.1/"
                "com.android.tools.build" }),
        diskCategory("Docker & VMs", 38'900 * MB, "shippingbox.fill",
            { "/var/lib/docker", "/home/dev/.local/share/docker", "/home/dev/.colima" }),
        diskCategory("User Cache", 21'700 * MB, "archivebox.fill", { "/home/dev/.cache" }),
        diskCategory("Documents", 14'200 * MB, "doc.fill", { "/home/dev/Documents" }),
        diskCategory("Downloads", 9'800 * MB, "arrow.down.circle.fill", { "/home/dev/Downloads" }),
        diskCategory("Node & Package Managers", 6'300 * MB, "leaf.fill",
            { "/home/dev/.npm", "/home/dev/.local/share/pnpm/store", "/home/dev/.yarn" }),
        diskCategory("Python Environments", 4'100 * MB, "chevron.left.forwardslash.chevron.right",
            { "/home/dev/.pyenv", "/home/dev/.cache/pip" }),
        diskCategory("Homebrew", 350 * MB, "mug.fill", {}),
    };
    return info;
}

// The program sets one dark palette at start (scroll bars, tooltips); the gallery does not, so
// these pages carry a copy of its main roles.
void useProgramPalette(QWidget *page)
{
    // Starts from the page's palette and overrides only the main roles; Dark is the bar colour
    // through QColor::darker(130), its value divided by 1.3.
    QPalette colors = page->palette();
    colors.setColor(QPalette::Window, Palette::appBackground());
    colors.setColor(QPalette::WindowText, Qt::white);
    colors.setColor(QPalette::Base, Palette::barBackground());
    colors.setColor(QPalette::Button, Palette::cardBackground());
    colors.setColor(QPalette::ButtonText, Qt::white);
    colors.setColor(QPalette::Light, Palette::cardBackgroundHover());
    colors.setColor(QPalette::Midlight, Palette::cardBackground());
    colors.setColor(QPalette::Mid, Palette::barBackground());
    colors.setColor(QPalette::Dark, Palette::barBackground().darker(130));
    page->setPalette(colors);
}

// The gallery clicks nothing: its sources' operations do nothing.
class GalleryDiskSource final : public DiskSource
{
public:
    using DiskSource::DiskSource;
    // start and stop are empty, so no scan runs and the scripted state stays as written.
    void start() override { }
    void stop() override { }
};

class GalleryDuplicatesSource final : public DuplicatesSource
{
public:
    using DuplicatesSource::DuplicatesSource;
    void start() override { }
    void stop() override { }
    void dismissCompletion() override { }
};

QWidget *diskPage(std::function<void(GalleryState &)> script,
    std::function<void(DiskAnalyzerView &)> afterShow = {})
{
    // The script runs before the view exists, so the view is built already in the scripted state.
    auto *state = new GalleryState;
    script(*state);
    // The view has no parent; the gallery's layout reparents it when it adds the page.
    auto *view = new DiskAnalyzerView(new GalleryDiskSource(state, state), nullptr, Home);
    // Parenting the state to the view frees it with the page.
    state->setParent(view);
    useProgramPalette(view);
    // Queued on the view, afterShow runs only when the event loop next runs, which the gallery
    // does after showing the page at its size, so layouts are final by then; it is dropped if the
    // view is deleted first.
    if (afterShow)
        QMetaObject::invokeMethod(
            view, [view, afterShow] { afterShow(*view); }, Qt::QueuedConnection);
    return view;
}

void scrollToCards(DiskAnalyzerView &view)
{
    // Used only on results pages, where the current screen is the dashboard.
    auto *dashboard = qobject_cast<DiskDashboardView *>(view.currentScreen());
    QScrollArea *scroll = dashboard->scrollArea();
    QScrollBar *bar = scroll->verticalScrollBar();
    // The categories' title and first cards at the top, as far as the list goes.
    const int top = dashboard->cards().front()->mapTo(scroll->widget(), QPoint()).y() - 40;
    bar->setValue(std::min(bar->maximum(), top));
}

std::shared_ptr<DuplicateFileGroup> group(const std::string &name, std::int64_t size,
    const std::vector<std::string> &folders, const std::vector<int> &selected, std::int64_t newest)
{
    // Copy i sits in folders[i] and is modified i × 9 days (777,600 s) before newest, so the first
    // copy is the newest.
    DuplicateFileItemList items;
    for (std::size_t i = 0; i < folders.size(); ++i)
        items.append(makeRecord<DuplicateFileItem>(name, folders[i] + "/" + name, size,
            std::optional<std::int64_t>(newest - static_cast<std::int64_t>(i) * 86'400 * 9),
            FileIdentity {}, FileFootprint { size, 1 }));
    // Indices into the copies; each must be below folders.size().
    for (int position : selected)
        items[position]->setSelected(true);
    return makeRecord<DuplicateFileGroup>(std::string(64, 'b'), size, items);
}

DuplicateFileGroupList sampleGroups(bool longPaths)
{
    // Times are relative to the moment of rendering, so each copy's age reads the same on every
    // run.
    const std::int64_t now = QDateTime::currentSecsSinceEpoch();
    // An ISO in three folders with the second copy selected, a data file in two with none, and a
    // photo in four with the second and third selected; /home/devx/shared starts with the home
    // path's text without being inside it.
    DuplicateFileGroupList groups {
        group("ubuntu-24.04-desktop-amd64.iso", 5'900 * MB,
            { "/home/dev/Downloads", "/home/dev/Documents/isos", "/media/backup/isos" }, { 1 },
            now - 3600),
        group("training-data.parquet", 1'250 * MB,
            { "/home/dev/projects/ml/data", "/home/dev/projects/ml-old/data" }, {}, now - 86'400),
        group("IMG_4031.HEIC", 4'200'000,
            { "/home/dev/Pictures/2024/summer", "/home/dev/Pictures/import", "/home/dev/Desktop",
                "/home/devx/shared" },
            { 1, 2 }, now - 86'400 * 40),
    };
    // The long-names group is appended fourth, at index 3.
    if (longPaths)
        groups.append(
            group("node-v20.11.1-linux-x64-with-a-rather-long-archive-name.tar.xz", 44 * MB,
                { "/home/dev/projects/clients/northwind/monorepo/packages/frontend/web-application/"
                  "vendor/toolchains/archives",
                    "/home/dev/.cache/toolchains/downloads/node/versions/v20.11.1/linux-x64/"
                    "original-download" },
                { 1 }, now - 86'400 * 400));
    return groups;
}

QWidget *duplicatesPage(std::function<void(GalleryState &)> script,
    std::function<void(DuplicatesFlowView &)> afterShow = {})
{
    auto *state = new GalleryState;
    script(*state);
    auto *view = new DuplicatesFlowView(new GalleryDuplicatesSource(state, state), nullptr, Home);
    state->setParent(view);
    useProgramPalette(view);
    if (afterShow)
        QMetaObject::invokeMethod(
            view, [view, afterShow] { afterShow(*view); }, Qt::QueuedConnection);
    return view;
}

// Points at copy `item` of the first group, as a resting pointer would.
void hoverCopy(DuplicatesFlowView &view, int item)
{
    // No list on the current screen means nothing to hover.
    auto *list = view.currentScreen()->findChild<DuplicateGroupListView *>();
    if (!list)
        return;
    // Row 0 is taken as the first group's own row, so copy item is row 1 + item (copy 1 is row 2);
    // the pointer goes to that row's centre.
    const QPointF at = QRectF(list->rowRect(1 + item)).center();
    // A move with no buttons pressed, sent straight to the viewport; the global position is mapped
    // from the same point.
    QMouseEvent move(QEvent::MouseMove, at, list->viewport()->mapToGlobal(at), Qt::NoButton,
        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(list->viewport(), &move);
}

} // namespace

void registerAnalysisPages(GalleryRegistry &registry)
{
    registry.add(QStringLiteral("analyzer-welcome"),
        [](const QSize &) { return diskPage([](GalleryState &) {}); });
    registry.add(QStringLiteral("analyzer-scanning-preparing"), [](const QSize &) {
        return diskPage([](GalleryState &s) {
            s.setDisk(ScanFlowState::scanning());
            // Zero progress and no category or path: the scan has started but reported nothing
            // yet.
            s.setDiskScan(0, QString(), QString());
        });
    });
    registry.add(QStringLiteral("analyzer-scanning"), [](const QSize &) {
        return diskPage([](GalleryState &s) {
            s.setDisk(ScanFlowState::scanning());
            s.setDiskScan(0.44, QStringLiteral("Developer"),
                QStringLiteral("/home/dev/.cache/Google/AndroidStudio2024.1/caches/modules-2/"
                               "files-2.1/com.android.tools.build/gradle/8.2.0"));
        });
    });
    registry.add(QStringLiteral("analyzer-dashboard"), [](const QSize &) {
        return diskPage([](GalleryState &s) {
            s.setDisk(ScanFlowState::results());
            s.setInfo(sampleDisk());
        });
    });
    registry.add(QStringLiteral("analyzer-dashboard-hovered"), [](const QSize &) {
        return diskPage([](GalleryState &s) {
            s.setDisk(ScanFlowState::results());
            s.setInfo(sampleDisk());
            // The same dashboard with one category marked hovered through the base state.
            s.setDiskHoveredCategory(QStringLiteral("Developer"));
        });
    });
    registry.add(QStringLiteral("analyzer-dashboard-cards"), [](const QSize &) {
        return diskPage(
            [](GalleryState &s) {
                s.setDisk(ScanFlowState::results());
                s.setInfo(sampleDisk());
                s.setDiskHoveredCategory(QStringLiteral("Docker & VMs"));
            },
            scrollToCards);
    });
    registry.add(QStringLiteral("analyzer-popover"), [](const QSize &) {
        return diskPage(
            [](GalleryState &s) {
                s.setDisk(ScanFlowState::results());
                s.setInfo(sampleDisk());
            },
            [](DiskAnalyzerView &view) {
                scrollToCards(view);
                // The popover is a window of its own in the program; here it is drawn in place.
                auto *dashboard = qobject_cast<DiskDashboardView *>(view.currentScreen());
                // The popover is made for the first card's category and parented to the view, so
                // it paints inside the picture.
                DiskCategoryCard *card = dashboard->cards()[0];
                auto *popover
                    = new CategoryPathsPopover(card->category(), Home, nullptr, {}, &view);
                const QRectF button = card->pathsButtonRect();
                // Its left edge goes 2 px right of the card's paths button and its middle level
                // with the button's centre, then it is clamped to stay inside the view's right
                // edge and not above its top.
                const QPoint at = card->mapTo(
                    &view, QPoint(qRound(button.right()) + 2, qRound(button.center().y())));
                popover->move(std::min(at.x(), view.width() - popover->width()),
                    std::max(0, at.y() - popover->height() / 2));
                popover->show();
                popover->raise();
            });
    });
    registry.add(QStringLiteral("analyzer-stopped"), [](const QSize &) {
        // Results with no disk info set, unlike analyzer-empty-disk, which sets an empty
        // DiskSpaceInfo.
        return diskPage([](GalleryState &s) { s.setDisk(ScanFlowState::results()); });
    });
    registry.add(QStringLiteral("analyzer-empty-disk"), [](const QSize &) {
        return diskPage([](GalleryState &s) {
            s.setDisk(ScanFlowState::results());
            s.setInfo(DiskSpaceInfo {});
        });
    });

    registry.add(QStringLiteral("duplicates-welcome"),
        [](const QSize &) { return duplicatesPage([](GalleryState &) {}); });
    registry.add(QStringLiteral("duplicates-scanning-start"), [](const QSize &) {
        return duplicatesPage([](GalleryState &s) { s.setDup(ScanFlowState::scanning()); });
    });
    registry.add(QStringLiteral("duplicates-scanning"), [](const QSize &) {
        return duplicatesPage([](GalleryState &s) {
            s.setDup(ScanFlowState::scanning());
            s.setDupScan(0.62, QStringLiteral("Hashing candidates (3 of 5)"), 48'213);
        });
    });
    // After the page is shown, the pointer rests on the first group's second copy.
    registry.add(QStringLiteral("duplicates-results"), [](const QSize &) {
        return duplicatesPage(
            [](GalleryState &s) {
                s.setGroups(sampleGroups(false));
                s.setDup(ScanFlowState::results());
            },
            [](DuplicatesFlowView &view) { hoverCopy(view, 1); });
    });
    registry.add(QStringLiteral("duplicates-results-long-paths"), [](const QSize &) {
        return duplicatesPage(
            [](GalleryState &s) {
                auto groups = sampleGroups(true);
                // Moves the long-names group from index 3 to the front, so hoverCopy's first group
                // is that one and copy 0 its first path.
                groups.move(3, 0);
                s.setGroups(groups);
                s.setDup(ScanFlowState::results());
            },
            [](DuplicatesFlowView &view) { hoverCopy(view, 0); });
    });
    registry.add(QStringLiteral("duplicates-results-folded"), [](const QSize &) {
        return duplicatesPage(
            [](GalleryState &s) {
                s.setGroups(sampleGroups(false));
                s.setDup(ScanFlowState::results());
            },
            [](DuplicatesFlowView &view) {
                auto *list = view.currentScreen()->findChild<DuplicateGroupListView *>();
                // Collapses the first group once the list is built.
                list->groupModel()->setExpanded(0, false);
            });
    });
    registry.add(QStringLiteral("duplicates-results-nothing-selected"), [](const QSize &) {
        return duplicatesPage([](GalleryState &s) {
            auto groups = sampleGroups(false);
            // Clears every copy's selection, including those sampleGroups set.
            for (const auto &g : groups)
                for (const auto &item : g->items())
                    item->setSelected(false);
            s.setGroups(groups);
            s.setDup(ScanFlowState::results());
        });
    });
    registry.add(QStringLiteral("duplicates-none"), [](const QSize &) {
        // Results with no groups set.
        return duplicatesPage([](GalleryState &s) { s.setDup(ScanFlowState::results()); });
    });
    registry.add(QStringLiteral("duplicates-stopped"), [](const QSize &) {
        return duplicatesPage([](GalleryState &s) {
            // The stopped-early flag is set before the flow reaches results.
            s.setDupStopped(true);
            s.setDup(ScanFlowState::results());
        });
    });
    registry.add(QStringLiteral("duplicates-cleaning"), [](const QSize &) {
        return duplicatesPage([](GalleryState &s) {
            // Cleaning progress 0.4 on the photo's file name.
            s.setDupCleaning(QStringLiteral("IMG_4031.HEIC"), 0.4);
            s.setDup(ScanFlowState::cleaning());
        });
    });
    // 5,908,400,000 equals what sampleGroups(false) selects: one 5,900 MB ISO plus two
    // 4,200,000-byte photos.
    registry.add(QStringLiteral("duplicates-complete"), [](const QSize &) {
        return duplicatesPage(
            [](GalleryState &s) { s.setDup(ScanFlowState::complete(5'908'400'000)); });
    });
}
