#include "FixtureHome.h"
#include "ProgramSession.h"
#include "RunChecks.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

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

// The whole program below its window on the fixture home, as a person uses it: the home and the
// linked work folder granted and the private folder excluded through the folder dialog, then each
// section's scan, selection, cleaning, completion, return to results and scan again.
class WholeProgramRun : public ::testing::Test
{
protected:
    WholeProgramRun()
    {
        session.picker().answer({ home.home(), home.grantedLink() });
        session.folderAccess().grantFolders();
        session.picker().answer({ home.excludedFolder() });
        session.folderAccess().excludeDirectories();
    }

    ScannerViewModel &vm() { return session.viewModel(); }

    // Every path the list holds, whatever it lists.
    template <typename List, typename Path>
    static std::set<std::string> pathsOf(const List &items, Path path)
    {
        std::set<std::string> paths;
        for (const auto &item : items)
            paths.insert(path(*item));
        return paths;
    }

    std::set<std::string> cachePaths()
    {
        std::set<std::string> paths;
        for (const auto &category : vm().categories()) {
            for (const auto &item : category->items())
                paths.insert(item->path());
        }
        return paths;
    }

    std::set<std::string> nodeModulesPaths()
    {
        return pathsOf(vm().nodeModulesItems(), [](const auto &i) { return i.nodeModulesPath(); });
    }
    std::set<std::string> projectPaths()
    {
        return pathsOf(vm().projectGarbageItems(), [](const auto &i) { return i.folderPath(); });
    }
    std::set<std::string> largeFilePaths()
    {
        return pathsOf(vm().largeFileItems(), [](const auto &i) { return i.path(); });
    }
    std::vector<std::set<std::string>> duplicateGroups()
    {
        std::vector<std::set<std::string>> groups;
        for (const auto &group : vm().duplicateGroups())
            groups.push_back(pathsOf(group->items(), [](const auto &i) { return i.path(); }));
        std::sort(groups.begin(), groups.end());
        return groups;
    }

    std::string at(std::string_view relative) const { return home.path(relative); }

    FixtureHome home;
    ProgramSession session { home };
};

TEST_F(WholeProgramRun, DeveloperCachesCleanExactlyTheSelection)
{
    vm().startCacheScan();
    ASSERT_TRUE(waitUntil([&] { return vm().cacheState().isResults(); }));
    for (const char *name : { "Node.js", "Rust", "Go", "Python", "Android", "Maven" })
        EXPECT_TRUE(vm().categoryNames().contains(QString::fromUtf8(name))) << name;
    const std::set<std::string> found = cachePaths();
    for (const char *relative :
        { "home/.npm", "home/.cache/yarn", "home/.cargo/registry", "home/.cargo/git",
            "home/go/pkg/mod", "home/.cache/pip", "home/.gradle/caches", "home/.m2/repository" })
        EXPECT_TRUE(found.count(at(relative))) << relative;

    // The npm cache and the Cargo registry hold links out of the home; the Go build cache is
    // itself one (selected when the scan lists it).
    // The Maven repository becomes a link to the folder outside after the scan: it is no longer
    // the folder the scan measured, so the cleaning refuses it and leaves link and target alone.
    const std::string swapped = at("home/.m2/repository");
    const std::vector<std::string> gone
        = { at("home/.npm"), at("home/.cargo/registry"), at("home/.cache/pip") };
    for (const auto &category : vm().categories()) {
        for (const auto &item : category->items()) {
            item->setSelected(
                std::count(gone.begin(), gone.end(), item->path()) > 0 || item->path() == swapped);
        }
    }
    ASSERT_EQ(vm().selectedCacheItems().size(), 4);
    home.replaceWithLink("home/.m2/repository", home.outside() + "/keep");
    const DiskState before = takeDiskState(home.root());

    vm().cleanSelectedCaches();
    ASSERT_TRUE(waitUntil([&] { return vm().cacheState().isComplete(); }));
    const std::int64_t released = checkCleaning(home, before, { gone, {} });
    EXPECT_EQ(vm().cacheState().freed(), released);
    EXPECT_GT(released, 0);

    vm().dismissCacheCompletion();
    ASSERT_TRUE(vm().cacheState().isResults());
    std::set<std::string> left = found;
    for (const std::string &path : gone)
        left.erase(path);
    EXPECT_EQ(cachePaths(), left);
    left.erase(swapped);

    vm().startCacheScan();
    ASSERT_TRUE(waitUntil([&] { return vm().cacheState().isResults(); }));
    EXPECT_EQ(cachePaths(), left);
}

