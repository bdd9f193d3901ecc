#include "engines/ScannerService.h"
#include "support/ProcessGroup.h"
#include "support/TempTree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>
#include <thread>

using namespace std::chrono_literals;
using Reason = DockerService::MeasureFailure::Reason;
using ScannerService::ScanProgress;

namespace {

// A home with nothing to find and a fake container tool, `body` its shell script, in the
// machine's executable folder.
struct DockerMachine
{
    TempTree tree;
    CacheScanEnvironment environment;
    std::mutex mutex;
    std::vector<ScanProgress> events;

    explicit DockerMachine(const std::string &body)
    {
        tree.dir("home");
        tree.file("root/usr/local/bin/docker", "#!/bin/sh\n" + body + "\n");
        tree.chmod("root/usr/local/bin/docker", 0755);
        environment.tools = { tree.path("home"), tree.path("root"), {} };
        environment.docker.searchFolders = environment.tools.executableFolders();
        environment.docker.runner = std::make_shared<SystemProcessRunner>();
        environment.docker.measureLimit = 10min;
        environment.threadCount = 2;
    }

    std::vector<CacheCategoryData> scan(const CancellationToken &token)
    {
        return ScannerService::scanCaches(
            { tree.path("home") }, {},
            [this](const ScanProgress &event) {
                std::lock_guard lock(mutex);
                events.push_back(event);
            },
            token, environment);
    }

    // The Docker category's completion.
    std::optional<ScanProgress> dockerDone()
    {
        std::lock_guard lock(mutex);
        const auto found
            = std::find_if(events.begin(), events.end(), [](const ScanProgress &event) {
                  return event.categoryDone && event.categoryName == "Docker";
              });
        return found == events.end() ? std::nullopt : std::optional(*found);
    }
};

bool hasDocker(const std::vector<CacheCategoryData> &result)
{
    return std::any_of(result.begin(), result.end(),
        [](const CacheCategoryData &category) { return category.name == "Docker"; });
}

} // namespace

// A tool that is there but gives no figures (here: no daemon to talk to) leaves the category out
// of the result, as before, but its completion says that, and why: the screen must not call the
// system clean because of it.
TEST(DockerScan, DataThatCannotBeMeasuredIsSaidSo)
{
    DockerMachine machine(
        "echo 'Cannot connect to the Docker daemon. Is the docker daemon running?' >&2; exit 1");
    const CancellationToken token;
    const auto result = machine.scan(token);
    EXPECT_FALSE(hasDocker(result));
    const auto done = machine.dockerDone();
    ASSERT_TRUE(done.has_value());
    EXPECT_FALSE(done->completedCategory.has_value());
    EXPECT_EQ(done->unmeasured, (DockerService::MeasureFailure { Reason::Failed, 10min }));
}

// Measured and empty is no failure.
TEST(DockerScan, NothingToFreeIsNoFailure)
{
    DockerMachine machine("echo '{}'");
    const CancellationToken token;
    EXPECT_FALSE(hasDocker(machine.scan(token)));
    const auto done = machine.dockerDone();
    ASSERT_TRUE(done.has_value());
    EXPECT_FALSE(done->unmeasured.has_value());
}

// Stopping the scan while the tool waits for its daemon ends the tool and what it started at
// once, and the scan returns; a stopped measurement is no failure to report.
TEST(DockerScan, StoppingTheScanEndsTheToolAndWhatItStarted)
{
    TempTree records;
    const std::string record = records.path("group");
    DockerMachine machine("sleep 600 & " + ProcessGroup::recordLine(record) + "; wait");
    CancellationToken token;
    std::vector<CacheCategoryData> result;
    std::thread scanning([&] { result = machine.scan(token); });
    const pid_t group = ProcessGroup::waitForRecord(record);
    token.cancel();
    scanning.join();
    EXPECT_TRUE(ProcessGroup::ends(group));
    EXPECT_FALSE(hasDocker(result));
    const auto done = machine.dockerDone();
    ASSERT_TRUE(done.has_value());
    EXPECT_FALSE(done->unmeasured.has_value());
}
