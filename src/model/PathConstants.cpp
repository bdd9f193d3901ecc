#include "model/PathConstants.h"

#include "platform/HomeDirectory.h"
#include "platform/Logging.h"
#include "platform/PathComponents.h"

#include <dirent.h>

#include <array>
#include <iterator>
#include <memory>
#include <unordered_set>

namespace {

struct CategoryRow
{
    std::string_view name;
    std::string_view icon;
};

// Where a location lives on Linux: under the home folder, under one of the XDG folders, or nowhere
// (its tool has no Linux counterpart).
enum class Base { Home, Cache, Config, Data, None };

struct TargetRow
{
    std::string_view category;
    std::string_view name;
    Base base;
    std::string_view relativePath; // below `base`; empty for Base::None
    bool parallelScan;
};

constexpr std::string_view AndroidCategory = "Android";

constexpr std::array<CategoryRow, 14> Categories = { {
    { "Xcode", "hammer.fill" },
    { "Docker", "cube.fill" },
    { "Colima", "cube.fill" },
    { "Node.js", "shippingbox.fill" },
    { AndroidCategory, "cpu.fill" },
    { "Flutter", "bird.fill" },
    { "Go", "arrow.right.arrow.left" },
    { "Ruby", "diamond.fill" },
    { "Maven", "cup.and.saucer.fill" },
    { "Rust", "gearshape.2.fill" },
    { "Python", "ladybug.fill" },
    { "Homebrew", "mug.fill" },
    { "IDE Caches", "laptopcomputer" },
    { "General", "tray.full.fill" },
} };

// Docker has no row: its data is measured through the container tool. Each location is the one
// the tool documents for Linux; the XDG rows follow the variable as the tool does.
constexpr std::array<TargetRow, 54> Targets = { {
    { "Xcode", "DerivedData", Base::None, "", true },
    { "Xcode", "Archives", Base::None, "", false },
    { "Xcode", "iOS DeviceSupport", Base::None, "", true },
    { "Xcode", "Xcode Caches", Base::None, "", false },
    { "Xcode", "Simulator Devices", Base::None, "", true },
    { "Xcode", "Simulator Caches", Base::None, "", false },
    { "Xcode", "SPM cache", Base::Cache, "org.swift.swiftpm", true },
    { "Colima", "Colima data", Base::Home, ".colima", false },
    { "Colima", "Lima VMs", Base::Home, ".lima", false },
    { "Node.js", "npm cache", Base::Home, ".npm", true },
    { "Node.js", "pnpm store", Base::Data, "pnpm/store", false },
    { "Node.js", "Yarn cache", Base::Cache, "yarn", true },
    { "Android", "Gradle caches", Base::Home, ".gradle/caches", true },
    { "Android", "Gradle daemon", Base::Home, ".gradle/daemon", false },
    { "Android", "Gradle wrapper", Base::Home, ".gradle/wrapper", false },
    { "Android", "Android build-cache", Base::Home, ".android/build-cache", false },
    { "Android", "AVD emulators", Base::Home, ".android/avd", true },
    { "Flutter", "Pub cache", Base::Home, ".pub-cache", true },
    { "Go", "Go module cache", Base::Home, "go/pkg/mod", true },
    { "Go", "Go build cache", Base::Cache, "go-build", true },
    { "Ruby", "Gem cache", Base::Home, ".gem", false },
    { "Ruby", "rbenv versions", Base::Home, ".rbenv/versions", true },
    { "Ruby", "RVM rubies", Base::Home, ".rvm/rubies", true },
    { "Ruby", "RVM gems", Base::Home, ".rvm/gems", true },
    { "Ruby", "CocoaPods cache", Base::Home, "Library/Caches/CocoaPods", true },
    { "Maven", "Maven repository", Base::Home, ".m2/repository", true },
    { "Rust", "Cargo registry", Base::Home, ".cargo/registry", false },
    { "Rust", "Cargo git cache", Base::Home, ".cargo/git", false },
    { "Rust", "Rustup toolchains", Base::Home, ".rustup/toolchains", true },
    { "Python", "pip cache", Base::Cache, "pip", false },
    { "Python", "Poetry cache", Base::Cache, "pypoetry", false },
    { "Python", "Virtualenvs", Base::Home, ".virtualenvs", false },
    { "Python", "Conda pkgs", Base::Home, ".conda/pkgs", true },
    { "Python", "Conda envs", Base::Home, ".conda/envs", true },
    { "Python", "Miniconda envs", Base::Home, "miniconda3/envs", true },
    { "Python", "Anaconda envs", Base::Home, "anaconda3/envs", true },
    { "Python", "pyenv versions", Base::Home, ".pyenv/versions", true },
    { "Python", "pipx venvs", Base::Data, "pipx/venvs", false },
    { "Python", "Ruff cache", Base::Cache, "ruff", false },
    { "Python", "mypy cache", Base::Cache, "mypy", false },
    { "Python", "pre-commit cache", Base::Cache, "pre-commit", false },
    { "Homebrew", "Homebrew cache", Base::Cache, "Homebrew", false },
    { "IDE Caches", "VSCode extensions", Base::Home, ".vscode/extensions", true },
    { "IDE Caches", "VSCode cache", Base::Config, "Code/Cache", false },
    { "IDE Caches", "Cursor cache", Base::Config, "Cursor/Cache", false },
    { "IDE Caches", "Cursor cached data", Base::Config, "Cursor/CachedData", false },
    { "IDE Caches", "Cursor workspace storage", Base::Config, "Cursor/User/workspaceStorage",
        true },
    { "IDE Caches", "Cursor logs", Base::Config, "Cursor/logs", false },
    { "IDE Caches", "Cursor extensions", Base::Home, ".cursor/extensions", true },
    { "IDE Caches", "JetBrains caches", Base::Cache, "JetBrains", false },
    // The logs sit inside each product's cache folder on Linux: "JetBrains caches" holds them.
    { "IDE Caches", "JetBrains logs", Base::None, "", false },
    { "General", "System logs", Base::Data, "xorg", false },
    { "General", "Crash reports", Base::None, "", false },
    { "General", "Spotlight index", Base::None, "", false },
} };

// The rows whose deletion removes more than a cache, by row name, and the kinds of container
// data that do, by pseudo path. Everything else in the catalogue its tool fills again by itself.
struct NonCacheRow
{
    std::string_view key;
    NonCacheContent content;
};

constexpr NonCacheRow NonCacheRows[] = {
    { "Colima data",
        { "Colima data",
            "Colima's virtual machines, with every image, container and volume in them. Colima "
            "makes a new, empty one on its next start." } },
    { "Lima VMs",
        { "Lima VMs",
            "Lima's virtual machines, with every file in them. Make them again with limactl "
            "create." } },
    { "AVD emulators",
        { "AVD emulators",
            "the Android emulators, with the apps and data on them. Make them again in Android "
            "Studio's Device Manager." } },
    { "Pub cache",
        { "Pub cache",
            "besides cached packages, the Dart tools activated with dart pub global activate. "
            "Activate them again." } },
    { "Poetry cache",
        { "Poetry cache",
            "besides downloaded packages, the virtual environments poetry made for your projects "
            "(its virtualenvs folder). Make them again with poetry install in each project." } },
    { "Gem cache",
        { "Gem cache",
            "besides downloaded gems, the gems installed with gem install --user-install, with "
            "their commands. Install them again with gem install." } },
    { "rbenv versions",
        { "rbenv versions",
            "the Ruby versions installed with rbenv, with their gems. Install them again with "
            "rbenv install." } },
    { "RVM rubies",
        { "RVM rubies",
            "the Ruby versions installed with RVM. Install them again with rvm install." } },
    { "RVM gems",
        { "RVM gems",
            "the gems installed for RVM's rubies, with their commands. Install them again with "
            "gem install or bundle install." } },
    { "Rustup toolchains",
        { "Rustup toolchains",
            "every Rust toolchain, so cargo and rustc stop working until you install them "
            "again with rustup toolchain install." } },
    { "Virtualenvs",
        { "Virtualenvs",
            "the Python virtual environments, with the packages installed in them. Make them "
            "again with python3 -m venv and install their packages again." } },
    { "Conda envs",
        { "Conda envs",
            "the conda environments, with the packages installed in them. Make them again with "
            "conda create." } },
    { "Miniconda envs",
        { "Miniconda envs",
            "the Miniconda environments, with the packages installed in them. Make them again "
            "with conda create." } },
    { "Anaconda envs",
        { "Anaconda envs",
            "the Anaconda environments, with the packages installed in them. Make them again "
            "with conda create." } },
    { "pyenv versions",
        { "pyenv versions",
            "the Python versions installed with pyenv, with their packages. Install them again "
            "with pyenv install." } },
    { "pipx venvs",
        { "pipx venvs",
            "the tools installed with pipx, whose commands stop working until you install each "
            "again with pipx install." } },
    { "VSCode extensions",
        { "VSCode extensions",
            "the installed VS Code extensions. Install them again from the marketplace." } },
    { "Cursor workspace storage",
        { "Cursor workspace storage",
            "what Cursor keeps for each opened workspace (its chats, open editors and layout). "
            "Nothing makes it again." } },
    { "Cursor extensions",
        { "Cursor extensions",
            "the installed Cursor extensions. Install them again from the marketplace." } },
    { "docker:volumes",
        { "Docker Volumes",
            "every Docker volume that no container uses, with all the data in it (a database's "
            "files, for example). Nothing makes it again." } },
};

struct KeptRow
{
    std::string_view target;
    std::string_view folder; // KeptFolders' form
};

// pnpm links every global install, and every project that uses its shared virtual store, into
// the "links" folder of its store (one store per format: "v10", "v11"...), and lists those
// projects in "projects". Deleting either breaks installed tools, and nothing downloads them
// again; the rest of the store is downloaded again on the next install.
constexpr std::array<KeptRow, 2> KeptInside = { {
    { "pnpm store", "*/links" },
    { "pnpm store", "*/projects" },
} };

std::vector<std::string> keptFoldersOf(std::string_view target)
{
    std::vector<std::string> folders;
    for (const KeptRow &row : KeptInside) {
        if (row.target == target)
            folders.emplace_back(row.folder);
    }
    return folders;
}

// The folder whose "AndroidStudio…" children are catalogue targets and may be deleted. Android
// Studio keeps each version's logs in a "log" folder inside that child, so logs need no rule.
constexpr std::string_view GoogleFolder = "Google";
constexpr std::string_view AndroidStudioCachesPrefix = "Android Studio caches (";

constexpr std::string_view AndroidStudioPrefix = "AndroidStudio";

// The names in one folder, in the order the file system returns them; empty when unreadable.
std::vector<std::string> listNames(const std::string &folder)
{
    std::vector<std::string> names;
    std::unique_ptr<DIR, int (*)(DIR *)> dir(opendir(folder.c_str()), &closedir);
    if (!dir)
        return names;
    while (const dirent *entry = readdir(dir.get())) {
        const std::string_view name = entry->d_name;
        if (name != "." && name != "..")
            names.emplace_back(name);
    }
    return names;
}

// The home without trailing slashes, so that "/" and "" both mean the root as home.
std::string_view homeBase(std::string_view home)
{
    while (!home.empty() && home.back() == '/')
        home.remove_suffix(1);
    return home;
}

// The four folders every location hangs from, resolved once per call.
struct Bases
{
    std::string home;
    std::string cache;
    std::string config;
    std::string data;