TEST_F(WholeProgramRun, NodeModulesCleanExactlyTheSelection)
{
    vm().setNmHideSmall(false);
    vm().startNodeModulesScan();
    ASSERT_TRUE(waitUntil([&] { return vm().nmState().isResults(); }));
    // The nested package's own folder and the granted folder's; never one inside another, never
    // the linked one, never the excluded one.
    const std::set<std::string> expected
        = { at("home/code/web/node_modules"), at("home/code/web/packages/ui/node_modules"),
              at("home/code/api/node_modules"), home.nonUtf8Project() + "/node_modules",
              at("home/code/stuck/node_modules"), home.grantedTarget() + "/app/node_modules",
              home.swappedProject() + "/node_modules", home.projectVersionTwo() + "/node_modules" };
    EXPECT_EQ(nodeModulesPaths(), expected);

    const std::vector<std::string> gone = { at("home/code/web/node_modules"),
        home.nonUtf8Project() + "/node_modules", home.grantedTarget() + "/app/node_modules" };
    const std::string stuck = at("home/code/stuck/node_modules");
    // Selected, then its project is swapped for a link to the project's second version: the
    // path now leads to that version's folder, which nobody selected. Both stay.
    const std::string swapped = home.swappedProject() + "/node_modules";
    for (const auto &item : vm().nodeModulesItems()) {
        item->setSelected(std::count(gone.begin(), gone.end(), item->nodeModulesPath()) > 0
            || item->nodeModulesPath() == stuck || item->nodeModulesPath() == swapped);
    }
    home.swapProjectForLink();
    const DiskState before = takeDiskState(home.root());

    vm().cleanSelectedNodeModules();
    ASSERT_TRUE(waitUntil([&] { return vm().nmState().isComplete(); }));
    CleanRequest request { gone, {} };
    (home.hasStuckFile() ? request.partly : request.gone).push_back(stuck);
    const std::int64_t released = checkCleaning(home, before, request);
    EXPECT_EQ(vm().nmState().freed(), released);

    vm().dismissNodeModulesCompletion();
    std::set<std::string> left = expected;
    for (const std::string &path : request.gone)
        left.erase(path);
    EXPECT_EQ(nodeModulesPaths(), left);

    // The walk does not follow the link: the first version is found where it was moved.
    left.erase(swapped);
    left.insert(home.movedProject() + "/node_modules");
    vm().startNodeModulesScan();
    ASSERT_TRUE(waitUntil([&] { return vm().nmState().isResults(); }));
    EXPECT_EQ(nodeModulesPaths(), left);
}

TEST_F(WholeProgramRun, ProjectFoldersCleanExactlyTheSelection)
{
    vm().setProjHideSmall(false);
    vm().startProjectScan();
    ASSERT_TRUE(waitUntil([&] { return vm().projState().isResults(); }));
    const std::set<std::string> found = projectPaths();
    for (const char *relative : { "home/code/web/dist", "home/code/api/build",
             "home/code/rusty/target", "home/code/pyapp/.venv", "home/code/pyapp/__pycache__" })
        EXPECT_TRUE(found.count(at(relative))) << relative;
    for (const std::string &path : found) {
        EXPECT_FALSE(path.starts_with(home.excludedFolder())) << path;
        EXPECT_FALSE(path.starts_with(home.outside())) << path;
    }

    // The virtual environment holds a link to an interpreter outside the home; the Rust build
    // folder becomes a link to the folder outside after the scan, and is refused.
    const std::string swapped = at("home/code/rusty/target");
    const std::vector<std::string> gone = { at("home/code/web/dist"), at("home/code/pyapp/.venv") };
    for (const auto &item : vm().projectGarbageItems()) {
        item->setSelected(std::count(gone.begin(), gone.end(), item->folderPath()) > 0
            || item->folderPath() == swapped);
    }
    home.replaceWithLink("home/code/rusty/target", home.outside() + "/keep");
    const DiskState before = takeDiskState(home.root());

    vm().cleanSelectedProjectGarbage();
    ASSERT_TRUE(waitUntil([&] { return vm().projState().isComplete(); }));
    const std::int64_t released = checkCleaning(home, before, { gone, {} });
    EXPECT_EQ(vm().projState().freed(), released);

    vm().dismissProjectCompletion();
    std::set<std::string> left = found;
    for (const std::string &path : gone)
        left.erase(path);
    EXPECT_EQ(projectPaths(), left);
    left.erase(swapped);

    vm().startProjectScan();
    ASSERT_TRUE(waitUntil([&] { return vm().projState().isResults(); }));
    EXPECT_EQ(projectPaths(), left);
}

