#pragma once

#include <string>

// Path-component arithmetic on byte paths, as the folder scanners name their finds.
namespace PathComponents {

// The path without its last component: "/" for a child of "/", "." for a bare name.
inline std::string parent(const std::string &path)
{
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    if (slash == 0)
        return "/";
    return path.substr(0, slash);
}

// The last component: "/" for "/".
inline std::string last(const std::string &path)
{
    if (path == "/")
        return path;
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// `folder` and `name` joined by one "/".
inline std::string join(const std::string &folder, const std::string &name)
{
    if (!folder.empty() && folder.back() == '/')
        return folder + name;
    return folder + '/' + name;
}

} // namespace PathComponents
