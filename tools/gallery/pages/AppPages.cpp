// The program's own pages: the access gate's onboarding screen, the main layout with the
// sidebar's badges in each state, and every alert over the main layout.
#include "GalleryRegistry.h"

#include "app/AlertPresenter.h"
#include "app/AppAppearance.h"
#include "app/FullDiskAccessView.h"
#include "app/MainAlerts.h"
#include "app/MainLayout.h"
#include "app/SettingsView.h"
#include "app/Sidebar.h"
#include "model/DiskAccessManager.h"
#include "model/FolderAccessManager.h"
#include "platform/Bookmark.h"
#include "platform/FolderPicker.h"
#include "platform/Notifier.h"
#include "platform/SettingsStore.h"
#include "platform/UsageAnalytics.h"
#include "ui/common/Palette.h"
#include "viewmodel/EngineAdapters.h"
#include "viewmodel/Executor.h"
#include "viewmodel/ScannerViewModel.h"

#include <QFrame>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <memory>

namespace {

// Answers every request with no folders, so neither access manager built on it can gain a folder
// through a picker.
class NoPicker : public FolderPicker
{
public:
    std::optional<std::vector<std::string>> chooseFolders(const FolderPickerRequest &) override
    {
        return std::nullopt;
    }
};

// Discards every posted message.
class NoNotifier : public Notifier
{
public:
    void post(const QString &, const QString &, const QString &) override { }
};

// Both calls are empty, so no usage event is recorded by these pages.
class NoAnalytics : public UsageAnalytics
{
public:
    void start() override { }
    void logEvent(const QString &, const QVariantMap &) override { }
};

// A window's state on throwaway settings, owned by the page that shows it. Nothing scans: the
// badges are seeded straight into the sidebar.
class WindowState : public QObject
{
public:
    // The members below are constructed before this body runs, so their addresses are valid to
    // hand out here. The view model keeps pointers to them, and because it is declared last it is
    // destroyed first, before anything it points to. The object is a QObject child of the page, so
    // deleting the page deletes it too.
    explicit WindowState(QObject *parent)
        : QObject(parent)
    {
        ScannerServices services;
        services.scans = std::make_shared<EngineScans>(EngineScans::Settings {}, nullptr);
        services.cleaner = std::make_shared<EngineCleaner>();
        services.notifier = &notifier;
        services.usageEvents = &analytics;
        services.clock = &clock;
        services.settings = &reader;
        services.access = &bookmarks;
        services.executor = &executor;
        viewModel = std::make_unique<ScannerViewModel>(services, &folders);
        viewModel->setDiskAccessManager(&disk);
    }