TEST_F(WholeProgramRun, LargeFilesFollowTheMinimumAndCleanExactlyTheSelection)
{
    vm().startLargeFilesScan();
    ASSERT_TRUE(waitUntil([&] { return vm().largeFilesState().isResults(); }));
    EXPECT_EQ(largeFilePaths(),
        (std::set<std::string> { at("home/media/disk.iso"), at("home/media/movie.mkv") }));

    // The settings screen's smallest choices reach the next scan.
    session.settings().setInteger(QStringLiteral("largeFilesMinSizeMB"), 10);
    vm().startLargeFilesScan();
    ASSERT_TRUE(waitUntil([&] { return vm().largeFilesState().isResults(); }));
    const std::set<std::string> found = { at("home/media/disk.iso"), at("home/media/movie.mkv"),
        at("home/Downloads/archive.zip"), home.grantedTarget() + "/video.mkv", home.linkedImage(),
        home.linkedImageOtherName() };
    EXPECT_EQ(largeFilePaths(), found);
    EXPECT_EQ(vm().largeFilesResultsMinSizeMB(), 10);

    // Both names of the hard-linked image: the file goes, and counts once.
    const std::vector<std::string> gone = { at("home/media/disk.iso"),
        home.grantedTarget() + "/video.mkv", home.linkedImage(), home.linkedImageOtherName() };
    for (const auto &item : vm().largeFileItems())
        item->setSelected(std::count(gone.begin(), gone.end(), item->path()) > 0);
    const DiskState before = takeDiskState(home.root());

    vm().cleanSelectedLargeFiles();
    ASSERT_TRUE(waitUntil([&] { return vm().largeFilesState().isComplete(); }));
    const std::int64_t released = checkCleaning(home, before, { gone, {} });
    EXPECT_EQ(vm().largeFilesState().freed(), released);
    EXPECT_EQ(
        released, FixtureHome::LargeIso + FixtureHome::LargeGranted + FixtureHome::LargeLinked);

    vm().dismissLargeFilesCompletion();
    const std::set<std::string> left
        = { at("home/media/movie.mkv"), at("home/Downloads/archive.zip") };
    EXPECT_EQ(largeFilePaths(), left);
    vm().startLargeFilesScan();
    ASSERT_TRUE(waitUntil([&] { return vm().largeFilesState().isResults(); }));
    EXPECT_EQ(largeFilePaths(), left);
}

