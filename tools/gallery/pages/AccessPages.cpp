/*
 * Builds the gallery's pages for the folder-access, full-disk onboarding and settings screens from
 * seeded state, with no real folders, pickers or analytics. Each page is an AccessStage: a widget
 * owning a settings file in a temporary folder, the folder and disk access managers, and fakes for
 * bookmarks, the folder picker, file-manager reveal and analytics. seed writes granted folders and
 * exclusions into the settings as JSON and has the manager restore them, so each row resolves
 * through SeededBookmarks to the state the page asks for. Confirmation pages open the screen's
 * box, grab its picture and draw it over the dimmed page through DimOverlay.
 */
#include "GalleryRegistry.h"

#include "app/AppAppearance.h"
#include "app/FolderAccessView.h"
#include "app/FullDiskAccessView.h"
#include "app/SettingsView.h"
#include "model/AccessJson.h"
#include "model/DiskAccessManager.h"
#include "model/FolderAccessManager.h"
#include "platform/Bookmark.h"
#include "platform/FileManagerReveal.h"
#include "platform/FolderPicker.h"
#include "platform/SettingsStore.h"
#include "platform/UsageAnalytics.h"

#include <QAbstractButton>
#include <QApplication>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QPainter>
#include <QPointer>
#include <QTemporaryDir>

#include <map>
#include <memory>

namespace {

// The seeded home folder of every picture, so the "~" paths read the same on every machine.
const std::string Home = "/home/ann";

// What a restore finds for a seeded folder.
enum class Found { Fresh, StaleKept, Gone };

// Bookmarks that resolve as the page says, with no folder on disk behind them. A stale bookmark
// cannot be renewed, so it stays stale.
class SeededBookmarks : public Bookmark
{
public:
    // Per-path outcome the seed chooses; a path with no entry here fails to resolve, as Gone does.
    std::map<std::string, Found> found;

    // Refuses a bookmark for a StaleKept path and reports an error, so renewing after a restore
    // fails and the folder stays stale; any other path gets an encoded bookmark.
    std::optional<QByteArray> create(const std::string &path, QString *error) override
    {
        if (found.count(path) && found.at(path) == Found::StaleKept) {
            if (error)
                *error = QStringLiteral("seeded");
            return std::nullopt;
        }
        return encode({ path, 1, 1 });
    }
    std::optional<ResolvedBookmark> resolve(const QByteArray &data) override
    {
        // Undecodable data, an unseeded path or a Gone folder resolve to nothing; Fresh resolves
        // as current and StaleKept as stale, both to the seeded path.
        const auto contents = decode(data);
        if (!contents || !found.count(contents->path) || found.at(contents->path) == Found::Gone)
            return std::nullopt;
        return ResolvedBookmark { contents->path, found.at(contents->path) == Found::StaleKept };
    }
    // Access always succeeds, since nothing on disk is read.
    bool startAccessing(const std::string &) override { return true; }
    void stopAccessing(const std::string &) override { }
};

class NoPicker : public FolderPicker
{
public:
    // Returns no choice for every request, so no picker ever opens.
    std::optional<std::vector<std::string>> chooseFolders(const FolderPickerRequest &) override
    {
        return std::nullopt;
    }
};

// Reveal and open do nothing.
class NoReveal : public FileManagerReveal
{
public:
    void selectItem(const std::string &) override { }
    void openFolder(const std::string &) override { }
};

class NoAnalytics : public UsageAnalytics
{
public:
    void start() override { }
    void logEvent(const QString &, const QVariantMap &) override { }
};

// The window darkened under a dialog, with the dialog's picture a third of the way down.
class DimOverlay : public QWidget
{
public:
    DimOverlay(QPixmap dialog, QWidget *parent)
        : QWidget(parent)
        , m_dialog(std::move(dialog))
    {
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        // Black at alpha 90 of 255 darkens the screen; the dialog is centred across and set a
        // third of the spare height down, so a 400x200 dialog on an 800x600 page lands at (200,
        // 133). deviceIndependentSize divides the grab's pixels by its device pixel ratio, so a
        // high-DPI picture is placed at its logical size.
        painter.fillRect(rect(), QColor(0, 0, 0, 90));
        const QSize size = m_dialog.deviceIndependentSize().toSize();
        painter.drawPixmap((width() - size.width()) / 2, (height() - size.height()) / 3, m_dialog);
    }

private:
    QPixmap m_dialog;
};

struct SeededFolder
{
    std::string path;
    Found found;
};

// A page holding everything a screen needs, on a settings file of its own. The gallery gives it
// the detail area's size (onboarding: the whole window's).
class AccessStage : public QWidget
{
public:
    // Members are built in declaration order: m_dir exists before the settings file is made inside
    // it, and the bookmarks and picker the managers point at are built before the managers and
    // destroyed after them.
    AccessStage()
        : m_settings(std::make_unique<SettingsStore>(m_dir.filePath(QStringLiteral("s.json"))))
        , m_folders(
              std::make_unique<FolderAccessManager>(m_settings.get(), &m_bookmarks, &m_picker))
        , m_disk(std::make_unique<DiskAccessManager>(m_settings.get(), &m_bookmarks, &m_picker))
        , m_layout(new QHBoxLayout(this))
    {
        m_layout->setContentsMargins(0, 0, 0, 0);
        // The program's own palette and font, as the window has them.
        setPalette(AppAppearance::palette());
        setFont(AppAppearance::font());
    }

