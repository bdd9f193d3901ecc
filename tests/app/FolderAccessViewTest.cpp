#include "ScreenFixture.h"

#include "../platform/PrivateBus.h"
#include "app/FolderAccessView.h"
#include "app/FolderRows.h"
#include "platform/FileManagerReveal.h"
#include "support/ScreenFit.h"
#include "support/TempTree.h"
#include "ui/common/ActionButtons.h"
#include "ui/common/Palette.h"

#include <QDBusContext>
#include <QLabel>
#include <QMessageBox>
#include <QStringList>

#include <optional>

using namespace std::chrono_literals;

namespace {

// Records what the screen asks of the file manager.
class RecordingReveal : public FileManagerReveal
{
public:
    std::vector<std::string> selected;
    std::vector<std::string> opened;

    void selectItem(const std::string &path) override { selected.push_back(path); }
    void openFolder(const std::string &path) override { opened.push_back(path); }
};

class FolderAccess : public ScreenTest
{
protected:
    std::unique_ptr<FolderAccessView> build()
    {
        auto view = std::make_unique<FolderAccessView>(*folders, reveal, tree.root());
        view->resize(700, 600);
        view->show();
        return view;
    }

    // Grants the folders below the tree, as the dialog would give them.
    void grant(const std::vector<std::string> &relative)
    {
        std::vector<std::string> paths;
        for (const std::string &name : relative) {
            tree.dir(name);
            paths.push_back(tree.path(name));
        }
        picker.answers.push_back(paths);
        folders->grantFolders();
    }

    void exclude(const std::vector<std::string> &relative)
    {
        std::vector<std::string> paths;
        for (const std::string &name : relative) {
            tree.dir(name);
            paths.push_back(tree.path(name));
        }
        picker.answers.push_back(paths);
        folders->excludeDirectories();
    }

    static QStringList grantedNames(const FolderAccessManager &manager)
    {
        QStringList names;
        for (const GrantedFolder &folder : manager.grantedFolders())
            names << QString::fromStdString(folder.displayName);
        return names;
    }

    static QStringList excludedNames(const FolderAccessManager &manager)
    {
        QStringList names;
        for (const ExcludedPath &path : manager.excludedPaths())
            names << QString::fromStdString(path.displayName);
        return names;
    }

    template <typename Row> static QList<Row *> rows(const QWidget *view)
    {
        QList<Row *> result = shown<Row>(view);
        std::sort(result.begin(), result.end(), [](Row *a, Row *b) {
            return a->mapTo(a->window(), QPoint()).y() < b->mapTo(b->window(), QPoint()).y();
        });
        return result;
    }

    static QWidget *named(const QWidget *view, const QString &name)
    {
        for (QWidget *child : shown<QWidget>(view)) {
            if (child->objectName() == name)
                return child;
        }
        return nullptr;
    }

