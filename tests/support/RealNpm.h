#pragma once

#include "support/SpawnedTool.h"

#include <string>
#include <vector>

// The real npm (and node), run for a test on a home of its own: HOME points there, and no XDG,
// npm or pnpm setting of the calling environment reaches the tool, so it keeps everything where
// it does on a fresh account. Packages come from a download cache the test program shares (kept
// until it ends), so the registry is asked once per package and run of the program.
namespace RealNpm {

using Result = SpawnedTool::Result;

// Runs `program` (a name looked up in PATH, or a path) in `folder` with HOME `home`;
// `binFolders` ("a:b") lead PATH.
Result run(const std::string &home, const std::string &binFolders, const std::string &folder,
    const std::string &program, const std::vector<std::string> &arguments);

// True when npm is installed and the registry answers (asked once per run of the program); else
// `why` says which is missing.
bool isAvailable(std::string *why);

// What a user types in `folder` to make it an npm project holding `packages`:
// `npm init -y && npm install <packages>`, through the shared download cache.
Result initAndInstall(
    const std::string &home, const std::string &folder, const std::vector<std::string> &packages);

} // namespace RealNpm