    // Without this the managers, being members, would be destroyed before QWidget's destructor
    // deletes the child screens that refer to them.
    ~AccessStage() override
    {
        // The screens hold the managers: they go first.
        qDeleteAll(findChildren<QWidget *>(Qt::FindDirectChildrenOnly));
    }

    // Order matters: the Found values go into the fake bookmarks first because restoring resolves
    // each bookmark, and the JSON must be in the settings before restoreGrantedFolders and
    // restoreExcludedPaths read it.
    void seed(const std::vector<SeededFolder> &granted, const std::vector<std::string> &excluded)
    {
        QJsonArray grants;
        for (const SeededFolder &folder : granted) {
            m_bookmarks.found[folder.path] = folder.found;
            // Each grant gets a new UUID, a bookmark for its path, and the path's last component
            // as its name: "/home/ann/projects" is named "projects".
            GrantedFolder entry { QUuid::createUuid(), Bookmark::encode({ folder.path, 1, 1 }),
                folder.path.substr(folder.path.rfind('/') + 1), folder.path };
            grants.append(entry.toJson());
        }
        m_settings->setData(
            FolderAccessManager::GrantedFoldersKey, AccessJson::encodeArray(grants));
        QJsonArray exclusions;
        for (const std::string &path : excluded)
            exclusions.append(
                ExcludedPath { QUuid::createUuid(), path, path.substr(path.rfind('/') + 1) }
                    .toJson());
        m_settings->setData(
            FolderAccessManager::ExcludedPathsKey, AccessJson::encodeArray(exclusions));
        m_folders->restoreGrantedFolders();
        m_folders->restoreExcludedPaths();
    }

    void grantDisk(const std::string &path)
    {
        // Marked Fresh first so saveBookmark can create a bookmark, which restoreAccess then
        // resolves back as granted.
        m_bookmarks.found[path] = Found::Fresh;
        m_disk->saveBookmark(path);
        m_disk->restoreAccess();
    }

    SettingsStore &settings() { return *m_settings; }
    FolderAccessManager &folders() { return *m_folders; }
    DiskAccessManager &disk() { return *m_disk; }
    NoReveal &reveal() { return m_reveal; }
    NoAnalytics &analytics() { return m_analytics; }

    // The layout reparents the screen to the stage, so the destructor finds it among the direct
    // children.
    void show(QWidget *screen) { m_layout->addWidget(screen); }

    // Puts an open confirmation over the page as the window shows it: centred on the dimmed
    // screen. The box is drawn as it renders on its own; it is a window of its own in the program.
    void showOver(QMessageBox *box)
    {
        // A null box leaves the page as it is.
        if (!box)
            return;
        box->setPalette(AppAppearance::palette()); // the program sets it for every window
        // Shown and processed once so it lays out and paints before the grab; it is hidden again
        // and only its picture is kept.
        box->show();
        QApplication::processEvents();
        m_dim = new DimOverlay(box->grab(), this);
        box->hide();
    }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QWidget::resizeEvent(event);
        // The overlay is created with no size; it is only placed over the whole stage, raised
        // above the screen and shown once the stage gets its size from the gallery.
        if (m_dim) {
            m_dim->setGeometry(rect());
            m_dim->raise();
            m_dim->show();
        }
    }

private:
    QTemporaryDir m_dir;
    SeededBookmarks m_bookmarks;
    NoPicker m_picker;
    NoReveal m_reveal;
    NoAnalytics m_analytics;
    std::unique_ptr<SettingsStore> m_settings;
    std::unique_ptr<FolderAccessManager> m_folders;
    std::unique_ptr<DiskAccessManager> m_disk;
    QHBoxLayout *m_layout; // owned by this widget
    QWidget *m_dim = nullptr; // owned by this widget
};