    TempTree tree;
    RecordingReveal reveal;
};

TEST_F(FolderAccess, EmptyListsShowBothEmptyBoxesAndZeroCounts)
{
    auto view = build();
    EXPECT_NE(named(view.get(), QStringLiteral("grantedFoldersEmpty")), nullptr);
    EXPECT_NE(named(view.get(), QStringLiteral("excludedDirectoriesEmpty")), nullptr);
    EXPECT_TRUE(rows<EntryRow>(view.get()).isEmpty());
    EXPECT_EQ(view->countsLabel()->text(), QStringLiteral("0 granted, 0 excluded"));
    auto *grantButton
        = view->findChild<PrimaryActionButton *>(QStringLiteral("grantFolderAccessButton"));
    auto *excludeButton
        = view->findChild<SecondaryActionButton *>(QStringLiteral("excludeDirectoryButton"));
    ASSERT_NE(grantButton, nullptr);
    ASSERT_NE(excludeButton, nullptr);
    EXPECT_TRUE(grantButton->isEnabled());
    EXPECT_TRUE(excludeButton->isEnabled());

    QStringList texts;
    for (const QLabel *label : shown<QLabel>(view.get()))
        texts << label->text();
    EXPECT_TRUE(texts.contains(
        QStringLiteral("No folders granted yet. Grant access to directories you want to scan.")));
    EXPECT_TRUE(texts.contains(
        QStringLiteral("No exclusions. All granted directories will be fully scanned.")));
}

// Shown first at the size the window gives the section, at its default and smallest size: the
// counts stand whole on one line, clear of the buttons, and the buttons stay whole.
TEST_F(FolderAccess, TheCountsShowWholeAtBothWindowSizesFromTheFirstShow)
{
    grant({ "alpha", "beta", "gamma", "delta" });
    exclude({ "alpha/vendor", "beta/dist" });
    for (const QSize &size :
        { ScreenFit::sectionAtDefaultWindow(), ScreenFit::sectionAtSmallestWindow() }) {
        FolderAccessView view(*folders, reveal, tree.root());
        view.resize(size);
        view.show();
        QCoreApplication::processEvents();
        const std::string at = std::to_string(size.width()) + "x" + std::to_string(size.height());
        EXPECT_EQ(view.size(), size) << at;
        const QLabel *counts = view.countsLabel();
        EXPECT_EQ(counts->text().toStdString(), "4 granted, 2 excluded") << at;
        EXPECT_GE(counts->width(), counts->fontMetrics().horizontalAdvance(counts->text())) << at;
        EXPECT_EQ(ScreenFit::childrenOutsideTheirParents(view), QStringList()) << at;
        const QRect shownCounts = ScreenFit::visibleRect(*counts, view);
        for (const char *name : { "excludeDirectoryButton", "grantFolderAccessButton" }) {
            const auto *button = view.findChild<CapsuleButton *>(QLatin1String(name));
            ASSERT_NE(button, nullptr) << name;
            const QRect capsule = ScreenFit::visibleRect(*button, view);
            EXPECT_EQ(capsule.size(), button->capsuleSize()) << name << " at " << at;
            EXPECT_FALSE(capsule.intersects(shownCounts)) << name << " at " << at;
        }
    }
}

TEST_F(FolderAccess, TheButtonsOpenTheDialogsAndTheListsFollowAtOnce)
{
    auto view = build();
    tree.dir("app");
    tree.dir("app/vendor");
    picker.answers.push_back(std::vector<std::string> { tree.path("app") });
    view->findChild<PrimaryActionButton *>(QStringLiteral("grantFolderAccessButton"))->click();
    ASSERT_EQ(picker.requests.size(), 1u);
    EXPECT_EQ(picker.requests[0].title, QStringLiteral("Grant Folder Access"));
    EXPECT_TRUE(picker.requests[0].allowsMultipleSelection);
    EXPECT_TRUE(picker.requests[0].showsHiddenFiles);

    picker.answers.push_back(std::vector<std::string> { tree.path("app/vendor") });
    view->findChild<SecondaryActionButton *>(QStringLiteral("excludeDirectoryButton"))->click();
    ASSERT_EQ(picker.requests.size(), 2u);
    EXPECT_EQ(picker.requests[1].title, QStringLiteral("Exclude Directories"));
    settle();

    ASSERT_EQ(rows<FolderRow>(view.get()).size(), 1);
    ASSERT_EQ(rows<ExcludedRow>(view.get()).size(), 1);
    EXPECT_EQ(named(view.get(), QStringLiteral("grantedFoldersEmpty")), nullptr);
    EXPECT_EQ(view->countsLabel()->text(), QStringLiteral("1 granted, 1 excluded"));

    // A cancelled dialog changes nothing.
    view->findChild<PrimaryActionButton *>(QStringLiteral("grantFolderAccessButton"))->click();
    settle();
    EXPECT_EQ(rows<FolderRow>(view.get()).size(), 1);
}

struct CountsCase
{
    std::size_t granted;
    std::size_t excluded;
    const char *text;
};

class CountsText : public ::testing::TestWithParam<CountsCase>
{
};

TEST_P(CountsText, NamesBothListsInFull)
{
    EXPECT_EQ(FolderAccessView::countsText(GetParam().granted, GetParam().excluded),
        QString::fromUtf8(GetParam().text));
}

INSTANTIATE_TEST_SUITE_P(Counts, CountsText,
    ::testing::Values(CountsCase { 0, 0, "0 granted, 0 excluded" },
        CountsCase { 1, 0, "1 granted, 0 excluded" }, CountsCase { 0, 1, "0 granted, 1 excluded" },
        CountsCase { 2, 3, "2 granted, 3 excluded" },
        CountsCase { 12345, 1000, "12345 granted, 1000 excluded" }));

struct LookCase
{
    const char *name;
    bool isStale;
    bool isReachable;
    const char *symbol;
    bool amber; // amber then orange; else red then gray
    FolderStatusMark mark;
};

class FolderRowLooks : public ::testing::TestWithParam<LookCase>
{
};

TEST_P(FolderRowLooks, FollowTheBookmarkState)
{
    const LookCase &c = GetParam();
    GrantedFolder folder { QUuid::createUuid(), {}, "projects", "/home/ann/projects" };
    folder.isStale = c.isStale;
    folder.isReachable = c.isReachable;
    const FolderRowLook look = folderRowLook(folder);
    EXPECT_EQ(look.symbol, QString::fromUtf8(c.symbol));
    ASSERT_EQ(look.colors.size(), 2);
    EXPECT_EQ(look.colors.first(), c.amber ? Palette::accentAmber() : Palette::accentRed());
    EXPECT_EQ(look.mark, c.mark);
}

INSTANTIATE_TEST_SUITE_P(States, FolderRowLooks,
    ::testing::Values(
        LookCase { "Reachable", false, true, "folder.fill", true, FolderStatusMark::Reachable },
        LookCase { "StaleReachable", true, true, "folder.fill", true, FolderStatusMark::Stale },
        LookCase { "StaleUnreachable", true, false, "folder.fill.badge.questionmark", false,
            FolderStatusMark::Stale },
        LookCase { "Unreachable", false, false, "folder.fill.badge.questionmark", false,
            FolderStatusMark::Unreachable }),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(FolderAccess, RowsShowReachableAndGoneFoldersAfterARestoreAndCountThemAll)
{
    grant({ "kept", "gone" });
    exclude({ "kept/vendor" });
    tree.remove("gone");
    restart();
    auto view = build();
    const auto folderRows = rows<FolderRow>(view.get());
    ASSERT_EQ(folderRows.size(), 2);
    EXPECT_NE(named(folderRows[0], QStringLiteral("statusMark-reachable")), nullptr);
    // A folder that no longer resolves is unreachable and stale: the stale mark wins.
    EXPECT_NE(named(folderRows[1], QStringLiteral("statusMark-stale")), nullptr);
    EXPECT_EQ(named(folderRows[1], QStringLiteral("statusMark-unreachable")), nullptr);
    EXPECT_EQ(view->countsLabel()->text(), QStringLiteral("2 granted, 1 excluded"));

    // The rows show the entries' names and paths with the home folder as "~".
    const auto names = [](const QWidget *row) {
        return row->findChild<QLabel *>(QStringLiteral("entryName"))->text();
    };
    EXPECT_EQ(names(folderRows[0]), QStringLiteral("kept"));
    EXPECT_EQ(names(rows<ExcludedRow>(view.get()).front()), QStringLiteral("vendor"));
    EXPECT_EQ(folderRows[0]->removeButton()->toolTip(), QStringLiteral("Remove access"));
    EXPECT_EQ(rows<ExcludedRow>(view.get()).front()->removeButton()->toolTip(),
        QStringLiteral("Remove exclusion"));
}

struct PathCase
{
    const char *name;
    const char *home;
    const char *path;
    const char *shown;
};

class ShownPath : public ::testing::TestWithParam<PathCase>
{
};

TEST_P(ShownPath, ShortensTheHomeFolderOnlyAtAPathBoundary)
{
    EXPECT_EQ(
        shownEntryPath(GetParam().path, GetParam().home), QString::fromUtf8(GetParam().shown));
}

INSTANTIATE_TEST_SUITE_P(Paths, ShownPath,
    ::testing::Values(PathCase { "Home", "/home/ann", "/home/ann", "~" },
        PathCase { "BelowHome", "/home/ann", "/home/ann/projects/app", "~/projects/app" },
        PathCase {
            "SiblingSharingAPrefix", "/home/ann", "/home/anna/projects", "/home/anna/projects" },
        PathCase { "Outside", "/home/ann", "/srv/build", "/srv/build" },
        PathCase { "WholeDiskExclusion", "/home/ann", "", "/" },
        PathCase { "RootHomeShortensNothing", "/", "/srv/build", "/srv/build" }),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(FolderAccess, RemovingAFolderAsksThenRemovesExactlyThatOneForGood)
{
    grant({ "alpha", "beta", "gamma" });
    auto view = build();
    auto folderRows = rows<FolderRow>(view.get());
    ASSERT_EQ(folderRows.size(), 3);
    const QUuid betaId = folders->grantedFolders()[1].id;

    folderRows[1]->removeButton()->click();
    ASSERT_TRUE(view->folderToRemove());
    EXPECT_EQ(view->folderToRemove()->id, betaId);
    QMessageBox *box = view->confirmation();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text(), QStringLiteral("Remove Folder Access?"));
    EXPECT_EQ(box->informativeText(),
        QStringLiteral("Quillbay will no longer be able to access \"beta\".\nYou can re-grant "
                       "access at any time."));
    EXPECT_EQ(grantedNames(*folders), (QStringList { "alpha", "beta", "gamma" }))
        << "asking removes nothing";

    confirmationButton(box, QStringLiteral("Remove"))->click();
    settle();
    EXPECT_FALSE(view->folderToRemove());
    EXPECT_EQ(view->confirmation(), nullptr);
    EXPECT_EQ(grantedNames(*folders), (QStringList { "alpha", "gamma" }));
    EXPECT_EQ(rows<FolderRow>(view.get()).size(), 2);
    EXPECT_EQ(view->countsLabel()->text(), QStringLiteral("2 granted, 0 excluded"));

    view.reset();
    restart();
    EXPECT_EQ(grantedNames(*folders), (QStringList { "alpha", "gamma" }));
}

TEST_F(FolderAccess, CancellingOrClosingTheConfirmationKeepsTheEntry)
{
    grant({ "alpha" });
    exclude({ "alpha/cache" });
    auto view = build();

    rows<FolderRow>(view.get()).front()->removeButton()->click();
    confirmationButton(view->confirmation(), QStringLiteral("Cancel"))->click();
    EXPECT_FALSE(view->folderToRemove());
    EXPECT_EQ(view->confirmation(), nullptr);

    rows<ExcludedRow>(view.get()).front()->removeButton()->click();
    ASSERT_NE(view->confirmation(), nullptr);
    view->confirmation()->reject(); // Escape or the close button
    EXPECT_FALSE(view->exclusionToRemove());
    settle();

    EXPECT_EQ(grantedNames(*folders), QStringList { "alpha" });
    EXPECT_EQ(excludedNames(*folders), QStringList { "cache" });
    restart();
    EXPECT_EQ(grantedNames(*folders), QStringList { "alpha" });
    EXPECT_EQ(excludedNames(*folders), QStringList { "cache" });
}

TEST_F(FolderAccess, RemovingAnExclusionAsksThenRemovesExactlyThatOneForGood)
{
    exclude({ "one", "two" });
    auto view = build();
    rows<ExcludedRow>(view.get())[0]->removeButton()->click();
    ASSERT_TRUE(view->exclusionToRemove());
    QMessageBox *box = view->confirmation();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text(), QStringLiteral("Remove Exclusion?"));
    EXPECT_EQ(
        box->informativeText(), QStringLiteral("\"one\" will be included in future scans again."));
    confirmationButton(box, QStringLiteral("Remove"))->click();
    settle();
    EXPECT_EQ(excludedNames(*folders), QStringList { "two" });
    view.reset();
    restart();
    EXPECT_EQ(excludedNames(*folders), QStringList { "two" });
}

TEST_F(FolderAccess, RemovingTheLastFolderBringsBackTheEmptyBox)
{
    grant({ "only" });
    auto view = build();
    EXPECT_EQ(named(view.get(), QStringLiteral("grantedFoldersEmpty")), nullptr);
    rows<FolderRow>(view.get()).front()->removeButton()->click();
    confirmationButton(view->confirmation(), QStringLiteral("Remove"))->click();
    settle();
    EXPECT_NE(named(view.get(), QStringLiteral("grantedFoldersEmpty")), nullptr);
    EXPECT_TRUE(rows<FolderRow>(view.get()).isEmpty());
}

TEST_F(FolderAccess, NamesInTheConfirmationAreNeverMarkup)
{
    grant({ "<b>bold</b>" });
    auto view = build();
    rows<FolderRow>(view.get()).front()->removeButton()->click();
    QMessageBox *box = view->confirmation();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->textFormat(), Qt::PlainText);
    for (const QLabel *label : box->findChildren<QLabel *>()) {
        if (label->text().contains(QStringLiteral("<b>"))) {
            EXPECT_EQ(label->textFormat(), Qt::PlainText) << label->text().toStdString();
        }
    }
    confirmationButton(box, QStringLiteral("Cancel"))->click();
}

