#pragma once

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>

// Path-component arithmetic on byte paths, the one place every engine names a path's last
// component, its parent or a child, and the one test of whether a folder holds a path. Trailing
// slashes never make a component of their own: "/a/b/" and "/a/b//" name "b" as "/a/b" does. Only
// realPath() touches the file system.
namespace PathComponents {

// The path without trailing slashes; "/" (and "//") stays "/".
std::string_view trimmed(std::string_view path);

// The last component: "b" for "/a/b/", "/" for "/", the name itself for a bare name, "" for "".
std::string last(std::string_view path);

// The path without its last component: "/" for a child of "/", "." for a bare name.
std::string parent(std::string_view path);

// An absolute path written without empty, "." or ".." components, as far as the text alone can
// tell: "/a//b/./c/../d/" gives "/a/b/d", ".." at the top stays at "/". A ".." after a link
// leads, for the kernel, elsewhere; callers that must know ask the file system. A relative path
// is returned as given.
std::string lexicallyNormal(std::string_view path);

// `folder` and `name` joined by exactly one "/", whatever slashes `folder` ends with.
std::string join(std::string_view folder, std::string_view name);

// True when `folder` is `path` itself or a folder above it, compared component by component:
// empty and "." components do not count (so neither do trailing or doubled slashes), "/" is above
// every absolute path, and "/a" is above "/a/b" but not "/ab". A ".." is taken as the text says
// (lexicallyNormal) before comparing; a relative path is never above an absolute one, nor the
// reverse. No allocation unless a path holds "..".
bool isAtOrAbove(std::string_view folder, std::string_view path);

// True when one of `folders` (absolute, lexically normal, none of them "/") is `path` or a folder
// above it, as isAtOrAbove says; it costs the path's depth, not the number of folders.
bool liesInAny(const std::set<std::string, std::less<>> &folders, std::string_view path);

// The path with every link, "." and ".." resolved, as realpath(3) gives it; nothing when it cannot
// be resolved (a missing component, no permission, a link loop).
std::optional<std::string> realPath(const std::string &path);

} // namespace PathComponents
