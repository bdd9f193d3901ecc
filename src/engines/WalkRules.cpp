#include "engines/WalkRules.h"

#include "platform/PathComponents.h"
#include "platform/VirtualFileSystems.h"

#include <dirent.h>

#include <algorithm>
#include <array>
#include <unordered_set>

namespace {

constexpr std::array<std::string_view, 9> BundleSuffixes { ".app", ".framework", ".xcarchive",
    ".dSYM", ".bundle", ".plugin", ".kext", ".xpc", ".appex" };

// The name set viewed without copies, so that a test per directory costs no allocation; the set
// lives as long as the process.
const std::unordered_set<std::string_view> &skippedNameViews()
{
    static const std::unordered_set<std::string_view> names = [] {
        const auto &source = WalkRules::skippedDirectoryNames();
        return std::unordered_set<std::string_view>(source.begin(), source.end());
    }();
    return names;
}

const std::vector<std::string_view> &skippedExtensionViews()
{
    static const std::vector<std::string_view> extensions = [] {
        const auto &source = WalkRules::skippedExtensions();
        return std::vector<std::string_view>(source.begin(), source.end());
    }();
    return extensions;
}

char lower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// `lowered` must be lower case already.
bool equalsIgnoringCase(std::string_view text, std::string_view lowered)
{
    if (text.size() != lowered.size())
        return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (lower(text[i]) != lowered[i])
            return false;
    }
    return true;
}

// Of the last component only: a walk's own start is named by its whole path.
std::string_view extensionOf(std::string_view name)
{
    if (const std::size_t slash = name.rfind('/'); slash != std::string_view::npos)
        name.remove_prefix(slash + 1);
    const std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos || dot == 0)
        return {};
    return name.substr(dot + 1);
}

} // namespace

namespace WalkRules {

const std::set<std::string> &skippedDirectoryNames()
{
    // clang-format off
    static const std::set<std::string> names = {
        "Library", "Applications", "System", "usr", "bin", "sbin", "etc", "var", "tmp", "private",
        ".Trash", ".Spotlight-V100", ".DocumentRevisions-V100", ".fseventsd", ".TemporaryItems",
        ".vol", "Public", "Contacts", "Application Support", "Containers", "Group Containers",
        "Caches", "Logs", "SavedApplicationState", "Preferences", "Cookies", "WebKit", "PlugIns",
        "Extensions", "Frameworks", "Developer", ".git", ".svn", ".hg", "node_modules", ".npm",
        ".nvm", ".pnpm-store", ".yarn", ".bun", "bower_components", "jspm_packages", ".conda",
        ".pyenv", ".virtualenvs", "miniconda3", "anaconda3", "__pycache__", ".venv", "venv",
        "site-packages", ".pytest_cache", ".mypy_cache", ".tox", "tox", ".cargo", ".rustup",
        ".gradle", ".m2", ".android", "Android", ".gem", ".rbenv", ".rvm", ".bundle", ".pub-cache",
        ".dart_tool", ".go", "go", ".nuget", ".dotnet", ".docker", ".colima", ".lima",
        "DerivedData", "CoreSimulator", "Simulators", "iOS DeviceSupport", "watchOS DeviceSupport",
        "tvOS DeviceSupport", "xcuserdata", "Carthage", "Pods", ".cache", ".ccache", ".expo",
        ".turbo", ".parcel-cache", ".platformio", ".pio", ".next", ".nuxt", ".output",
        ".docusaurus", ".vuepress", ".vite", "build", "Build", "dist", "target", "bazel-bin",
        "bazel-out", "bazel-testlogs", "buck-out", ".buckd", ".swiftpm", "__MACOSX", "vendor",
    };
    // clang-format on
    return names;
}

const std::set<std::string> &skippedExtensions()
{
    // clang-format off
    static const std::set<std::string> extensions = {
        "dylib", "so", "o", "a", "plist", "nib", "storyboardc", "db", "sqlite", "sqlite-wal",
        "sqlite-shm", "log", "lock", "car", "metallib", "strings", "lproj",
    };
    // clang-format on
    return extensions;
}

bool isSkippedDirectoryName(std::string_view name)
{
    return skippedNameViews().contains(name);
}

bool isNodeModulesName(std::string_view name)
{
    return equalsIgnoringCase(name, "node_modules");
}

bool hasBundleSuffix(std::string_view name)
{
    return std::any_of(BundleSuffixes.begin(), BundleSuffixes.end(),
        [name](std::string_view suffix) { return name.ends_with(suffix); });
}

std::string lowercaseExtension(std::string_view name)
{
    std::string extension(extensionOf(name));
    for (char &c : extension)
        c = lower(c);
    return extension;
}

bool hasSkippedExtension(std::string_view name)
{
    const std::string_view extension = extensionOf(name);
    if (extension.empty())
        return false;
    const auto &skipped = skippedExtensionViews();
    return std::any_of(skipped.begin(), skipped.end(),
        [extension](std::string_view one) { return equalsIgnoringCase(extension, one); });
}

bool isListedAtTopLevel(std::string_view name)
{
    return !name.starts_with('.') && !isSkippedDirectoryName(name) && !isNodeModulesName(name)
        && !name.ends_with(".app");
}

bool entersDirectory(std::string_view name, bool isWalkStart)
{
    // A walk's start comes by its whole path, perhaps with a trailing "/".
    name = PathComponents::trimmed(name);
    if (hasBundleSuffix(name))
        return false;
    return isWalkStart
        || !(name.starts_with('.') || isSkippedDirectoryName(name) || isNodeModulesName(name));
}

void forEachTopLevelEntry(const std::string &folder, const PathSet &excluded,
    const std::function<void(std::string &&path, bool isDir)> &onEntry)
{
    if (VirtualFileSystems::isVirtual(folder.c_str()))
        return;
    DIR *directory = ::opendir(folder.c_str());
    if (!directory)
        return;
    while (const dirent *entry = ::readdir(directory)) {
        const std::string_view name = entry->d_name;
        if (!isListedAtTopLevel(name))
            continue;
        std::string child = PathComponents::join(folder, name);
        if (!excluded.empty() && isPathExcluded(child, excluded))
            continue;
        onEntry(std::move(child), entry->d_type == DT_DIR);
    }
    ::closedir(directory);
}

std::vector<ListedEntry> listTopLevel(const std::string &folder, const PathSet &excluded)
{
    std::vector<ListedEntry> entries;
    forEachTopLevelEntry(folder, excluded, [&entries](std::string &&path, bool isDir) {
        entries.push_back({ std::move(path), isDir });
    });
    return entries;
}

} // namespace WalkRules
