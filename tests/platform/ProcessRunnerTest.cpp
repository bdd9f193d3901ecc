#include "platform/ProcessRunner.h"
#include "support/ProcessGroup.h"
#include "support/TempTree.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <thread>

using namespace std::chrono_literals;
using Status = ProcessResult::Status;

namespace {

// Writes an executable shell script and returns its path.
std::string script(TempTree &tree, const std::string &body)
{
    tree.file("tool", "#!/bin/sh\n" + body + "\n");
    tree.chmod("tool", 0755);
    return tree.path("tool");
}

ProcessResult runScript(TempTree &tree, const std::string &body,
    std::vector<std::string> arguments = {}, std::chrono::milliseconds limit = 20s)
{
    ProcessRequest request;
    request.program = script(tree, body);
    request.arguments = std::move(arguments);
    request.timeLimit = limit;
    return SystemProcessRunner().run(request);
}

} // namespace

struct ProcessRunCase
{
    const char *name;
    const char *body;
    Status status;
    int exitCode;
    std::size_t outputSize;
};

class ProcessRunnerEnds : public ::testing::TestWithParam<ProcessRunCase>
{
};

TEST_P(ProcessRunnerEnds, ReportsHowTheToolEnded)
{
    TempTree tree;
    const ProcessResult result = runScript(tree, GetParam().body);
    EXPECT_EQ(result.status, GetParam().status);
    if (GetParam().status == Status::Exited) {
        EXPECT_EQ(result.exitCode, GetParam().exitCode);
    }
    EXPECT_EQ(result.standardOutput.size(), GetParam().outputSize);
}

INSTANTIATE_TEST_SUITE_P(Tools, ProcessRunnerEnds,
    ::testing::Values(ProcessRunCase { "Prints", "printf 'hello\\n'", Status::Exited, 0, 6 },
        ProcessRunCase { "ExitsWithOne", "echo partial; exit 1", Status::Exited, 1, 8 },
        ProcessRunCase { "KilledBySignal", "echo partial; kill -9 $$", Status::Crashed, 0, 8 },
        // Several pipe capacities on both streams, standard error first: a runner that read the
        // streams one after the other, or only after the exit, would stall here.
        ProcessRunCase { "FloodsBothStreams",
            "head -c 3000000 /dev/zero >&2; head -c 5000000 /dev/zero | tr '\\000' a; "
            "head -c 3000000 /dev/zero >&2",
            Status::Exited, 0, 5000000 }),
    [](const auto &info) { return std::string(info.param.name); });

TEST(ProcessRunner, PassesArgumentsVerbatimWithoutAShell)
{
    TempTree tree;
    const std::vector<std::string> arguments
        = { "{{.Type}}\t{{.Size}}", "$HOME", "a b; rm -rf x", "*", "" };
    const ProcessResult result
        = runScript(tree, "for a in \"$@\"; do printf '[%s]\\n' \"$a\"; done", arguments);
    ASSERT_TRUE(result.succeeded());
    EXPECT_EQ(result.standardOutput, "[{{.Type}}\t{{.Size}}]\n[$HOME]\n[a b; rm -rf x]\n[*]\n[]\n");
}

TEST(ProcessRunner, StandardInputIsEmpty)
{
    TempTree tree;
    const ProcessResult result = runScript(tree, "cat; echo done");
    ASSERT_TRUE(result.succeeded());
    EXPECT_EQ(result.standardOutput, "done\n");
}

TEST(ProcessRunner, ReportsWhyAToolCouldNotStart)
{
    TempTree tree;
    tree.file("plain", "#!/bin/sh\necho never\n");
    ProcessRequest request;
    request.program = tree.path("missing");
    EXPECT_EQ(SystemProcessRunner().run(request).status, Status::FailedToStart);
    EXPECT_EQ(SystemProcessRunner().run(request).startError, ENOENT);

    request.program = tree.path("plain"); // not executable
    const ProcessResult result = SystemProcessRunner().run(request);
    EXPECT_EQ(result.status, Status::FailedToStart);
    EXPECT_EQ(result.startError, EACCES);
    EXPECT_FALSE(result.succeeded());
}

struct ProcessHangCase
{
    const char *name;
    const char *body;
};

class ProcessRunnerHangs : public ::testing::TestWithParam<ProcessHangCase>
{
};

TEST_P(ProcessRunnerHangs, KillsTheToolAtTheTimeLimit)
{
    TempTree tree;
    const ProcessResult result = runScript(tree, GetParam().body, {}, 200ms);
    EXPECT_EQ(result.status, Status::TimedOut);
    EXPECT_FALSE(result.succeeded());
    EXPECT_TRUE(result.standardOutput.empty());
}

