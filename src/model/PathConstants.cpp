#include "model/PathConstants.h"

#include "platform/HomeDirectory.h"
#include "platform/Logging.h"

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

struct TargetRow
{
    std::string_view category;
    std::string_view name;
    std::string_view relativePath;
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

// Docker has no row: its data is measured through the container tool.
constexpr std::array<TargetRow, 54> Targets = { {
    { "Xcode", "DerivedData", "Library/Developer/Xcode/DerivedData", true },
    { "Xcode", "Archives", "Library/Developer/Xcode/Archives", false },
    { "Xcode", "iOS DeviceSupport", "Library/Developer/Xcode/iOS DeviceSupport", true },
    { "Xcode", "Xcode Caches", "Library/Caches/com.apple.dt.Xcode", false },
    { "Xcode", "Simulator Devices", "Library/Developer/CoreSimulator/Devices", true },
    { "Xcode", "Simulator Caches", "Library/Developer/CoreSimulator/Caches", false },
    { "Xcode", "SPM cache", "Library/Caches/org.swift.swiftpm", true },
    { "Colima", "Colima data", ".colima", false },
    { "Colima", "Lima VMs", ".lima", false },
    { "Node.js", "npm cache", ".npm", true },
    { "Node.js", "pnpm store", ".pnpm-store", false },
    { "Node.js", "Yarn cache", "Library/Caches/Yarn", true },
    { "Android", "Gradle caches", ".gradle/caches", true },
    { "Android", "Gradle daemon", ".gradle/daemon", false },
    { "Android", "Gradle wrapper", ".gradle/wrapper", false },
    { "Android", "Android build-cache", "Library/Android/build-cache", false },
    { "Android", "AVD emulators", ".android/avd", true },
    { "Flutter", "Pub cache", ".pub-cache", true },
    { "Go", "Go module cache", "go/pkg/mod", true },
    { "Go", "Go build cache", ".cache/go-build", true },
    { "Ruby", "Gem cache", ".gem", false },
    { "Ruby", "rbenv versions", ".rbenv/versions", true },
    { "Ruby", "RVM rubies", ".rvm/rubies", true },
    { "Ruby", "RVM gems", ".rvm/gems", true },
    { "Ruby", "CocoaPods cache", "Library/Caches/CocoaPods", true },
    { "Maven", "Maven repository", ".m2/repository", true },
    { "Rust", "Cargo registry", ".cargo/registry", false },
    { "Rust", "Cargo git cache", ".cargo/git", false },
    { "Rust", "Rustup toolchains", ".rustup/toolchains", true },
    { "Python", "pip cache", ".cache/pip", false },
    { "Python", "Poetry cache", "Library/Caches/pypoetry", false },
    { "Python", "Virtualenvs", ".virtualenvs", false },
    { "Python", "Conda pkgs", ".conda/pkgs", true },
    { "Python", "Conda envs", ".conda/envs", true },
    { "Python", "Miniconda envs", "miniconda3/envs", true },
    { "Python", "Anaconda envs", "anaconda3/envs", true },
    { "Python", "pyenv versions", ".pyenv/versions", true },
    { "Python", "pipx venvs", ".local/pipx/venvs", false },
    { "Python", "Ruff cache", ".cache/ruff", false },
    { "Python", "mypy cache", ".cache/mypy", false },
    { "Python", "pre-commit cache", ".cache/pre-commit", false },
    { "Homebrew", "Homebrew cache", "Library/Caches/Homebrew", false },
    { "IDE Caches", "VSCode extensions", ".vscode/extensions", true },
    { "IDE Caches", "VSCode cache", "Library/Application Support/Code/Cache", false },
    { "IDE Caches", "Cursor cache", "Library/Application Support/Cursor/Cache", false },
    { "IDE Caches", "Cursor cached data", "Library/Application Support/Cursor/CachedData", false },
    { "IDE Caches", "Cursor workspace storage",
        "Library/Application Support/Cursor/User/workspaceStorage", true },
    { "IDE Caches", "Cursor logs", "Library/Application Support/Cursor/logs", false },
    { "IDE Caches", "Cursor extensions", ".cursor/extensions", true },
    { "IDE Caches", "JetBrains caches", "Library/Caches/JetBrains", false },
    { "IDE Caches", "JetBrains logs", "Library/Logs/JetBrains", false },
    { "General", "System logs", "Library/Logs/DiagnosticReports", false },
    { "General", "Crash reports", "Library/Logs/CrashReporter", false },
    { "General", "Spotlight index", "Library/Caches/com.apple.Spotlight", false },
} };

// The two folders whose "AndroidStudio…" children are catalogue targets and may be deleted.
struct GoogleFolder
{
    std::string_view relativePath;
    std::string_view namePrefix;
    bool parallelScan;
};

constexpr std::array<GoogleFolder, 2> GoogleFolders = { {
    { "Library/Caches/Google", "Android Studio caches (", true },
    { "Library/Logs/Google", "Android Studio logs (", false },
} };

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

} // namespace

