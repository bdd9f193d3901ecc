#include "support/RealPnpm.h"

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
    environment["PATH"]
        = binFolders + ":" + (path == environment.end() ? "/usr/bin:/bin" : path->second);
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

RealPnpm::Result runTool(const Environment &environment, const std::string &folder,
    const std::string &program, const std::vector<std::string> &arguments)
{
    const std::string executable = executableOf(program, environment);
    if (executable.empty())
        return { false, program + ": not found" };
    std::vector<std::string> pairs;
    for (const auto &[name, value] : environment)
        pairs.push_back(name + "=" + value);
    return SpawnedTool::run(executable, arguments, std::move(pairs), folder);
}

struct Installation
{
    TempTree tree;
    std::string prefix;
    std::string why;
};

std::string installedPrefix(std::string *why)
{
    static std::once_flag once;
    static std::unique_ptr<Installation> installation;
    std::call_once(once, [] {
        installation = std::make_unique<Installation>();
        TempTree &tree = installation->tree;
        tree.dir("home");
        tree.dir("prefix");
        // One quick retry: without a registry the tests that need it skip in seconds, not minutes.
        const RealPnpm::Result npm = runTool(
            toolEnvironment(tree.path("home"), tree.path("prefix/bin")), tree.root(), "npm",
            { "install", "--global", "--prefix", tree.path("prefix"), "--cache",
                tree.path("npm-cache"), "--no-audit", "--no-fund", "--fetch-retries=1",
                "--fetch-retry-mintimeout=1000", "--fetch-retry-maxtimeout=2000", "pnpm@12" });
        if (npm.ok)
            installation->prefix = tree.path("prefix");
        else
            installation->why = "pnpm could not be installed with npm (no npm, or the registry "
                                "cannot be reached): "
                + npm.output;
    });
    if (installation->prefix.empty() && why)
        *why = installation->why;
    return installation->prefix;
}

Environment homeEnvironment(const std::string &home)
{
    return toolEnvironment(
        home, home + "/.local/share/pnpm/bin:" + installedPrefix(nullptr) + "/bin");
}

} // namespace

namespace RealPnpm {

std::string prefix(std::string *why)
{
    return installedPrefix(why);
}

Result pnpm(
    const std::string &home, const std::string &folder, const std::vector<std::string> &arguments)
{
    return runTool(
        homeEnvironment(home), folder, installedPrefix(nullptr) + "/bin/pnpm", arguments);
}

Result run(const std::string &home, const std::string &folder, const std::string &program,
    const std::vector<std::string> &arguments)
{
    return runTool(homeEnvironment(home), folder, program, arguments);
}

} // namespace RealPnpm
