#include "support/RealPnpm.h"

#include "support/RealNpm.h"
#include "support/TempTree.h"

#include <memory>
#include <mutex>

namespace {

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
        const RealPnpm::Result npm
            = RealNpm::run(tree.path("home"), tree.path("prefix/bin"), tree.root(), "npm",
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

// The global bin folder pnpm uses on `home`, then pnpm's own.
std::string binFolders(const std::string &home)
{
    return home + "/.local/share/pnpm/bin:" + installedPrefix(nullptr) + "/bin";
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
    return RealNpm::run(
        home, binFolders(home), folder, installedPrefix(nullptr) + "/bin/pnpm", arguments);
}

Result run(const std::string &home, const std::string &folder, const std::string &program,
    const std::vector<std::string> &arguments)
{
    return RealNpm::run(home, binFolders(home), folder, program, arguments);
}

} // namespace RealPnpm
