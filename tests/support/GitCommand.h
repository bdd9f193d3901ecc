#pragma once

#include <string>
#include <vector>

// Runs the real `git` command, so that repositories, worktrees and submodules are made exactly as
// a user's tools make them. The author, the committer and the first branch are fixed, and neither
// the user's nor the system's git configuration is read. A command that fails fails the test
// (ADD_FAILURE, with its output) and gives false.
namespace GitCommand {

bool run(const std::string &folder, const std::vector<std::string> &arguments);

// `git init` in `folder`, then `git add` of `paths` (relative to it; "." for everything that is not
// ignored) and one commit.
bool commitRepository(const std::string &folder, const std::vector<std::string> &paths);

// The output of `git status --porcelain` in `folder` (empty: nothing changed or deleted).
std::string status(const std::string &folder);

} // namespace GitCommand
