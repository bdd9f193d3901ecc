#include "concurrency/LimitClock.h"
#include "engines/DeletionRules.h"
#include "engines/NodeModulesScanner.h"
#include "engines/ProjectScanner.h"
#include "engines/ScanRecorder.h"
#include "support/BindMount.h"
#include "support/HungFuse.h"
#include "support/LogCapture.h"
#include "support/TempTree.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <future>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <tuple>
#include <vector>

// A mount whose server stopped answering, mounted inside a folder a scan walks: every call that
// reaches it waits for ever, a stat of its mount point included. The mount table says where the
// mount points are; each is looked at under a time limit before the walk touches it, and one that
// does not answer is left out, named once in the log and once in the scan's issues, while the scan
// finishes with everything else. A mount point that answers is walked as any folder. The clock of
// the limits is moved past the limit rather than raced.

using namespace std::chrono_literals;

namespace {

constexpr auto PastTheLimit = 1h;

enum class Asker { NodeModulesScan, ProjectScan };

struct Place
{
    const char *name;
    const char *mountPoint; // relative to the tree; the root "hung" is one of the scan's roots
    bool hangs; // a folder of the hung file system, or a healthy folder of the tree
    bool isNamedByTheScan; // false: met only by the measuring of a found folder
};

using MountCase = std::tuple<Place, Asker>;

const Place places[] = {
    { "FolderInARoot", "hung/data", true, true },
    { "BuildFolderOfAProject", "hung/app/build", true, true },
    { "TheRootItself", "hung", true, true },
    { "InsideAFoundFolder", "hung/app/node_modules/x/cache", true, false },
    { "Answering", "hung/shared", false, false },
};
const char *const askerNames[] = { "NodeModulesScan", "ProjectScan" };

void PrintTo(const Place &place, std::ostream *out)
{
    *out << place.name;
}

void PrintTo(Asker asker, std::ostream *out)
{
    *out << askerNames[static_cast<int>(asker)];
}

template <typename Find>
std::set<std::string> reported(ScanRecorder<Find> &recorder, std::string Find::*path)
{
    std::lock_guard lock(recorder.mutex);
    std::set<std::string> paths;
    for (const Find &find : recorder.finds)
        paths.insert(find.*path);
    return paths;
}

std::vector<std::string> linesAbout(const std::vector<std::string> &lines, const std::string &path)
{
    std::vector<std::string> about;
    for (const std::string &line : lines) {
        if (line.find(path) != std::string::npos)
            about.push_back(line);
    }
    return about;
}

} // namespace

class HungMountPoint : public ::testing::TestWithParam<MountCase>
{
};

TEST_P(HungMountPoint, IsLeftOutAndNamedOnceAndTheScanFinishes)
{
    const auto [place, asker] = GetParam();
    const bool isRoot = std::string(place.mountPoint) == "hung";
    TempTree tree;
    // A project in each root; the one in "hung" is hidden when the mount covers the root.
    for (const char *project : { "healthy/ok", "hung/app" }) {
        const std::string folder(project);
        tree.file(folder + "/package.json", "{}");
        tree.fileOfSize(folder + "/node_modules/x/f.bin", 5000);
    }
    tree.file("outside/p/package.json", "{}");
    tree.fileOfSize("outside/p/node_modules/y/g.bin", 5000);
    tree.dir(place.mountPoint);
    tree.dir("mnt");
    const std::string mountPoint = tree.path(place.mountPoint);
    const std::vector<std::string> roots { tree.path("healthy"), tree.path("hung") };
    std::set<std::string> expected { tree.path("healthy/ok/node_modules") };
    if (!isRoot)
        expected.insert(tree.path("hung/app/node_modules"));
    if (!place.hangs)
        expected.insert(tree.path("hung/shared/p/node_modules"));
    CancellationToken token;
    ScanRecorder<NodeModulesFind> nodeModules;
    ScanRecorder<ProjectGarbageFind> projects;
    const DeletionRules rules(tree.path("home"), XdgEnvironment {}, roots);
    std::future<std::vector<WalkIssue>> scanning; // waited for once the mount is gone
    HungFuse mount(tree.path("mnt"));
    if (!mount.isMounted())
        GTEST_SKIP() << mount.error();
    const BindMount mounted(tree.path(place.hangs ? "mnt/stuck" : "outside"), mountPoint);
    if (!mounted.isMounted())
        GTEST_SKIP() << mounted.error();
    LogCapture log;

    scanning = std::async(std::launch::async, [&] {
        if (asker == Asker::NodeModulesScan)
            return NodeModulesScanner::scanNodeModules(
                roots, {}, rules, token, nodeModules.onItem(), nodeModules.onProgress(), 2);
        return ProjectScanner::scanProjects(
            roots, {}, rules, token, projects.onItem(), projects.onProgress(), 2);
    });
    if (place.hangs) {
        ASSERT_TRUE(mount.waitForHungCall(60s)) << "the mount point was never looked at";
        LimitClock::advance(PastTheLimit);
    }

    ASSERT_EQ(scanning.wait_for(60s), std::future_status::ready) << "still held by the mount";
    const std::vector<WalkIssue> issues = scanning.get();
    const char *category
        = asker == Asker::NodeModulesScan ? "NodeModulesScanner" : "ProjectScanner";
    const std::set<std::string> found = asker == Asker::NodeModulesScan
        ? reported(nodeModules, &NodeModulesFind::nodeModulesPath)
        : reported(projects, &ProjectGarbageFind::folderPath);
    EXPECT_EQ(found, expected);
    std::vector<std::string> named;
    for (const WalkIssue &issue : issues) {
        if (issue.path == mountPoint && issue.error == std::errc::timed_out)
            named.push_back(issue.path);
    }
    const std::vector<std::string> lines = linesAbout(log.errors(category), mountPoint);
    if (place.hangs && place.isNamedByTheScan) {
        EXPECT_EQ(named.size(), 1u);
        EXPECT_EQ(
            lines, std::vector<std::string> { "Not entered, no answer in time: " + mountPoint });
    } else {
        EXPECT_TRUE(named.empty());
        EXPECT_TRUE(lines.empty()) << lines.front();
    }
    if (place.hangs && !place.isNamedByTheScan) {
        EXPECT_EQ(linesAbout(log.errors("FileSizeCalculator"), mountPoint).size(), 1u);
    }
}

INSTANTIATE_TEST_SUITE_P(Places, HungMountPoint,
    ::testing::Combine(
        ::testing::ValuesIn(places), ::testing::Values(Asker::NodeModulesScan, Asker::ProjectScan)),
    [](const ::testing::TestParamInfo<MountCase> &info) {
        return std::string(std::get<0>(info.param).name)
            + askerNames[static_cast<int>(std::get<1>(info.param))];
    });
