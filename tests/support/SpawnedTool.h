#pragma once

#include <string>
#include <vector>

// Runs an outside tool for a test to its end, its standard output and error read together.
// Started with posix_spawn, never with QProcess or a fork of this threaded process: QProcess
// starts its child with a clone that shares this process's memory and runs intercepted library
// calls in it, which leaves ThreadSanitizer's view of the calling thread wrong for the rest of
// the test program, so that later tests report races that are not there.
namespace SpawnedTool {

struct Result
{
    bool ok = false; // exited by itself with status 0
    std::string output; // standard output and error together
};

// `program`: a path, or a name looked up in this process's PATH. `environment`: the child's whole
// environment, "NAME=value" each. Standard input is /dev/null; the child starts in `folder`.
Result run(const std::string &program, const std::vector<std::string> &arguments,
    std::vector<std::string> environment, const std::string &folder);

} // namespace SpawnedTool