AccessStage *folderAccessPage(
    const std::vector<SeededFolder> &granted, const std::vector<std::string> &excluded)
{
    auto *stage = new AccessStage;
    stage->seed(granted, excluded);
    stage->show(new FolderAccessView(stage->folders(), stage->reveal(), Home));
    return stage;
}

// One folder in each restore state, plus a fresh folder whose path is longer than a row.
const std::vector<SeededFolder> EveryGrantState {
    { Home + "/projects", Found::Fresh },
    { Home + "/work/client-app", Found::StaleKept },
    { "/mnt/backup/old-projects", Found::Gone },
    { "/srv/build-cache/very/deep/folder/structure/that/keeps/going/and/going/until/it/is/"
      "much/too/long/for/the/row",
        Found::Fresh },
};

// One exclusion under the home folder and one outside it.
const std::vector<std::string> SomeExclusions {
    Home + "/projects/vendor",
    "/opt/toolchains",
};

// withDisk grants the whole disk at "/"; a stored size is written before SettingsView is built, so
// the view starts from it.
AccessStage *settingsPage(bool withDisk, std::optional<std::int64_t> storedSize)
{
    auto *stage = new AccessStage;
    if (withDisk)
        stage->grantDisk("/");
    if (storedSize)
        stage->settings().setInteger(SettingsView::LargeFilesMinSizeKey, *storedSize);
    auto *view = new SettingsView(stage->disk(), stage->folders(), stage->settings(),
        QStringLiteral("0.1.0"), QStringLiteral("1"));
    stage->show(view);
    return stage;
}

} // namespace

void registerAccessPages(GalleryRegistry &registry)
{
    // Onboarding takes the whole window, without the sidebar.
    registry.add(
        QStringLiteral("access-onboarding"),
        [](const QSize &) {
            auto *stage = new AccessStage;
            // Both trailing callbacks are empty lambdas.
            stage->show(new FullDiskAccessView(
                stage->disk(), stage->folders(), stage->analytics(), [] {}, [] {}));
            return stage;
        },
        GalleryRegistry::Frame::Window);
    registry.add(QStringLiteral("access-folders-empty"),
        [](const QSize &) { return folderAccessPage({}, {}); });
    registry.add(QStringLiteral("access-folders-rows"),
        [](const QSize &) { return folderAccessPage(EveryGrantState, SomeExclusions); });
    registry.add(QStringLiteral("access-folders-remove-folder"), [](const QSize &) {
        AccessStage *stage = folderAccessPage(EveryGrantState, SomeExclusions);
        auto *view = stage->findChild<FolderAccessView *>();
        // Opens the confirmation for the first granted folder; showOver then draws that box over
        // the dimmed page.
        view->askToRemoveFolder(stage->folders().grantedFolders().front());
        stage->showOver(view->confirmation());
        return stage;
    });
    registry.add(QStringLiteral("access-folders-remove-exclusion"), [](const QSize &) {
        AccessStage *stage = folderAccessPage(EveryGrantState, SomeExclusions);
        auto *view = stage->findChild<FolderAccessView *>();
        view->askToRemoveExclusion(stage->folders().excludedPaths().front());
        stage->showOver(view->confirmation());
        return stage;
    });
    registry.add(QStringLiteral("access-settings-no-access"),
        [](const QSize &) { return settingsPage(false, std::nullopt); });
    registry.add(QStringLiteral("access-settings-granted"),
        [](const QSize &) { return settingsPage(true, 1024); });
    registry.add(QStringLiteral("access-settings-unoffered-size"),
        [](const QSize &) { return settingsPage(false, 75); });
    registry.add(QStringLiteral("access-settings-revoke"), [](const QSize &) {
        AccessStage *stage = settingsPage(true, std::nullopt);
        auto *view = stage->findChild<SettingsView *>();
        // The revoke button is found by its object name and clicked, as a user would, to open the
        // confirmation.
        view->findChild<QAbstractButton *>(QStringLiteral("revokeButton"))->click();
        stage->showOver(view->confirmation());
        return stage;
    });
}