TEST_F(WholeProgramRun, DuplicatesKeepACopyOfEveryGroup)
{
    vm().startDuplicateScan();
    ASSERT_TRUE(waitUntil([&] { return vm().dupState().isResults(); }));
    // The hard link is the same file, the edited copy differs, the private copy is excluded.
    const auto groups = duplicateGroups();
    ASSERT_EQ(groups.size(), 2u);
    const std::set<std::string> songs = { at("home/Documents/song (1).mp3"),
        at("home/music/song.mp3"), home.grantedTarget() + "/song.mp3" };
    EXPECT_TRUE(std::count(groups.begin(), groups.end(), songs));
    for (const auto &group : groups) {
        if (group != songs) {
            EXPECT_EQ(group.size(), 2u);
            EXPECT_TRUE(group.count(at("home/Documents/beach-copy.jpg")));
        }
    }

    // Every copy of the photos (one must stay) and all but the first song.
    std::vector<std::string> chosen;
    for (const auto &group : vm().duplicateGroups()) {
        bool first = true;
        for (const auto &item : group->items()) {
            const bool select = group->items().size() == 2 || !first;
            item->setSelected(select);
            if (select)
                chosen.push_back(item->path());
            first = false;
        }
    }
    const DiskState before = takeDiskState(home.root());

    vm().cleanSelectedDuplicates();
    ASSERT_TRUE(waitUntil([&] { return vm().dupState().isComplete(); }));
    // The keep-one rule spares one photo: which one is the cleaner's choice, so find it.
    std::vector<std::string> gone;
    for (const std::string &path : chosen) {
        struct stat info
        {
        };
        if (::lstat(path.c_str(), &info) != 0)
            gone.push_back(path);
    }
    EXPECT_EQ(gone.size(), chosen.size() - 1);
    const std::int64_t released = checkCleaning(home, before, { gone, {} });
    EXPECT_EQ(vm().dupState().freed(), released);
    for (const auto &group : groups) {
        EXPECT_TRUE(std::any_of(group.begin(), group.end(), [](const std::string &path) {
            struct stat info
            {
            };
            return ::lstat(path.c_str(), &info) == 0;
        }));
    }

    vm().dismissDuplicatesCompletion();
    EXPECT_TRUE(duplicateGroups().empty());
    vm().startDuplicateScan();
    ASSERT_TRUE(waitUntil([&] { return vm().dupState().isResults(); }));
    // One song is left. When the kept photo is the copy, the removed name of the original had a
    // hard link, which still holds the same bytes: they pair up again.
    const bool copyKept
        = std::find(gone.begin(), gone.end(), at("home/Documents/beach-copy.jpg")) == gone.end();
    if (copyKept) {
        const std::string original
            = std::find(gone.begin(), gone.end(), at("home/photos/beach.jpg")) == gone.end()
            ? at("home/photos/beach.jpg")
            : at("home/photos/beach-link.jpg");
        EXPECT_EQ(duplicateGroups(),
            (std::vector<std::set<std::string>> {
                { at("home/Documents/beach-copy.jpg"), original } }));
    } else {
        EXPECT_TRUE(duplicateGroups().empty());
    }
}

TEST_F(WholeProgramRun, DiskAnalysisMeasuresTheGrantedFolders)
{
    vm().startDiskAnalysis();
    ASSERT_TRUE(waitUntil([&] { return vm().diskState().isResults(); }));
    ASSERT_TRUE(vm().diskSpaceInfo());
    std::int64_t total = 0;
    for (const DiskSpaceCategory &category : vm().diskSpaceInfo()->categories)
        total += category.size;
    EXPECT_GT(total, 0);
}

TEST_F(WholeProgramRun, RestartKeepsGrantsExclusionsMinimumAndHashCache)
{
    session.settings().setInteger(QStringLiteral("largeFilesMinSizeMB"), 50);
    vm().startDuplicateScan();
    ASSERT_TRUE(waitUntil([&] { return vm().dupState().isResults(); }));
    const auto groups = duplicateGroups();
    ASSERT_EQ(groups.size(), 2u);
    // The scan hands its groups over before the hash cache is saved, off the flow's path.
    ASSERT_TRUE(waitUntil([&] { return fileStamp(session.hashCacheFile()).first != 0; }));

    session.restart();

    std::vector<std::string> granted;
    for (const GrantedFolder &folder : session.folderAccess().grantedFolders())
        granted.push_back(folder.path);
    EXPECT_EQ(granted.size(), 2u);
    EXPECT_TRUE(std::count(granted.begin(), granted.end(), home.home()));
    ASSERT_EQ(session.folderAccess().excludedPaths().size(), 1u);
    EXPECT_EQ(session.folderAccess().excludedPaths().front().path, home.excludedFolder());
    EXPECT_EQ(vm().largeFilesMinSizeMB(), 50);

    // Every candidate is in the loaded cache: the same groups again.
    vm().startDuplicateScan();
    ASSERT_TRUE(waitUntil([&] { return vm().dupState().isResults(); }));
    EXPECT_EQ(duplicateGroups(), groups);

    vm().startLargeFilesScan();
    ASSERT_TRUE(waitUntil([&] { return vm().largeFilesState().isResults(); }));
    EXPECT_EQ(largeFilePaths(),
        (std::set<std::string> { at("home/media/disk.iso"), at("home/media/movie.mkv"),
            home.grantedTarget() + "/video.mkv" }));
}

} // namespace
