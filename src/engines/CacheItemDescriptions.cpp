/*
 * Holds a fixed table of item names paired with short texts and answers lookups from it.
 * cacheItemDescriptions turns the table into a hash map on the first call, and every later call
 * gets that same map. cacheItemDescription looks a name up there first, and only then falls back
 * to two prefix checks for names the table cannot list. The map is const and never changed after
 * it is built, so lookups from several threads only read it.
 */
#include "engines/CacheItemDescriptions.h"

#include <string_view>
#include <utility>

namespace {

// In the order the catalogue lists its targets, then the container-data kinds.
constexpr std::pair<const char *, const char *> Entries[] = {
    { "DerivedData", "Build artifacts from Xcode projects. Safe to delete anytime." },
    { "Archives", "Exported app archives. Safe if you don't need old builds." },
    { "iOS DeviceSupport", "Debug symbols for connected iOS devices. Re-downloaded when needed." },
    { "Xcode Caches", "Xcode internal caches. Rebuilt automatically." },
    { "Simulator Devices", "iOS Simulator device data. Re-created on next launch." },
    { "Simulator Caches", "iOS Simulator caches. Rebuilt automatically." },
    { "SPM cache",
        "Swift Package Manager resolved packages and artifacts. Re-downloaded on next build." },
    { "npm cache", "Cached npm packages. Re-downloaded on next install." },
    { "pnpm store", "Shared pnpm package store. Re-downloaded on next install." },
    { "Yarn cache", "Cached Yarn packages. Re-downloaded on next install." },
    { "Gradle caches", "Cached Gradle dependencies and build outputs." },
    { "Gradle daemon", "Gradle daemon logs and registry. Recreated on next build." },
    { "Gradle wrapper", "Downloaded Gradle distribution ZIPs. Re-downloaded when needed." },
    { "Android build-cache", "Android SDK build cache. Rebuilt automatically." },
    { "AVD emulators",
        "Android Virtual Device disk images and snapshots. Re-created from Android Studio." },
    { "Pub cache", "Cached Dart/Flutter packages. Re-downloaded on next pub get." },
    { "Go module cache", "Downloaded Go module sources. Re-downloaded when needed." },
    { "Go build cache", "Compiled Go build artifacts. Rebuilt automatically." },
    { "Gem cache", "Downloaded Ruby gem files. Re-downloaded on next install." },
    { "rbenv versions", "Installed Ruby versions via rbenv. Re-installed with rbenv install." },
    { "RVM rubies", "Installed Ruby versions via RVM. Re-installed with rvm install." },
    { "RVM gems", "Installed gem sets for RVM rubies. Re-installed with bundle install." },
    { "CocoaPods cache", "Cached CocoaPods specs and downloads. Re-downloaded on next install." },
    { "Maven repository", "Cached Maven/Java dependencies. Re-downloaded on next build." },
    { "Cargo registry", "Downloaded Rust crate sources. Re-downloaded when needed." },
    { "Cargo git cache", "Git checkouts for Rust dependencies. Re-downloaded when needed." },
    { "Rustup toolchains", "Installed Rust toolchain versions. Re-installed with rustup." },
    { "pip cache", "Cached Python packages. Re-downloaded on next install." },
    { "Poetry cache", "Cached Poetry packages. Re-downloaded on next install." },
    { "Virtualenvs", "Python virtual environments. Recreated with virtualenv/venv." },
    { "Conda pkgs", "Downloaded Conda packages. Re-downloaded on next install." },
    { "Conda envs", "Conda environments. Recreated with conda create." },
    { "Miniconda envs", "Miniconda environments. Recreated with conda create." },
    { "Anaconda envs", "Anaconda environments. Recreated with conda create." },
    { "pyenv versions", "Installed Python versions via pyenv. Re-installed with pyenv install." },
    { "pipx venvs", "Isolated app environments managed by pipx. Reinstalled with pipx install." },
    { "Ruff cache", "Ruff linter cache. Rebuilt automatically on next run." },
    { "mypy cache", "mypy type checker cache. Rebuilt automatically on next run." },
    { "pre-commit cache", "pre-commit hook environments. Rebuilt on next commit." },
    { "Homebrew cache", "Downloaded Homebrew formula bottles. Re-downloaded when needed." },
    { "Colima data", "Colima container runtime data and config. Stop Colima before deleting." },
    { "Lima VMs", "Lima virtual machine disk images and config. Stop Lima VMs before deleting." },
    { "Images", "Docker container images. Pulled again when needed." },
    { "Containers", "Stopped Docker containers and their data." },
    { "Volumes", "Docker volumes storing container data." },
    { "Build Cache", "Docker build layer cache. Rebuilt on next build." },
    { "VSCode extensions", "Installed VS Code extensions. Re-installed from marketplace." },
    { "VSCode cache", "VS Code internal cache. Rebuilt automatically." },
    { "Cursor cache", "Cursor IDE internal cache. Rebuilt automatically." },
    { "Cursor cached data",
        "Cursor IDE cached extension and runtime data. Rebuilt on next launch." },
    { "Cursor workspace storage",
        "Cached workspace state for opened projects. Rebuilt when reopened." },
    { "Cursor logs", "Cursor IDE log files. Safe to delete." },
    { "Cursor extensions", "Installed Cursor extensions. Re-installed from marketplace." },
    { "JetBrains caches", "IntelliJ/WebStorm/PyCharm caches. Rebuilt on next launch." },
    { "JetBrains logs", "JetBrains IDE log files. Safe to delete." },
    { "System logs", "Logs of the X display server from past sessions. Safe to delete." },
    { "Crash reports", "Application crash reports. Safe to delete." },
    { "Spotlight index", "Spotlight search index cache. Rebuilt automatically." },
};

} // namespace

// Returns a reference to a function-local static, so the map lives until the program ends and
// callers may keep the reference; no copy is made per call.
const std::unordered_map<std::string, QString> &cacheItemDescriptions()
{
    // The immediately invoked lambda builds the map while the static is initialized. The language
    // runs that initialization once, even when several threads make the first call together, and
    // those threads wait for it to finish.
    static const std::unordered_map<std::string, QString> entries = [] {
        std::unordered_map<std::string, QString> built;
        // Structured bindings split each pair into its C-string name and text, and the std::string
        // key is built from the name. If two entries shared a name, emplace would keep the first
        // and ignore the later one.
        for (const auto &[name, text] : Entries)
            built.emplace(name, QString::fromUtf8(text));
        // Returned by value into the static, so the local map is moved or elided rather than
        // copied entry by entry.
        return built;
    }();
    return entries;
}

QString cacheItemDescription(const std::string &name)
{
    // The table comes first, so an entry that happened to share a prefix keeps its own text.
    const auto &table = cacheItemDescriptions();
    // Keys are compared exactly, case and spacing included. "npm Cache" therefore finds nothing
    // here, fails both prefix checks too, and ends with the empty string.
    if (const auto found = table.find(name); found != table.end())
        return found->second;
    // A view over the caller's string gives starts_with without a copy; it stays valid because
    // name outlives this call.
    const std::string_view view = name;
    // Only the start must match, so a name such as "Android Studio caches X" gets this text
    // whatever follows it. A name that only contains the phrase later, like "Old Android Studio
    // caches", does not.
    if (view.starts_with("Android Studio caches"))
        return QStringLiteral("Android Studio IDE caches. Rebuilt on next launch.");
    if (view.starts_with("Android Studio logs"))
        return QStringLiteral("Android Studio log files. Safe to delete.");
    // A default QString is empty, so a name with no table entry and neither prefix gets no text
    // rather than an error.
    return {};
}
