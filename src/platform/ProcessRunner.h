#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

// One run of an outside command-line tool: an absolute program path and a fixed argument list,
// passed straight to the program (no shell, so no argument is ever interpreted).
struct ProcessRequest
{
    std::string program;
    std::vector<std::string> arguments;
    std::chrono::milliseconds timeLimit { 30'000 };
    // A tool that prints more than this on its standard output is stopped: no caller needs more,
    // and an unbounded buffer would let a misbehaving tool exhaust memory.
    std::size_t maxOutputBytes = 64 * 1024 * 1024;
    // Asked every few milliseconds while the tool runs: once it says true, the tool ends with its
    // whole process group and the run gives Stopped. Empty: the run is never stopped early.
    std::function<bool()> shouldStop;
    // The clock timeLimit counts on; empty: the steady clock. Given one, the run looks at it every
    // few milliseconds, so a clock a test moves past the limit ends the run soon after.
    std::function<std::chrono::steady_clock::time_point()> now;
};

struct ProcessResult
{
    enum class Status {
        Exited, // ran to its end; exitCode holds its status
        FailedToStart, // could not be started; startError holds the errno
        TimedOut, // still running at the time limit: killed with its process group
        Crashed, // ended by a signal
        OutputTooLarge, // printed more than maxOutputBytes: killed with its process group
        Stopped, // shouldStop said so, or the program is quitting: killed with its process group
    };

    Status status = Status::FailedToStart;
    int exitCode = -1;
    int startError = 0;
    std::string standardOutput; // raw bytes, complete only when the tool exited by itself

    bool succeeded() const { return status == Status::Exited && exitCode == 0; }
};

// Runs a command-line tool to its end and hands back its standard output. Blocking: call it from
// a worker thread, never the GUI thread. Implementations keep nothing from one run to the next and
// are callable from several threads at once. Failures are data in ProcessResult; nothing is
// thrown.
class ProcessRunner
{
public:
    virtual ~ProcessRunner() = default;
    virtual ProcessResult run(const ProcessRequest &request) const = 0;
};

// The real runner. The child gets /dev/null as standard input, inherits the environment and the
// working folder, and runs in a process group of its own. However the run ends (the tool exits,
// is stopped, passes its limit or prints too much), whatever is left of that group is killed
// before the run returns, so nothing the tool started outlives its work. Standard output is
// collected and standard error drained and dropped while the tool runs, so a tool that fills
// either pipe never stalls. The process keeps one list of the groups running now, for endAll().
class SystemProcessRunner final : public ProcessRunner
{
public:
    ProcessResult run(const ProcessRequest &request) const override;

    // For quitting: kills the process group of every tool any runner of this process is running,
    // and starts no tool after (such a run gives Stopped at once). The runs themselves end soon
    // after, on their own threads; this never waits for them. Any thread.
    static void endAll();
};