    Bases(const std::string &homeFolder, const XdgEnvironment &xdg)
        : home(homeBase(homeFolder))
        , cache(xdg.cacheFolder(home))
        , config(xdg.configFolder(home))
        , data(xdg.dataFolder(home))
    {
    }

    // Empty for a target without a Linux location.
    std::string locate(const TargetRow &row) const
    {
        const std::string *base = nullptr;
        switch (row.base) {
        case Base::Home:
            base = &home;
            break;
        case Base::Cache:
            base = &cache;
            break;
        case Base::Config:
            base = &config;
            break;
        case Base::Data:
            base = &data;
            break;
        case Base::None:
            return {};
        }
        return *base + "/" + std::string(row.relativePath);
    }
};

} // namespace

namespace PathConstants {

std::string homeDirectory()
{
    return HomeDirectory::path();
}

const std::vector<std::string_view> &deletionAllowList()
{
    static const std::vector<std::string> owned = [] {
        const Bases bases("", XdgEnvironment {});
        std::vector<std::string> paths;
        for (const TargetRow &row : Targets) {
            if (row.base != Base::None)
                paths.push_back(bases.locate(row).substr(1)); // "/x" → "x" with the home ""
        }
        return paths;
    }();
    static const std::vector<std::string_view> list(owned.begin(), owned.end());
    return list;
}

std::optional<NonCacheContent> nonCacheContent(std::string_view name, std::string_view path)
{
    // Container data has no catalogue row; its pseudo path names its kind.
    const std::string_view key = path.starts_with("docker:") ? path : name;
    for (const NonCacheRow &row : NonCacheRows) {
        if (row.key == key)
            return row.content;
    }
    return std::nullopt;
}

std::vector<ScanTarget> androidStudioTargets(const std::string &home)
{
    return androidStudioTargets(home, XdgEnvironment {});
}

std::vector<ScanTarget> androidStudioTargets(const std::string &home, const XdgEnvironment &xdg)
{
    const std::string folderPath
        = xdg.cacheFolder(std::string(homeBase(home))) + "/" + std::string(GoogleFolder);
    std::vector<ScanTarget> targets;
    for (const std::string &name : listNames(folderPath)) {
        // Whether the entry is a folder plays no part; the walk decides what it holds.
        if (!name.starts_with(AndroidStudioPrefix))
            continue;
        targets.push_back(
            { std::string(AndroidStudioCachesPrefix) + name + ")", folderPath + "/" + name, true });
    }
    return targets;
}

std::vector<CategoryDefinition> allCategories(const std::string &home)
{
    return allCategories(home, XdgEnvironment {});
}

std::vector<CategoryDefinition> allCategories(const std::string &home, const XdgEnvironment &xdg)
{
    const Bases bases(home, xdg);
    std::vector<CategoryDefinition> categories;
    categories.reserve(Categories.size());
    for (const CategoryRow &row : Categories) {
        CategoryDefinition category { std::string(row.name), std::string(row.icon), {} };
        for (const TargetRow &target : Targets) {
            if (target.category == row.name && target.base != Base::None)
                category.targets.push_back({ std::string(target.name), bases.locate(target),
                    target.parallelScan, keptFoldersOf(target.name) });
        }
        if (row.name == AndroidCategory) {
            auto found = androidStudioTargets(home, xdg);
            std::move(found.begin(), found.end(), std::back_inserter(category.targets));
        }
        categories.push_back(std::move(category));
    }
    return categories;
}

std::vector<std::string> keptFolders(
    const std::string &path, const std::string &home, const XdgEnvironment &xdg)
{
    std::string_view candidate = path;
    if (candidate.ends_with('/'))
        candidate.remove_suffix(1);
    const Bases bases(home, xdg);
    for (const TargetRow &row : Targets) {
        if (row.base != Base::None && candidate == bases.locate(row))
            return keptFoldersOf(row.name);
    }
    return {};
}

bool isPathSafeToDelete(const std::string &path, const std::string &home)
{
    return isPathSafeToDelete(path, home, XdgEnvironment {});
}

namespace {

bool isCatalogueLocation(
    std::string_view candidate, const std::string &home, const XdgEnvironment &xdg)
{
    // Only an absolute home gives absolute locations; "" stands for the root as home.
    const std::string_view base = homeBase(home);
    if (!base.empty() && base.front() != '/')
        return false;
    const Bases bases(home, xdg);
    // Whatever a variable says, the folders everything hangs from are never an item; "" is the
    // root with its one trailing "/" taken off.
    for (const std::string *folder : { &bases.home, &bases.cache, &bases.config, &bases.data }) {
        if (candidate.empty() || PathComponents::isAtOrAbove(candidate, *folder))
            return false;
    }
    // Only an exact location may go: a path that merely ends like one ("/elsewhere/.npm",
    // "/x/foo.npm") names someone else's folder.
    for (const TargetRow &row : Targets) {
        if (row.base != Base::None && candidate == bases.locate(row))
            return true;
    }
    const std::string google = bases.cache + "/" + std::string(GoogleFolder) + "/";
    if (candidate.starts_with(google)) {
        const std::string_view child = candidate.substr(google.size());
        if (child.starts_with(AndroidStudioPrefix) && child.find('/') == std::string_view::npos)
            return true;
    }
    return false;
}

} // namespace

bool isPathSafeToDelete(const std::string &path, const std::string &home, const XdgEnvironment &xdg)
{
    std::string_view candidate = path;
    if (candidate.ends_with('/'))
        candidate.remove_suffix(1);
    // The kernel reads a path only up to a NUL byte, so such a path names another entry.
    if (path.find('\0') == std::string::npos && isCatalogueLocation(candidate, home, xdg))
        return true;
    qCCritical(lcPathConstants, "Path rejected by safety check: %s", printablePath(path).c_str());
    return false;
}

} // namespace PathConstants
