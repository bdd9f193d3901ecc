#pragma once

#include <set>
#include <string>

// Finds the node_modules folders under the scan roots. The exclusion test here is shared by the
// project-folder walk. All functions are safe on any thread; none throws.
namespace NodeModulesScanner {

// realpath when it resolves (unchanged otherwise), then without a leading "/System/Volumes/Data"
// before a "/", then without one trailing "/" unless the result is "/".
std::string normalizeWalkPath(const std::string &path);

// True when `path`, normalised, equals a normalised entry of `excluded` or lies below one. Both
// sides are normalised at every call; an entry of "/" excludes only "/" itself.
bool isExcludedFromWalk(const std::string &path, const std::set<std::string> &excluded);

} // namespace NodeModulesScanner
