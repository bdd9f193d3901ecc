#include "engines/TreeSnapshot.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <vector>

namespace {

bool isAtOrBelow(const std::string &path, const std::string &base)
{
    return !base.empty() && path.compare(0, base.size(), base) == 0
        && (path.size() == base.size() || path[base.size()] == '/');
}

std::string describe(const std::string &path, const struct stat &info)
{
    std::ostringstream text;
    text << std::oct << info.st_mode << std::dec;
    if (S_ISREG(info.st_mode)) {
        std::ifstream file(path, std::ios::binary);
        text << " mtime=" << info.st_mtim.tv_sec << "." << info.st_mtim.tv_nsec
             << " content=" << file.rdbuf();
    } else if (S_ISLNK(info.st_mode)) {
        std::vector<char> target(4096);
        const ssize_t n = ::readlink(path.c_str(), target.data(), target.size());
        text << " target=" << std::string(target.data(), n > 0 ? static_cast<size_t>(n) : 0);
    }
    return text.str();
}

void walk(const std::string &root, const std::string &relative, const std::string &except,
    TreeSnapshot &snapshot)
{
    const std::string path = relative.empty() ? root : root + "/" + relative;
    if (isAtOrBelow(path, except))
        return;
    struct stat info
    {
    };
    if (::lstat(path.c_str(), &info) != 0)
        return;
    snapshot[relative.empty() ? "." : relative] = describe(path, info);
    if (!S_ISDIR(info.st_mode))
        return;
    DIR *dir = ::opendir(path.c_str());
    if (!dir)
        return;
    std::vector<std::string> names;
    while (const dirent *entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..")
            names.push_back(name);
    }
    ::closedir(dir);
    for (const std::string &name : names)
        walk(root, relative.empty() ? name : relative + "/" + name, except, snapshot);
}

} // namespace

TreeSnapshot snapshotTree(const std::string &root, const std::string &except)
{
    TreeSnapshot snapshot;
    walk(root, {}, except, snapshot);
    return snapshot;
}
