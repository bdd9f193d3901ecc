// The fixed table of the disk analysis: nine categories of well-known locations.

#include "analysis/DiskSpaceService.h"

#include "platform/PathComponents.h"

#include <dirent.h>

namespace {

// Names of the folder's entries in listing order, or nothing when it cannot be listed.
std::vector<std::string> listNames(const std::string &folder)
{
    std::vector<std::string> names;
    DIR *dir = ::opendir(folder.c_str());
    if (!dir)
        return names;
    while (const dirent *entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..")
            names.push_back(name);
    }
    ::closedir(dir);
    return names;
}

std::vector<std::string> developerFolders(const std::string &home)
{
    const std::string developer = PathComponents::join(home, "Library/Developer");
    std::vector<std::string> paths;
    for (const std::string &name : listNames(developer)) {
        if (!name.starts_with('.'))
            paths.push_back(PathComponents::join(developer, name));
    }
    if (paths.empty())
        paths.push_back(developer);
    return paths;
}

void appendAndroidStudioEntries(const std::string &folder, std::vector<std::string> &paths)
{
    for (const std::string &name : listNames(folder)) {
        if (name.starts_with("AndroidStudio"))
            paths.push_back(PathComponents::join(folder, name));
    }
}

} // namespace

namespace DiskSpaceService {

std::vector<CategoryDefinition> categoryDefinitions(const std::string &home)
{
    auto inHome = [&home](std::initializer_list<const char *> relatives) {
        std::vector<std::string> paths;
        for (const char *relative : relatives)
            paths.push_back(PathComponents::join(home, relative));
        return paths;
    };

    std::vector<std::string> developer = developerFolders(home);
    for (std::string &path :
        inHome({ ".cargo", ".rustup", ".gradle", "Library/Android", ".android/avd", ".pub-cache",
            "go/pkg", ".cache/go-build", ".gem", ".rbenv", ".rvm", ".m2" }))
        developer.push_back(std::move(path));
    appendAndroidStudioEntries(PathComponents::join(home, "Library/Caches/Google"), developer);
    appendAndroidStudioEntries(PathComponents::join(home, "Library/Logs/Google"), developer);

    return {
        { "Applications", { "/Applications" }, "app.badge.fill" },
        { "Developer", developer, "hammer.fill" },
        { "Documents", inHome({ "Documents" }), "doc.fill" },
        { "Downloads", inHome({ "Downloads" }), "arrow.down.circle.fill" },
        { "Library Caches", inHome({ "Library/Caches" }), "archivebox.fill" },
        { "Python Environments",
            inHome({ ".virtualenvs", ".conda", "miniconda3", "anaconda3", ".pyenv", ".local/pipx",
                ".cache/pip", "Library/Caches/pypoetry" }),
            "ladybug.fill" },
        { "Docker & VMs", inHome({ "Library/Containers/com.docker.docker", ".colima", ".docker" }),
            "shippingbox.fill" },
        { "Node & Package Managers", inHome({ ".npm", ".pnpm-store", ".yarn", ".bun" }),
            "leaf.fill" },
        { "Homebrew", { "/opt/homebrew", "/usr/local/Cellar", "/usr/local/Caskroom" }, "mug.fill" },
    };
}

} // namespace DiskSpaceService
