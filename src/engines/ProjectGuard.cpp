#include "engines/ProjectGuard.h"

#include "model/PathConstants.h"
#include "model/ScanPaths.h"
#include "platform/PathComponents.h"

#include <sys/stat.h>

namespace {

std::string normalized(std::string_view path)
{
    return std::string(PathComponents::trimmed(path));
}

// The path and every folder above it, up to "/".
std::vector<std::string> withAncestors(const std::string &path)
{
    std::vector<std::string> paths;
    std::string current = normalized(path);
    if (!current.starts_with('/'))
        return paths;
    while (current != "/") {
        paths.push_back(current);
        current = PathComponents::parent(current);
    }
    paths.emplace_back("/");
    return paths;
}

// A folder as the kernel reaches it from the home folder (links followed); its lexical form when
// it does not exist yet.
std::string asTheKernelReadsIt(const std::string &value, const std::string &home)
{
    const std::string path = value.starts_with('/') ? value : PathComponents::join(home, value);
    // A resolved path is already normal.
    return PathComponents::lexicallyNormal(resolvePath(path));
}

} // namespace

void ProjectGuard::Places::add(const std::string &path)
{
    const std::string clean = normalized(path);
    if (clean.empty() || !paths.insert(clean).second)
        return;
    struct stat info
    {
    };
    if (::stat(clean.c_str(), &info) == 0)
        identities.insert({ info.st_dev, info.st_ino });
}

bool ProjectGuard::Places::contains(const std::string &path, const struct stat *known) const
{
    const std::string clean = normalized(path);
    if (paths.count(clean))
        return true;
    if (known)
        return identities.count({ known->st_dev, known->st_ino }) > 0;
    struct stat info
    {
    };
    return ::stat(clean.c_str(), &info) == 0 && identities.count({ info.st_dev, info.st_ino });
}

ProjectGuard::ProjectGuard(
    const std::string &home, const XdgEnvironment &xdg, std::vector<std::string> roots)
{
    // A scan root is never garbage itself, but it is a project when it holds a marker file:
    // granting ~/code/app offers app's own build folders. The home folder and every folder
    // above it never are: a package.json left there must not offer ~/build or ~/.cache.
    for (const std::string &root : roots) {
        for (const std::string &ancestor : withAncestors(root))
            m_folders.add(ancestor);
    }
    for (const std::string &ancestor : withAncestors(home))
        m_projects.add(ancestor);
    std::vector<std::string> userFolders { home };
    // The folders the variables name and their defaults: a variable set for this process may not
    // be set for the tools that filled the defaults.
    for (const XdgEnvironment &environment : { xdg, XdgEnvironment {} }) {
        userFolders.push_back(environment.cacheFolder(home));
        userFolders.push_back(environment.configFolder(home));
        userFolders.push_back(environment.dataFolder(home));
        userFolders.push_back(environment.stateFolder(home));
    }
    // Tools that take a variable as written reach what the kernel makes of it: through a link
    // before a "..", or, for a relative value the rule ignores, from the folder they run in, the
    // home folder of a session. That folder is protected too, whether the value counts or not.
    for (const std::string *value :
        { &xdg.cacheHome, &xdg.configHome, &xdg.dataHome, &xdg.stateHome }) {
        if (!value->empty())
            userFolders.push_back(asTheKernelReadsIt(*value, home));
    }
    for (const std::string &folder : userFolders) {
        m_projects.add(folder);
        for (const std::string &ancestor : withAncestors(folder))
            m_folders.add(ancestor);
    }
    for (const CategoryDefinition &category : PathConstants::allCategories(home, xdg)) {
        for (const ScanTarget &target : category.targets) {
            for (const std::string &ancestor : withAncestors(target.path))
                m_folders.add(ancestor);
        }
    }
}

bool ProjectGuard::isProtectedProject(const std::string &path) const
{
    return m_projects.contains(path);
}

bool ProjectGuard::isProtectedFolder(const std::string &path, const struct stat *info) const
{
    return m_folders.contains(path, info);
}