INSTANTIATE_TEST_SUITE_P(Tools, ProcessRunnerHangs,
    ::testing::Values(ProcessHangCase { "Sleeps", "echo started; sleep 60" },
        // The child's own child keeps the pipes open; the whole group goes.
        ProcessHangCase { "LeavesAChildBehind", "sleep 60 & wait" },
        ProcessHangCase { "ClosesItsOutputAndStays", "exec >&- 2>&-; sleep 60" }),
    [](const auto &info) { return std::string(info.param.name); });

TEST(ProcessRunner, StopsAToolThatPrintsTooMuch)
{
    TempTree tree;
    ProcessRequest request;
    request.program = script(tree, "head -c 10000000 /dev/zero");
    request.maxOutputBytes = 100000;
    const ProcessResult result = SystemProcessRunner().run(request);
    EXPECT_EQ(result.status, Status::OutputTooLarge);
    EXPECT_TRUE(result.standardOutput.empty());
}

// A tool that exits at once but leaves a child running in the background, its output elsewhere:
// the child goes with the run.
TEST(ProcessRunner, EndsWhatAToolLeftBehind)
{
    TempTree tree;
    const ProcessResult result = runScript(tree, "sleep 600 >/dev/null 2>&1 & echo $$");
    ASSERT_TRUE(result.succeeded());
    EXPECT_TRUE(ProcessGroup::ends(std::atoi(result.standardOutput.c_str())));
}

// A tool and the child it waits for, stopped once the tool has started: both end, at once, long
// before the limit.
TEST(ProcessRunner, StopEndsTheToolWithEverythingItStarted)
{
    TempTree tree;
    const std::string record = tree.path("group");
    ProcessRequest request;
    request.program = script(tree, "sleep 600 & " + ProcessGroup::recordLine(record) + "; wait");
    request.timeLimit = std::chrono::hours(1);
    request.shouldStop = [&record] { return ::access(record.c_str(), F_OK) == 0; };
    const ProcessResult result = SystemProcessRunner().run(request);
    EXPECT_EQ(result.status, Status::Stopped);
    EXPECT_FALSE(result.succeeded());
    EXPECT_TRUE(ProcessGroup::ends(ProcessGroup::waitForRecord(record)));
}

// The limit counts on the clock the request gives: moved past it, the run ends with its group.
TEST(ProcessRunner, TimeLimitCountsOnTheGivenClock)
{
    TempTree tree;
    const std::string record = tree.path("group");
    std::atomic<bool> moved { false };
    ProcessRequest request;
    request.program = script(tree, "sleep 600 & " + ProcessGroup::recordLine(record) + "; wait");
    request.timeLimit = std::chrono::hours(1);
    request.now = [&moved] {
        return std::chrono::steady_clock::now() + (moved ? std::chrono::hours(2) : 0h);
    };
    ProcessResult result;
    std::thread running([&] { result = SystemProcessRunner().run(request); });
    const pid_t group = ProcessGroup::waitForRecord(record);
    moved = true;
    running.join();
    EXPECT_EQ(result.status, Status::TimedOut);
    EXPECT_TRUE(ProcessGroup::ends(group));
}

// Quitting ends every tool still running, with what it started, without waiting for the runs;
// no tool starts after. In a child process of the test's own, since it closes the runner for good.
TEST(ProcessRunnerDeathTest, EndAllEndsEveryRunningToolAndStartsNoMore)
{
    TempTree tree;
    const std::string record = tree.path("group");
    const std::string tool
        = script(tree, "sleep 600 & " + ProcessGroup::recordLine(record) + "; wait");
    EXPECT_EXIT(
        {
            ProcessRequest request;
            request.program = tool;
            request.timeLimit = std::chrono::hours(1);
            ProcessResult result;
            std::thread running([&] { result = SystemProcessRunner().run(request); });
            const pid_t group = ProcessGroup::waitForRecord(record);
            SystemProcessRunner::endAll();
            running.join();
            ProcessRequest later;
            later.program = "/bin/true";
            const ProcessResult refused = SystemProcessRunner().run(later);
            const bool gone = ProcessGroup::ends(group);
            std::fprintf(stderr, "stopped=%d gone=%d refused=%d\n",
                result.status == Status::Stopped, gone, refused.status == Status::Stopped);
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "stopped=1 gone=1 refused=1");
}
