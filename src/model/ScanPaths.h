#pragma once

#include <set>
#include <string>
#include <string_view>
#include <vector>

// Path rules behind "is this under a scan root?" and "did the user exclude this?". Pure functions
// of their arguments and of the file system (through realpath): no state, no log lines, no
// failures; safe on any thread at once. Comparison is byte for byte and case-sensitive, because
// Linux names are bytes.
//
// A base B matches a path P when P equals B or P begins with B followed by "/". There is no
// special case for B = "/" inside the match itself: only the root tests admit everything for "/".

using PathSet = std::set<std::string>;

// realpath of `path`, or `path` unchanged when it cannot be resolved (missing component, no
// permission, link loop).
std::string resolvePath(const std::string &path);
// Drops exactly one trailing "/"; "/" itself stays "/".
std::string trimTrailingSlash(std::string path);
// The match above, on strings already normalised: no system call, no allocation.
bool matchesBase(std::string_view path, std::string_view base);

// True when `path` lies at or below one of `roots`. Both sides are resolved and trimmed at every
// call. An empty list admits nothing; a root that is "/" admits everything.
bool isUnderAllowedRoot(const std::string &path, const std::vector<std::string> &roots);
// The same rule, used by the developer-cache scan.
bool isUnderGrantedRoot(const std::string &path, const std::vector<std::string> &roots);

// True when `path` is one of `excluded` or lies below one; both sides resolved and trimmed at
// every call.
bool isExcludedPath(const std::string &path, const PathSet &excluded);

// Resolves and trims every excluded entry once, for scans that then test many paths with
// isPathExcluded. One element per entry, in the set's order.
std::vector<std::string> resolveExcludedPaths(const PathSet &excluded);
// String comparison only: `path` is used as given against entries already resolved.
bool isPathExcluded(const std::string &path, const PathSet &resolved);
