#include "support/RealNpm.h"

#include "support/TempTree.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <memory>
#include <mutex>

namespace {

using Environment = std::map<std::string, std::string>;

bool startsWith(const std::string &text, const char *prefix)
{
    return text.rfind(prefix, 0) == 0;
}

// What the tools get from the calling environment: nothing that tells npm or pnpm where to keep
// things or how to behave (CI=true alone would make `pnpm install` demand a lockfile).
Environment toolEnvironment(const std::string &home, const std::string &binFolders)
{
    Environment environment;
    for (char **entry = environ; *entry; ++entry) {
        const std::string text = *entry;
        const auto equals = text.find('=');
        if (equals == std::string::npos)
            continue;
        const std::string name = text.substr(0, equals);
        std::string lower = name;
        for (char &c : lower)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (startsWith(lower, "npm_") || startsWith(lower, "pnpm") || startsWith(name, "XDG_")
            || name == "CI" || name == "NODE_PATH" || name == "NODE_OPTIONS")
            continue;
        environment[name] = text.substr(equals + 1);
    }
    environment["HOME"] = home;
    const auto path = environment.find("PATH");
    const std::string inherited = path == environment.end() ? "/usr/bin:/bin" : path->second;
    environment["PATH"] = binFolders.empty() ? inherited : binFolders + ":" + inherited;
    return environment;
}

// The program a name stands for in `environment`'s PATH; a path as given.
std::string executableOf(const std::string &program, const Environment &environment)
{
    if (program.find('/') != std::string::npos)
        return program;
    const auto path = environment.find("PATH");
    std::string folders = path == environment.end() ? "" : path->second;
    std::size_t start = 0;
    while (start <= folders.size()) {
        const std::size_t end = std::min(folders.find(':', start), folders.size());
        const std::string candidate = folders.substr(start, end - start) + "/" + program;
        if (end > start && ::access(candidate.c_str(), X_OK) == 0)
            return candidate;
        start = end + 1;
    }
    return {};
}

// The download cache the program's installs share, and whether the registry answered.
struct Registry
{
    TempTree tree;
    bool isReachable = false;
    std::string why;
};

Registry &registry()
{
    static std::once_flag once;
    static std::unique_ptr<Registry> shared;
    std::call_once(once, [] {
        shared = std::make_unique<Registry>();
        shared->tree.dir("home");
        // One quick retry: without a registry the tests that need it skip in seconds, not minutes.
        const RealNpm::Result ping
            = RealNpm::run(shared->tree.path("home"), "", shared->tree.root(), "npm",
                { "ping", "--fetch-retries=1", "--fetch-retry-mintimeout=1000",
                    "--fetch-retry-maxtimeout=2000" });
        shared->isReachable = ping.ok;
        if (!ping.ok)
            shared->why = "npm is missing or the npm registry cannot be reached: " + ping.output;
    });
    return *shared;
}

} // namespace

namespace RealNpm {

Result run(const std::string &home, const std::string &binFolders, const std::string &folder,
    const std::string &program, const std::vector<std::string> &arguments)
{
    const Environment environment = toolEnvironment(home, binFolders);
    const std::string executable = executableOf(program, environment);
    if (executable.empty())
        return { false, program + ": not found" };
    std::vector<std::string> pairs;
    for (const auto &[name, value] : environment)
        pairs.push_back(name + "=" + value);
    return SpawnedTool::run(executable, arguments, std::move(pairs), folder);
}

bool isAvailable(std::string *why)
{
    const Registry &shared = registry();
    if (!shared.isReachable && why)
        *why = shared.why;
    return shared.isReachable;
}

Result initAndInstall(
    const std::string &home, const std::string &folder, const std::vector<std::string> &packages)
{
    const std::string cache = registry().tree.path("npm-cache");
    const Result init = run(home, "", folder, "npm", { "init", "-y" });
    if (!init.ok)
        return init;
    std::vector<std::string> arguments { "install", "--cache", cache, "--prefer-offline",
        "--no-audit", "--no-fund", "--no-update-notifier" };
    arguments.insert(arguments.end(), packages.begin(), packages.end());
    return run(home, "", folder, "npm", arguments);
}

} // namespace RealNpm
