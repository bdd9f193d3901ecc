#include "platform/PathComponents.h"

namespace PathComponents {

std::string_view trimmed(std::string_view path)
{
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
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

std::string parent(std::string_view path)
{
    path = trimmed(path);
    const std::size_t slash = path.rfind('/');
    if (slash == std::string_view::npos)
        return ".";
    const std::string_view folder = trimmed(path.substr(0, slash + 1));
    return std::string(folder.empty() ? "/" : folder);
}

std::string join(std::string_view folder, std::string_view name)
{
    std::string path(trimmed(folder));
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
        path.remove_prefix(1); // the "/" before the component
        const std::size_t slash = path.find('/');
        const std::string_view component = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view() : path.substr(slash);
        if (component.empty() || component == ".")
            continue;
        if (component == "..") {
            normal.resize(normal.empty() ? 0 : normal.rfind('/'));
            continue;
        }
        normal += '/';
        normal += component;
    }
    return normal.empty() ? "/" : normal;
}

} // namespace PathComponents
