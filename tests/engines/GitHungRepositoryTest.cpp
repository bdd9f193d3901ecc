#include "concurrency/LimitClock.h"
#include "engines/CleanerService.h"
#include "engines/DeletionRules.h"
#include "engines/GitTrackedFiles.h"
#include "engines/NodeModulesScanner.h"
#include "engines/ProjectScanner.h"
#include "engines/ScanRecorder.h"
#include "support/BindMount.h"
#include "support/HungFuse.h"
#include "support/LogCapture.h"
#include "support/TempTree.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cerrno>
#include <csignal>

#include <future>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

// A project whose repository lies on a mount whose server stopped answering: looking at it never
// returns. Past the limit the project's folders are kept, said once, and whoever asked goes on;
// every other project is offered as usual. The clock of the limits is moved past it rather than
// raced. A mount whose server has gone fails every call instead, which keeps the folders the same
// way, at once.

using namespace std::chrono_literals;

namespace {

// Far beyond the limit of any look at a repository.
constexpr auto PastTheLimit = 1h;

enum class Shape {
    GitdirOnMount, // ".git" is a file naming a repository on the mount
    GitFolderIsMount, // ".git" is a folder of the mount
    GitFileNeverRead, // ".git" is a file whose reads never return
};

enum class Asker { NodeModulesScan, ProjectScan, Cleaner };

enum class Mount {
    Hangs, // every look at the repository waits for ever
    Fails, // its server has gone: every look fails
};

using HungCase = std::tuple<Shape, Asker, Mount>;

const char *const shapeNames[] = { "GitdirOnMount", "GitFolderIsMount", "GitFileNeverRead" };
const char *const askerNames[] = { "NodeModulesScan", "ProjectScan", "Cleaner" };
const char *const mountNames[] = { "Hangs", "Fails" };

void PrintTo(Shape shape, std::ostream *out)
{
    *out << shapeNames[static_cast<int>(shape)];
}

void PrintTo(Asker asker, std::ostream *out)
{
    *out << askerNames[static_cast<int>(asker)];
}

void PrintTo(Mount mount, std::ostream *out)
{
    *out << mountNames[static_cast<int>(mount)];
}

std::string caseName(const ::testing::TestParamInfo<HungCase> &info)
{
    return std::string(shapeNames[static_cast<int>(std::get<0>(info.param))])
        + askerNames[static_cast<int>(std::get<1>(info.param))]
        + mountNames[static_cast<int>(std::get<2>(info.param))];
}

bool exists(const std::string &path)
{
    struct stat info
    {
    };
    return ::lstat(path.c_str(), &info) == 0;
}

// Ends the file system's process and waits until its mount fails calls, at most a minute.
bool failMount(const HungFuse &mount, const std::string &fileOnIt)
{
    ::kill(mount.daemonId(), SIGKILL);
    for (int i = 0; i < 6000; ++i) {
        struct stat info
        {
        };
        if (::lstat(fileOnIt.c_str(), &info) != 0 && errno == ENOTCONN)
            return true;
        std::this_thread::sleep_for(10ms);
    }
    return false;
}

// One line that starts with `start` and ends with `end`.
bool isOneLine(
    const std::vector<std::string> &lines, const std::string &start, const std::string &end = {})
{
    return lines.size() == 1 && lines[0].starts_with(start) && lines[0].ends_with(end)
        && lines[0].size() >= start.size() + end.size();
}

template <typename Find, typename Path>
std::set<std::string> reported(ScanRecorder<Find> &recorder, Path path)
{
    std::lock_guard lock(recorder.mutex);
    std::set<std::string> paths;
    for (const Find &find : recorder.finds)
        paths.insert(find.*path);
    return paths;
}

std::vector<std::string> linesAbout(
    const std::vector<std::string> &lines, const std::string &repository)
{
    std::vector<std::string> about;
    for (const std::string &line : lines) {
        if (line.find(repository) != std::string::npos)
            about.push_back(line);
    }
    return about;
}

} // namespace

class GitHungRepository : public ::testing::TestWithParam<HungCase>
{
};