namespace PathConstants {

std::string homeDirectory()
{
    return HomeDirectory::path();
}

const std::vector<std::string_view> &deletionAllowList()
{
    static const std::vector<std::string_view> list = [] {
        std::vector<std::string_view> paths;
        for (const TargetRow &row : Targets)
            paths.push_back(row.relativePath);
        return paths;
    }();
    return list;
}

std::vector<ScanTarget> androidStudioTargets(const std::string &home)
{
    const std::string base(homeBase(home));
    std::vector<ScanTarget> targets;
    // The kind (caches or logs) comes from which folder is listed, never from the text of its
    // path: a home folder whose own path contains "/Caches/" must not turn logs into caches.
    for (const GoogleFolder &folder : GoogleFolders) {
        const std::string folderPath = base + "/" + std::string(folder.relativePath);
        for (const std::string &name : listNames(folderPath)) {
            // Whether the entry is a folder plays no part; the walk decides what it holds.
            if (!name.starts_with(AndroidStudioPrefix))
                continue;
            targets.push_back({ std::string(folder.namePrefix) + name + ")",
                folderPath + "/" + name, folder.parallelScan });
        }
    }
    return targets;
}

std::vector<CategoryDefinition> allCategories(const std::string &home)
{
    const std::string base(homeBase(home));
    std::vector<CategoryDefinition> categories;
    categories.reserve(Categories.size());
    for (const CategoryRow &row : Categories) {
        CategoryDefinition category { std::string(row.name), std::string(row.icon), {} };
        for (const TargetRow &target : Targets) {
            if (target.category == row.name)
                category.targets.push_back({ std::string(target.name),
                    base + "/" + std::string(target.relativePath), target.parallelScan });
        }
        if (row.name == AndroidCategory) {
            auto found = androidStudioTargets(home);
            std::move(found.begin(), found.end(), std::back_inserter(category.targets));
        }
        categories.push_back(std::move(category));
    }
    return categories;
}

bool isPathSafeToDelete(const std::string &path, const std::string &home)
{
    std::string_view candidate = path;
    if (candidate.ends_with('/'))
        candidate.remove_suffix(1);

    // Only an exact catalogue location under this user's home may go: a path that merely ends
    // like one ("/elsewhere/.npm", "/x/foo.npm") names someone else's folder.
    // The kernel reads a path only up to a NUL byte, so such a path names another entry.
    const std::string_view base = homeBase(home);
    const bool homeIsAbsolute = base.empty() || base.front() == '/';
    const bool holdsNul = path.find('\0') != std::string::npos;
    if (!holdsNul && homeIsAbsolute && candidate.starts_with(base)
        && candidate.substr(base.size()).starts_with('/')) {
        const std::string_view relative = candidate.substr(base.size() + 1);
        static const std::unordered_set<std::string_view> allowed(
            deletionAllowList().begin(), deletionAllowList().end());
        if (allowed.contains(relative))
            return true;
        for (const GoogleFolder &folder : GoogleFolders) {
            if (!relative.starts_with(folder.relativePath))
                continue;
            const std::string_view rest = relative.substr(folder.relativePath.size());
            if (!rest.starts_with('/'))
                continue;
            const std::string_view child = rest.substr(1);
            if (child.starts_with(AndroidStudioPrefix) && child.find('/') == std::string_view::npos)
                return true;
        }
    }
    qCCritical(lcPathConstants, "Path rejected by safety check: %s", printablePath(path).c_str());
    return false;
}

} // namespace PathConstants
