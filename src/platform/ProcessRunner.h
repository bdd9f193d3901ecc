#pragma once

#include <chrono>
#include <cstddef>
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
};

struct ProcessResult
{
    enum class Status {
        Exited, // ran to its end; exitCode holds its status
        FailedToStart, // could not be started; startError holds the errno
        TimedOut, // still running at the time limit: killed with its process group
        Crashed, // ended by a signal
        OutputTooLarge, // printed more than maxOutputBytes: killed with its process group
    };

    Status status = Status::FailedToStart;
    int exitCode = -1;
    int startError = 0;
    std::string standardOutput; // raw bytes, complete only when the tool exited by itself

    bool succeeded() const { return status == Status::Exited && exitCode == 0; }
};

// Runs a command-line tool to its end and hands back its standard output. Blocking: call it from
// a worker thread, never the GUI thread. Implementations are stateless and callable from several
// threads at once. Failures are data in ProcessResult; nothing is thrown.
class ProcessRunner
{
public:
    virtual ~ProcessRunner() = default;
    virtual ProcessResult run(const ProcessRequest &request) const = 0;
};

// The real runner. The child gets /dev/null as standard input, inherits the environment and the
// working folder, and runs in a process group of its own so that a kill at the time limit also
// reaches anything it started. Standard output is collected and standard error drained and
// dropped while the tool runs, so a tool that fills either pipe never stalls.
class SystemProcessRunner final : public ProcessRunner
{
public:
    ProcessResult run(const ProcessRequest &request) const override;
};
