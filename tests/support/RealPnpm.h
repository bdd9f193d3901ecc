#pragma once

#include "support/SpawnedTool.h"

#include <string>
#include <vector>

// The real pnpm, installed from the npm registry with the real npm into a folder of the test
// program's own, once per run of the program (kept until it ends), and run on a test's own home:
// HOME points there, and no XDG, npm or pnpm setting of the calling environment reaches it, so
// pnpm keeps everything where it does on a fresh account.
namespace RealPnpm {

using Result = SpawnedTool::Result;

// The prefix pnpm was installed into ("bin/pnpm" below it), installing it on the first call. Empty
// when npm is missing or could not install it (no registry), and then `why` says so.
std::string prefix(std::string *why);

// Runs the installed pnpm with `arguments` in `folder`, its home `home`. The global bin folder pnpm
// uses there (".local/share/pnpm/bin") leads PATH, as after its own setup.
Result pnpm(
    const std::string &home, const std::string &folder, const std::vector<std::string> &arguments);

// Runs `program` (a name looked up in that PATH, or a path) the same way.
Result run(const std::string &home, const std::string &folder, const std::string &program,
    const std::vector<std::string> &arguments);

} // namespace RealPnpm