TEST_F(FolderAccess, RevealOpensTheEntrysFolderNeverItsParent)
{
    grant({ "projects" });
    exclude({ "projects/build" });
    auto view = build();
    rows<FolderRow>(view.get()).front()->revealButton()->click();
    rows<ExcludedRow>(view.get()).front()->revealButton()->click();
    EXPECT_EQ(reveal.opened,
        (std::vector<std::string> { tree.path("projects"), tree.path("projects/build") }));
    EXPECT_TRUE(reveal.selected.empty());
}

// The desktop's file manager on a private bus: records what it is asked to show.
class FakeFileManager : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")

public:
    std::vector<std::pair<QString, QStringList>> calls;

public slots:
    void ShowItems(const QStringList &uris, const QString &)
    {
        calls.emplace_back(QStringLiteral("ShowItems"), uris);
    }
    void ShowFolders(const QStringList &uris, const QString &)
    {
        calls.emplace_back(QStringLiteral("ShowFolders"), uris);
    }
};

TEST_F(FolderAccess, RevealAsksTheFileManagerToShowTheFolderByItsFileUri)
{
    TempTree busTree { TempTree::Holds::Sockets };
    PrivateBus bus(busTree);
    if (!bus.isRunning())
        GTEST_SKIP() << "dbus-daemon is not available";
    QDBusConnection server = bus.connect(QStringLiteral("quillbay-test-access-file-manager"));
    FakeFileManager fileManager;
    ASSERT_TRUE(server.registerObject(QStringLiteral("/org/freedesktop/FileManager1"), &fileManager,
        QDBusConnection::ExportAllSlots));
    ASSERT_TRUE(server.registerService(QStringLiteral("org.freedesktop.FileManager1")));
    QList<QUrl> fallback;
    DBusFileManagerReveal dbusReveal(
        bus.connect(QStringLiteral("quillbay-test-access-client")),
        [&fallback](const QUrl &folder) { fallback << folder; }, 10s);

    grant({ "my projects #1" });
    FolderAccessView view(*folders, dbusReveal, "/nonexistent-home");
    view.show();
    rows<FolderRow>(&view).front()->revealButton()->click();
    ASSERT_TRUE(waitUntil([&] { return !fileManager.calls.empty(); }));
    ASSERT_EQ(fileManager.calls.size(), 1u);
    EXPECT_EQ(fileManager.calls[0].first, QStringLiteral("ShowFolders"));
    const QString expected
        = QUrl::fromLocalFile(QString::fromStdString(tree.path("my projects #1")))
              .toString(QUrl::FullyEncoded);
    EXPECT_EQ(fileManager.calls[0].second, QStringList { expected });
    EXPECT_TRUE(expected.endsWith(QStringLiteral("/my%20projects%20%231")))
        << expected.toStdString();
    EXPECT_TRUE(fallback.isEmpty());
}

} // namespace

#include "FolderAccessViewTest.moc"
