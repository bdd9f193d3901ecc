/*
 * Works on paths as byte text, without the file system except in realPath. isAtOrAbove first tries
 * a plain prefix comparison when both paths are absolute and free of empty, "." and ".."
 * components. Otherwise it walks both paths with Components, running lexicallyNormal first only
 * when a ".." appears. liesInAny normalizes the path once and looks up each ancestor in the set,
 * deepest first.
 */
#include "platform/PathComponents.h"

#include <algorithm>
#include <cstdlib>

namespace {

// Hands out the components of a path one by one, leaving out empty and "." ones.
class Components
{
public:
    explicit Components(std::string_view path)
        : m_rest(path)
    {
    }

    // False once no component is left.
    bool next(std::string_view &component)
    {
        // Each round cuts one component off the front: "a//./b" gives "a", then passes over "" and
        // "." before giving "b".
        while (!m_rest.empty()) {
            const std::size_t slash = m_rest.find('/');
            component = m_rest.substr(0, slash);
            m_rest
                = slash == std::string_view::npos ? std::string_view() : m_rest.substr(slash + 1);
            if (!component.empty() && component != ".")
                return true;
        }
        return false;
    }

private:
    std::string_view m_rest;
};

// An absolute path without empty, "." or ".." components and without a trailing slash ("/" aside).
bool isPlain(std::string_view path)
{
    // "/a/b/" fails here, while "/" alone passes.
    if (!path.starts_with('/') || (path.size() > 1 && path.ends_with('/')))
        return false;
    for (const std::string_view skipped : { "//", "/./", "/../" }) {
        if (path.find(skipped) != std::string_view::npos)
            return false;
    }
    // Hidden names ("/.cache") are plain: only a whole "." or ".." component is not.
    return !path.ends_with("/.") && !path.ends_with("/..");
}

bool holdsDotDot(std::string_view path)
{
    Components components(path);
    std::string_view component;
    while (components.next(component)) {
        if (component == "..")
            return true;
    }
    return false;
}

// A ".." is compared here as an ordinary name, which is why isAtOrAbove normalizes before calling
// this when one appears.
bool isAtOrAboveAsWritten(std::string_view folder, std::string_view path)
{
    // A relative path never matches an absolute one, even when their components are equal.
    if (folder.starts_with('/') != path.starts_with('/'))
        return false;
    Components above(folder);
    Components below(path);
    std::string_view upper;
    std::string_view lower;
    // Every component of folder must equal the next one of path; path may have components left
    // over, as "/a/b" has after "/a".
    while (above.next(upper)) {
        if (!below.next(lower) || upper != lower)
            return false;
    }
    return true;
}

} // namespace

namespace PathComponents {

std::string_view trimmed(std::string_view path)
{
    // "//" stops at "/" and "" stays "".
    while (path.size() > 1 && path.back() == '/')
        path.remove_suffix(1);
    return path;
}

std::string last(std::string_view path)
{
    path = trimmed(path);
    if (path == "/")
        return std::string(path);
    const std::size_t slash = path.rfind('/');
    // A bare name such as "b" has no slash and is returned whole.
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

std::string parent(std::string_view path)
{
    path = trimmed(path);
    const std::size_t slash = path.rfind('/');
    if (slash == std::string_view::npos)
        return ".";
    // For "/a/b" the slash is at 2, and "/a/" trims to "/a"; for "/b" it is at 0, and "/" stays
    // "/".
    const std::string_view folder = trimmed(path.substr(0, slash + 1));
    return std::string(folder.empty() ? "/" : folder);
}

std::string join(std::string_view folder, std::string_view name)
{
    std::string path(trimmed(folder));
    // An empty folder gives "/name", and "/" gets no second slash.
    if (path.empty() || path.back() != '/')
        path += '/';
    path += name;
    return path;
}

std::string lexicallyNormal(std::string_view path)
{
    if (!path.starts_with('/'))
        return std::string(path);
    std::string normal;
    while (!path.empty()) {
        // The rest of the path still starts with the slash kept by the substr below.
        path.remove_prefix(1); // the "/" before the component
        const std::size_t slash = path.find('/');
        const std::string_view component = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view() : path.substr(slash);
        if (component.empty() || component == ".")
            continue;
        if (component == "..") {
            // For "/a/../b", normal goes from "/a" back to "" and then to "/b"; a ".." at the top
            // leaves "" as it is, which returns "/".
            normal.resize(normal.empty() ? 0 : normal.rfind('/'));
            continue;
        }
        normal += '/';
        normal += component;
    }
    return normal.empty() ? "/" : normal;
}

bool isAtOrAbove(std::string_view folder, std::string_view path)
{
    // Most paths a walk tests hold no component to skip: a comparison of the text decides them.
    if (isPlain(folder) && isPlain(path)) {
        if (folder == "/")
            return true;
        // "/a" against "/ab" fails because path[2] is 'b', not '/'.
        return path.starts_with(folder)
            && (path.size() == folder.size() || path[folder.size()] == '/');
    }
    if (holdsDotDot(folder) || holdsDotDot(path))
        return isAtOrAboveAsWritten(lexicallyNormal(folder), lexicallyNormal(path));
    return isAtOrAboveAsWritten(folder, path);
}

bool liesInAny(const std::set<std::string, std::less<>> &folders, std::string_view path)
{
    const std::string normal = lexicallyNormal(path);
    std::string_view folder = normal;
    while (folder.size() > 1 && folder.starts_with('/')) {
        if (folders.contains(folder))
            return true;
        // "/a/b" is checked, then "/a"; then rfind gives 0, raised to 1, so "/" ends the loop
        // unchecked.
        folder = folder.substr(0, std::max<std::size_t>(folder.rfind('/'), 1));
    }
    return false;
}

std::optional<std::string> realPath(const std::string &path)
{
    // With a null buffer, realpath allocates the result, which is freed once copied.
    char *resolved = ::realpath(path.c_str(), nullptr);
    if (!resolved)
        return std::nullopt;
    std::string result(resolved);
    std::free(resolved);
    return result;
}

} // namespace PathComponents
