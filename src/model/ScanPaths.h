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
// resolvePath, then trimTrailingSlash: how the root and exclusion tests write both sides before
// comparing them.
std::string normalisedPath(const std::string &path);
// The match above, on strings already normalised: no system call, no allocation.
bool matchesBase(std::string_view path, std::string_view base);

// True when `path` lies at or below one of `roots`. Both sides are resolved and trimmed at every
// call. An empty list admits nothing; a root that is "/" admits everything.
bool isUnderAllowedRoot(const std::string &path, const std::vector<std::string> &roots);
// The same rule, used by the developer-cache scan.
bool isUnderGrantedRoot(const std::string &path, const std::vector<std::string> &roots);

// True when `path`, though it resolves outside every one of `roots`, is reached through links the
// user `owner` made inside a root (a cache folder kept on another disk behind ~/.cache): each link
// met once the way is inside a root is owned by `owner` and sits in a folder under a root, and
// leads to a folder `owner` owns that is no system folder ("/", /bin, /boot, /dev, /etc, /lib…,
// /opt, /proc, /root, /run, /sbin, /snap, /srv, /sys, /usr, /var or below them), not the link's own
// folder or one above it, and not a root or a folder above one. Links on the way to a root are
// resolved as isUnderGrantedRoot resolves them. False for a path that cannot be resolved.
bool isReachedThroughOwnLinks(
    const std::string &path, const std::vector<std::string> &roots, unsigned owner);

// Where the developer-cache scan looks for its locations, and so where a cleaning of what it found
// may delete: under one of `roots`, or reached from one through links the user `owner` made
// (isReachedThroughOwnLinks).
bool isWithinCacheScanReach(
    const std::string &path, const std::vector<std::string> &roots, unsigned owner);

// True when `path` is one of `excluded` or lies below one; both sides resolved and trimmed at
// every call.
bool isExcludedPath(const std::string &path, const PathSet &excluded);

// Resolves and trims every excluded entry once, for scans that then test many paths with
// isPathExcluded. One element per entry, in the set's order.
std::vector<std::string> resolveExcludedPaths(const PathSet &excluded);
// String comparison only: `path` is used as given against entries already resolved.
bool isPathExcluded(const std::string &path, const PathSet &resolved);
