#include "engines/ProjectScanner.h"

#include <dirent.h>
#include <sys/stat.h>

#include <string_view>

namespace {

bool exists(const std::string &path)
{
    struct stat info
    {
    };
    return ::stat(path.c_str(), &info) == 0;
}

bool endsWith(std::string_view text, std::string_view suffix)
{
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

std::string joinPath(const std::string &folder, std::string_view name)
{
    std::string joined = folder;
    if (joined.empty() || joined.back() != '/')
        joined += '/';
    joined += name;
    return joined;
}

const std::set<std::string> &projectMarkerFiles()
{
    static const std::set<std::string> names = {
        "package.json",
        "Cargo.toml",
        "build.gradle",
        "build.gradle.kts",
        "pom.xml",
        "Makefile",
        "CMakeLists.txt",
        "pyproject.toml",
        "setup.py",
        "setup.cfg",
        "requirements.txt",
        "Pipfile",
        "tox.ini",
        "go.mod",
        "Gemfile",
    };
    return names;
}

} // namespace

namespace ProjectScanner {

const std::set<std::string> &garbageFolderNames()
{
    static const std::set<std::string> names = {
        "node_modules",
        "target",
        "build",
        "dist",
        ".next",
        ".cache",
        "venv",
        ".venv",
        "__pycache__",
        ".tox",
        ".mypy_cache",
        ".pytest_cache",
        ".ruff_cache",
        ".eggs",
    };
    return names;
}

const std::set<std::string> &venvCandidateNames()
{
    static const std::set<std::string> names = { "env" };
    return names;
}

bool isPythonVenv(const std::string &path)
{
    for (const char *marker : { "pyvenv.cfg", "bin/python", "bin/python3" }) {
        if (exists(joinPath(path, marker)))
            return true;
    }
    return false;
}

bool isGarbageFolder(const std::string &name, const std::string &path)
{
    if (garbageFolderNames().count(name))
        return true;
    return venvCandidateNames().count(name) && isPythonVenv(path);
}

bool isProjectDirectory(const std::string &path)
{
    DIR *dir = ::opendir(path.c_str());
    if (!dir)
        return false;
    bool found = false;
    while (const dirent *entry = ::readdir(dir)) {
        const std::string_view name = entry->d_name;
        if (projectMarkerFiles().count(std::string(name)) || endsWith(name, ".xcodeproj")
            || endsWith(name, ".xcworkspace")) {
            found = true;
            break;
        }
    }
    ::closedir(dir);
    return found;
}

} // namespace ProjectScanner
