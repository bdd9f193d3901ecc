#pragma once

#include <string>
#include <string_view>

// Path-component arithmetic on byte paths, the one place every engine names a path's last
// component, its parent or a child. Trailing slashes never make a component of their own:
// "/a/b/" and "/a/b//" name "b" as "/a/b" does. Nothing touches the file system.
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

} // namespace PathComponents
