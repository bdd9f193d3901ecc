// The fixed table of the disk analysis: nine categories of well-known Linux locations.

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

// Android Studio's per-version folders; each holds that version's logs too.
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
    return categoryDefinitions(home, XdgEnvironment {}, {});
}

std::vector<CategoryDefinition> categoryDefinitions(
    const std::string &home, const XdgEnvironment &xdg, const std::string &systemRoot)
{
    auto inHome = [&home](std::initializer_list<const char *> relatives) {
        std::vector<std::string> paths;
        for (const char *relative : relatives)
            paths.push_back(PathComponents::join(home, relative));
        return paths;
    };
    auto onSystem = [&systemRoot](std::initializer_list<const char *> absolutes) {
        std::vector<std::string> paths;
        for (const char *absolute : absolutes)
            paths.push_back(systemRoot + absolute);
        return paths;
    };
    const std::string cache = xdg.cacheFolder(home);
    const std::string data = xdg.dataFolder(home);

    // Programs a user sees: the third-party tree, Flatpak's and Snap's installed programs (the
    // system's and the user's own), the user's launcher entries and the usual AppImage folder.
    std::vector<std::string> applications
        = onSystem({ "/opt", "/var/lib/flatpak/app", "/var/lib/snapd/snaps" });
    applications.push_back(PathComponents::join(data, "flatpak/app"));
    applications.push_back(PathComponents::join(data, "applications"));
    applications.push_back(PathComponents::join(home, "Applications"));

    // ~/Android holds the SDK Android Studio installs on Linux; its name sends it to the parallel
    // form, as its counterpart did.
    std::vector<std::string> developer = inHome(
        { ".cargo", ".rustup", ".gradle", "Android", ".android/avd", ".pub-cache", "go/pkg" });
    developer.push_back(PathComponents::join(cache, "go-build"));
    for (std::string &path : inHome({ ".gem", ".rbenv", ".rvm", ".m2" }))
        developer.push_back(std::move(path));
    appendAndroidStudioEntries(PathComponents::join(cache, "Google"), developer);

    std::vector<std::string> python
        = inHome({ ".virtualenvs", ".conda", "miniconda3", "anaconda3", ".pyenv" });
    python.push_back(PathComponents::join(data, "pipx"));
    python.push_back(PathComponents::join(home, ".local/pipx")); // pipx before it moved
    python.push_back(PathComponents::join(cache, "pip"));
    python.push_back(PathComponents::join(cache, "pypoetry"));

    // Docker Engine's data root, rootless Docker's, then Colima's and the Docker client's
    // folders (Docker Desktop keeps its virtual disk in ~/.docker/desktop).
    std::vector<std::string> containers = onSystem({ "/var/lib/docker" });
    containers.push_back(PathComponents::join(data, "docker"));
    containers.push_back(PathComponents::join(home, ".colima"));
    containers.push_back(PathComponents::join(home, ".docker"));

    std::vector<std::string> packages = inHome({ ".npm" });
    packages.push_back(PathComponents::join(data, "pnpm/store"));
    packages.push_back(PathComponents::join(home, ".yarn"));
    packages.push_back(PathComponents::join(home, ".bun"));

    // Linuxbrew's shared prefix, and the one a user without sudo installs into.
    std::vector<std::string> homebrew = onSystem({ "/home/linuxbrew/.linuxbrew" });
    homebrew.push_back(PathComponents::join(home, ".linuxbrew"));

    return {
        { "Applications", applications, "app.badge.fill" },
        { "Developer", developer, "hammer.fill" },
        { "Documents", inHome({ "Documents" }), "doc.fill" },
        { "Downloads", inHome({ "Downloads" }), "arrow.down.circle.fill" },
        { "User Cache", { cache }, "archivebox.fill" },
        { "Python Environments", python, "ladybug.fill" },
        { "Docker & VMs", containers, "shippingbox.fill" },
        { "Node & Package Managers", packages, "leaf.fill" },
        { "Homebrew", homebrew, "mug.fill" },
    };
}

} // namespace DiskSpaceService