    // Declared before settings because the store's path comes from this directory, and members are
    // initialised in declaration order. QTemporaryDir removes the directory when it is destroyed.
    QTemporaryDir dir;
    SettingsStore settings { dir.filePath(QStringLiteral("settings.json")) };
    Bookmark bookmarks;
    NoPicker picker;
    NoNotifier notifier;
    NoAnalytics analytics;
    SystemClock clock;
    // Reads through the store above, so it must follow it in declaration order.
    StoreSettingsReader reader { &settings };
    ThreadPoolExecutor executor { 1 };
    // Both managers share one store, one bookmark object and one picker, so a folder granted
    // through either is saved in the same settings file.
    FolderAccessManager folders { &settings, &bookmarks, &picker };
    DiskAccessManager disk { &settings, &bookmarks, &picker };
    std::unique_ptr<ScannerViewModel> viewModel;
};

// A page with the program's own palette and font, as the window has them.
QWidget *programPage()
{
    // Returned without a parent: callers either add it to a stage or return it from a builder.
    // Zero margins let the content reach the page's edges.
    auto *page = new QWidget;
    page->setPalette(AppAppearance::palette());
    page->setFont(AppAppearance::font());
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    return page;
}

// The page owns the other two: the layout through addWidget and the state through its QObject
// parent, so neither may be deleted on its own.
struct MainPage
{
    QWidget *page;
    MainLayout *layout;
    WindowState *state;
};

// The section goes to the view model before MainLayout is constructed; the facts go to the sidebar
// afterwards, since the sidebar is only reachable through the layout. All three pointers are
// returned so a builder can change the store or the section afterwards, as the settings-size page
// does.
MainPage mainLayoutPage(std::optional<SidebarSection> selected, const SidebarFacts &facts)
{
    QWidget *page = programPage();
    auto *state = new WindowState(page);
    state->viewModel->setSelectedSection(selected);
    // The page's own settings store: the Settings section draws itself only with one.
    auto *layout = new MainLayout(state->viewModel.get(), &state->disk, nullptr, page,
        { &state->settings, QStringLiteral("1.0"), QStringLiteral("1") });
    page->layout()->addWidget(layout);
    layout->sidebar()->setFacts(facts);
    return { page, layout, state };
}

// Only caches and node_modules have their flag set, and isDiskScanning is on, so those parts read
// as in progress while large files keeps a finished size. Sizes are decimal bytes: 8'400'000'000
// is 8.4 GB.
SidebarFacts scanningFacts()
{
    SidebarFacts facts;
    facts.caches = { true, 0 };
    facts.nodeModules = { true, 2'400'000'000 }; // over the last scan's results
    facts.largeFiles = { false, 8'400'000'000 };
    facts.isDiskScanning = true;
    facts.grantedFolderCount = 2;
    return facts;
}

// Every section has its flag cleared and a size in bytes, for instance 12'480'000'000 for caches,
// which the cleanup alert below reuses so the two match.
SidebarFacts resultFacts()
{
    SidebarFacts facts;
    facts.caches = { false, 12'480'000'000 };
    facts.nodeModules = { false, 2'400'000'000 };
    facts.projectScanner = { false, 842'300'000 };
    facts.largeFiles = { false, 8'400'000'000 };
    facts.duplicates = { false, 96'100'000 };
    facts.diskUsedSpace = 402'650'000'000;
    facts.grantedFolderCount = 3;
    return facts;
}

// Sets only diskUsedSpace, explicitly to 0, whereas the never-scanned page passes a plain
// SidebarFacts {}.
SidebarFacts zeroFacts()
{
    SidebarFacts facts; // every scan ended with nothing, or only zero-byte items
    facts.diskUsedSpace = 0;
    return facts;
}

// The main layout with an alert box drawn inside it, centred, where the window shows it.
class AlertStage : public QWidget
{
public:
    // The backdrop is a full main layout on the caches section with result facts. Reparenting that
    // page to this stage makes the stage delete it, and the WindowState with it.
    AlertStage(MainAlert alert, const CleanSelection &selection)
    {
        setPalette(AppAppearance::palette());
        setFont(AppAppearance::font());
        m_main = mainLayoutPage(SidebarSection::caches, resultFacts());
        m_main.page->setParent(this);
        // The frame stands in for the dialog window's own, which the gallery cannot draw.
        m_frame = new QFrame(this);
        m_frame->setFrameShape(QFrame::Box);
        m_frame->setAutoFillBackground(true);
        QPalette framePalette = m_frame->palette();
        // A plain box frame draws its line in the WindowText colour, so changing that role tints
        // the border with the hairline colour.
        framePalette.setColor(QPalette::WindowText, Palette::hairline());
        m_frame->setPalette(framePalette);
        auto *inside = new QVBoxLayout(m_frame);
        // The one-pixel margin keeps the message box from covering the frame's line.
        inside->setContentsMargins(1, 1, 1, 1);
        m_box = AlertPresenter::buildBox(MainAlerts::content(alert, selection), m_frame);
        // QMessageBox is a dialog and therefore a window by default; the Widget flag makes it draw
        // as an ordinary child inside the frame.
        m_box->setWindowFlags(Qt::Widget);
        m_box->setPalette(AppAppearance::palette());
        inside->addWidget(m_box);
    }

protected:
    // The main page is in no layout, so it is sized by hand to fill the stage. The frame keeps its
    // size hint and is centred: a 1000×700 stage with a 400×200 hint gives a frame whose top left
    // is at (300, 250). raise keeps it above the page.
    void resizeEvent(QResizeEvent *) override
    {
        m_main.page->setGeometry(rect());
        QRect frame(QPoint(0, 0), m_frame->sizeHint());
        frame.moveCenter(rect().center());
        m_frame->setGeometry(frame);
        m_frame->raise();
    }

private:
    // Pointers into widgets owned, through their parents, by this stage.
    MainPage m_main {};
    QFrame *m_frame = nullptr; // owned by this widget
    QMessageBox *m_box = nullptr; // owned by m_frame
};

QWidget *alertPage(MainAlert alert, const CleanSelection &selection)
{
    return new AlertStage(alert, selection);
}

} // namespace

// Every builder ignores the size it is given, and add registers each one with the Window frame.
void registerAppPages(GalleryRegistry &registry)
{
    // The whole window's pages: the gate and the main layout with its sidebar and alerts.
    const auto add = [&registry](const QString &name, GalleryRegistry::Builder build) {
        registry.add(name, std::move(build), GalleryRegistry::Frame::Window);
    };
    add(QStringLiteral("app-gate-onboarding"), [](const QSize &) {
        // The state is a child of the page, so the access managers and analytics handed to the
        // view live as long as it does; both callbacks do nothing.
        QWidget *page = programPage();
        auto *state = new WindowState(page);
        page->layout()->addWidget(new FullDiskAccessView(
            state->disk, state->folders, state->analytics, [] {}, [] {}));
        return page;
    });
    add(QStringLiteral("app-main-never-scanned"),
        [](const QSize &) { return mainLayoutPage(SidebarSection::caches, SidebarFacts {}).page; });
    add(QStringLiteral("app-main-scanning"), [](const QSize &) {
        return mainLayoutPage(SidebarSection::nodeModules, scanningFacts()).page;
    });
    add(QStringLiteral("app-main-results"), [](const QSize &) {
        return mainLayoutPage(SidebarSection::largeFiles, resultFacts()).page;
    });
    add(QStringLiteral("app-main-zero-results"),
        [](const QSize &) { return mainLayoutPage(SidebarSection::duplicates, zeroFacts()).page; });
    add(QStringLiteral("app-main-no-section"),
        [](const QSize &) { return mainLayoutPage(std::nullopt, resultFacts()).page; });
    add(QStringLiteral("app-main-settings"),
        [](const QSize &) { return mainLayoutPage(SidebarSection::settings, resultFacts()).page; });
    add(QStringLiteral("app-main-settings-size-not-offered"), [](const QSize &) {
        // The page starts with no section so that 75 can be written to the page's own store first;
        // Settings is selected only after the write.
        const MainPage main = mainLayoutPage(std::nullopt, resultFacts());
        main.state->settings.setInteger(SettingsView::LargeFilesMinSizeKey, 75);
        main.state->viewModel->setSelectedSection(SidebarSection::settings);
        return main.page;
    });
    add(QStringLiteral("app-alert-confirm-cleanup"), [](const QSize &) {
        // The byte total equals the caches size in resultFacts, so the alert and the sidebar
        // behind it agree.
        return alertPage(MainAlert::CleanCaches, { 0, 12'480'000'000 });
    });
    add(QStringLiteral("app-alert-confirm-cleanup-not-only-caches"), [](const QSize &) {
        CleanSelection selection { 0, 15'940'000'000 };
        // Each name and path pair must be one nonCacheContent has an entry for, because its result
        // is dereferenced without a check; two pairs use an empty path and the third a docker:
        // path.
        for (const auto &[name, path] : { std::pair { "pipx venvs", "" },
                 std::pair { "Conda envs", "" }, std::pair { "Volumes", "docker:volumes" } })
            selection.nonCache.push_back(*PathConstants::nonCacheContent(name, path));
        return alertPage(MainAlert::CleanCaches, selection);
    });
    add(QStringLiteral("app-alert-delete-node-modules"), [](const QSize &) {
        return alertPage(MainAlert::CleanNodeModules, { 2, 1'234'567'890 });
    });
    add(QStringLiteral("app-alert-delete-node-modules-global-install"), [](const QSize &) {
        // Here the third member is set and globalInstalls names one folder; the next page sets the
        // same with a smaller count and size.
        CleanSelection selection { 3, 1'312'400'000, true };
        selection.globalInstalls = { QStringLiteral("~/.npm-global/lib/node_modules") };
        return alertPage(MainAlert::CleanNodeModules, selection);
    });
    add(QStringLiteral("app-alert-delete-node-modules-project-and-global"), [](const QSize &) {
        CleanSelection selection { 2, 96'400'000, true };
        selection.globalInstalls = { QStringLiteral("~/.npm-global/lib/node_modules") };
        return alertPage(MainAlert::CleanNodeModules, selection);
    });
    add(QStringLiteral("app-alert-delete-node-modules-editor-install"), [](const QSize &) {
        CleanSelection selection { 3, 938'600'000, true };
        // Instead of globalInstalls, this selection lists two folders in toolInstalls.
        selection.toolInstalls = { QStringLiteral("~/.config/coc/extensions/node_modules"),
            QStringLiteral("~/.local/share/nvim/mason/packages/typescript-language-server/"
                           "node_modules") };
        return alertPage(MainAlert::CleanNodeModules, selection);
    });
    add(QStringLiteral("app-alert-clean-project-caches"), [](const QSize &) {
        return alertPage(MainAlert::CleanProjects, { 14, 842'300'000 });
    });
    add(QStringLiteral("app-alert-delete-large-files"), [](const QSize &) {
        return alertPage(MainAlert::CleanLargeFiles, { 1, 4'700'000'000 });
    });
    add(QStringLiteral("app-alert-delete-duplicate-files"), [](const QSize &) {
        return alertPage(MainAlert::CleanDuplicates, { 3, 96'100'000 });
    });
    add(QStringLiteral("app-alert-no-disk-access"),
        [](const QSize &) { return alertPage(MainAlert::NoDiskAccess, {}); });
}