// The healthy project lies in a root walked before the other one's, so every look at it has
// ended before the clock moves: only the hung look can pass its limit.
TEST_P(GitHungRepository, KeepsTheProjectSaysSoOnceAndGoesOn)
{
    const auto [shape, asker, ending] = GetParam();
    // The one folder of each project the asker looks at.
    const std::string found = asker == Asker::ProjectScan ? "build" : "node_modules";
    TempTree tree;
    for (const char *project : { "healthy/ok", "hung/app" }) {
        const std::string folder(project);
        tree.file(folder + "/package.json", "{}");
        tree.fileOfSize(folder + "/" + found + "/x/f.bin", 5000);
    }
    tree.dir("mnt");
    const std::string app = tree.path("hung/app");
    const std::string healthy = tree.path("healthy/ok/" + found);
    const std::vector<std::string> roots { tree.path("healthy"), tree.path("hung") };
    CancellationToken token;
    ScanRecorder<NodeModulesFind> nodeModules;
    ScanRecorder<ProjectGarbageFind> projects;
    const DeletionRules rules(tree.path("home"), XdgEnvironment {}, roots);
    CleanerEnvironment environment;
    environment.home = tree.path("home");
    std::future<CleanOutcome> asking; // waited for once the mount is gone, which ends any hang
    HungFuse mount(tree.path("mnt"));
    if (!mount.isMounted())
        GTEST_SKIP() << mount.error();
    std::optional<BindMount> gitMount;
    switch (shape) {
    case Shape::GitdirOnMount:
        tree.file("hung/app/.git", "gitdir: " + tree.path("mnt/stuck/repo") + "\n");
        break;
    case Shape::GitFolderIsMount:
        tree.dir("hung/app/.git");
        gitMount.emplace(tree.path("mnt/stuck"), tree.path("hung/app/.git"));
        break;
    case Shape::GitFileNeverRead:
        tree.file("hung/app/.git");
        gitMount.emplace(tree.path("mnt/file.bin"), tree.path("hung/app/.git"));
        break;
    }
    if (gitMount && !gitMount->isMounted())
        GTEST_SKIP() << gitMount->error();
    if (ending == Mount::Fails) {
        ASSERT_TRUE(failMount(mount, tree.path("mnt/file.bin")));
    }
    LogCapture log;

    asking = std::async(std::launch::async, [&] {
        switch (asker) {
        case Asker::NodeModulesScan:
            NodeModulesScanner::scanNodeModules(
                roots, {}, rules, token, nodeModules.onItem(), nodeModules.onProgress(), 2);
            break;
        case Asker::ProjectScan:
            ProjectScanner::scanProjects(
                roots, {}, rules, token, projects.onItem(), projects.onProgress(), 2);
            break;
        case Asker::Cleaner:
            return CleanerService::deleteNodeModules(
                { "app", app + "/node_modules", 5000 }, {}, environment);
        }
        return CleanOutcome {};
    });
    // A ".git" that is a mount point of its own is looked at before a scan's walk reads its
    // status, as every mount point is: that look hangs too, and the walk names it.
    const bool gitIsHungMountPoint
        = shape == Shape::GitFolderIsMount && ending == Mount::Hangs && asker != Asker::Cleaner;
    if (ending == Mount::Hangs) {
        ASSERT_TRUE(mount.waitForHungCall(60s))
            << "the repository on the mount was never looked at";
        LimitClock::advance(PastTheLimit);
        // The other look may wait in the kernel behind the first without reaching the file
        // system, so that no second call is seen to hang: the clock moves on until the scan ends.
        for (int i = 0;
             gitIsHungMountPoint && i < 6000 && asking.wait_for(10ms) != std::future_status::ready;
             ++i)
            LimitClock::advance(PastTheLimit);
    }

    ASSERT_EQ(asking.wait_for(60s), std::future_status::ready)
        << "still held by the repository on the mount";
    const CleanOutcome outcome = asking.get();
    const std::string reason = ending == Mount::Hangs ? "no answer within 30 s" : "";
    const std::string keptStart = "Cannot read the git repository at " + app + " (" + reason;
    const std::string keptEnd = "): none of its folders is offered";
    const auto aboutRepository = [&](const char *category) {
        std::vector<std::string> lines = linesAbout(log.errors(category), app);
        if (gitIsHungMountPoint) {
            EXPECT_EQ(std::erase(lines, "Not entered, no answer in time: " + app + "/.git"), 1u);
        }
        return lines;
    };
    switch (asker) {
    case Asker::NodeModulesScan:
        EXPECT_EQ(reported(nodeModules, &NodeModulesFind::nodeModulesPath),
            std::set<std::string> { healthy });
        EXPECT_PRED3(isOneLine, aboutRepository("NodeModulesScanner"), keptStart, keptEnd);
        break;
    case Asker::ProjectScan:
        EXPECT_EQ(
            reported(projects, &ProjectGarbageFind::folderPath), std::set<std::string> { healthy });
        EXPECT_PRED3(isOneLine, aboutRepository("ProjectScanner"), keptStart, keptEnd);
        break;
    case Asker::Cleaner:
        EXPECT_EQ(outcome.status, CleanOutcome::Status::RefusedByRule);
        EXPECT_EQ(outcome.freedBytes, 0);
        EXPECT_TRUE(exists(app + "/node_modules/x/f.bin"));
        EXPECT_PRED3(isOneLine, log.errors("Cleaner"),
            "Blocked deletion — its git repository at " + app + " cannot be read (" + reason,
            "): " + app + "/node_modules");
        break;
    }
}

INSTANTIATE_TEST_SUITE_P(Shapes, GitHungRepository,
    ::testing::Combine(
        ::testing::Values(Shape::GitdirOnMount, Shape::GitFolderIsMount, Shape::GitFileNeverRead),
        ::testing::Values(Asker::NodeModulesScan, Asker::ProjectScan, Asker::Cleaner),
        ::testing::Values(Mount::Hangs, Mount::Fails)),
    caseName);

// A folder below one whose lookups never return: its ".git" is looked for there, which never
// answers either. The folder is kept as lying in a repository that cannot be read.
TEST(GitHungRepository, LookingForGitStopsAtTheLimit)
{
    TempTree tree;
    tree.dir("mnt");
    const std::string folder = tree.path("mnt/stuck/app/node_modules");
    GitTrackedFiles tracked;
    std::future<GitTrackedFiles::Answer> asking; // waited for once the mount is gone
    HungFuse mount(tree.path("mnt"));
    if (!mount.isMounted())
        GTEST_SKIP() << mount.error();

    asking = std::async(std::launch::async, [&] { return tracked.check(folder); });
    ASSERT_TRUE(mount.waitForHungCall(60s)) << "no \".git\" was looked for on the mount";
    LimitClock::advance(PastTheLimit);

    ASSERT_EQ(asking.wait_for(60s), std::future_status::ready) << "still held by the lookup";
    const GitTrackedFiles::Answer answer = asking.get();
    EXPECT_EQ(answer.verdict, GitTrackedFiles::Verdict::Unreadable);
    EXPECT_EQ(answer.repository, folder);
    EXPECT_EQ(answer.problem, "no answer within 30 s");
    EXPECT_TRUE(answer.isFirstReport);
}
