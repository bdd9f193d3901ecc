#include "engines/GlobalPackageFolders.h"

#include "model/ScanPaths.h"
#include "platform/PathComponents.h"
#include "platform/XdgEnvironment.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>

namespace {

// The variables the folders come from; the names npm reads are case-insensitive.
constexpr const char *Variables[] = { "NPM_CONFIG_PREFIX", "npm_config_prefix", "NVM_DIR",
    "VOLTA_HOME", "FNM_DIR", "PNPM_HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "YARN_GLOBAL_FOLDER",
    "NPM_CONFIG_GLOBAL_DIR", "npm_config_global_dir", "GOMODCACHE", "GOPATH" };
// A larger ~/.npmrc is not a configuration file anyone wrote.
constexpr std::size_t NpmrcLimit = 64 * 1024;

std::string trimmed(std::string_view text)
{
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string_view::npos)
        return {};
    const auto last = text.find_last_not_of(" \t\r");
    text = text.substr(first, last - first + 1);
    if (text.size() >= 2 && (text.front() == '"' || text.front() == '\'')
        && text.back() == text.front())
        text = text.substr(1, text.size() - 2);
    return std::string(text);
}

// The value of `key` in npm's ini format (the last one wins, as npm reads it), with "~/" and
// ${VARIABLE} expanded as npm expands them in paths; empty when a variable is not set.
std::string npmrcValue(const GlobalPackageFolders::Inputs &inputs, std::string_view key)
{
    std::string value;
    std::string_view rest = inputs.npmrc;
    while (!rest.empty()) {
        const auto end = rest.find('\n');
        const std::string_view line = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        const auto equals = line.find('=');
        if (equals == std::string_view::npos || trimmed(line.substr(0, equals)) != key)
            continue;
        value = trimmed(line.substr(equals + 1));
    }
    std::string expanded;
    for (std::size_t i = 0; i < value.size(); ++i) {
        const auto close = value.find('}', i);
        if (value.compare(i, 2, "${") == 0 && close != std::string::npos) {
            const std::string name = value.substr(i + 2, close - i - 2);
            const auto found = inputs.environment.find(name);
            if (found != inputs.environment.end())
                expanded += found->second;
            else if (name == "HOME")
                expanded += inputs.home;
            else
                return {}; // npm refuses a setting it cannot expand
            i = close;
        } else {
            expanded += value[i];
        }
    }
    if (expanded == "~" || expanded.starts_with("~/"))
        expanded = inputs.home + expanded.substr(1);
    return expanded;
}

std::string variable(const GlobalPackageFolders::Inputs &inputs, const char *name)
{
    const auto found = inputs.environment.find(name);
    return found == inputs.environment.end() ? std::string() : found->second;
}

// Adds an absolute folder other than "/" to `list` as written and with its links resolved, once
// each: only an absolute folder means the same for the tool and for us.
void addFolder(std::vector<std::string> &list, const std::string &folder)
{
    if (!folder.starts_with('/'))
        return;
    std::string normal = PathComponents::lexicallyNormal(folder);
    if (normal == "/")
        return;
    for (std::string form : { normal, resolvePath(normal) }) {
        if (std::find(list.begin(), list.end(), form) == list.end())
            list.push_back(std::move(form));
    }
}

} // namespace

GlobalPackageFolders::Inputs GlobalPackageFolders::Inputs::system(const std::string &home)
{
    Inputs inputs;
    inputs.home = home;
    for (const char *name : Variables) {
        if (const char *value = std::getenv(name))
            inputs.environment[name] = value;
    }
    const std::string npmrc = PathComponents::join(home, ".npmrc");
    const int fd = ::open(npmrc.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    struct stat info
    {
    };
    if (fd >= 0 && ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)
        && static_cast<std::size_t>(info.st_size) <= NpmrcLimit) {
        inputs.npmrc.resize(static_cast<std::size_t>(info.st_size));
        const ssize_t read = ::read(fd, inputs.npmrc.data(), inputs.npmrc.size());
        inputs.npmrc.resize(read > 0 ? static_cast<std::size_t>(read) : 0);
    }
    if (fd >= 0)
        ::close(fd);
    return inputs;
}

GlobalPackageFolders::GlobalPackageFolders(const Inputs &inputs)
{
    const std::string &home = inputs.home;
    // npm: global packages go to {prefix}/lib/node_modules. The prefix is NPM_CONFIG_PREFIX (any
    // case), else `prefix=` in ~/.npmrc, else the folder node is installed under: /usr for the
    // distribution's nodejs, /usr/local for one installed by hand. Each is listed: packages
    // installed under an earlier setting stay where they went.
    for (const std::string &prefix :
        { variable(inputs, "NPM_CONFIG_PREFIX"), variable(inputs, "npm_config_prefix"),
            npmrcValue(inputs, "prefix"), std::string("/usr"), std::string("/usr/local") }) {
        if (!prefix.empty())
            add(PathComponents::join(prefix, "lib/node_modules"));
    }
    // nvm keeps every Node.js version and its global packages under NVM_DIR (its installer's
    // default: $XDG_CONFIG_HOME/nvm where that variable is set, else ~/.nvm);
    // volta its tools under VOLTA_HOME (default ~/.volta); fnm under FNM_DIR, by default
    // $XDG_DATA_HOME/fnm (~/.local/share/fnm), or ~/.fnm where an older version made it.
    const std::string data
        = XdgEnvironment { {}, {}, variable(inputs, "XDG_DATA_HOME"), {} }.dataFolder(home);
    add(variable(inputs, "NVM_DIR"));
    if (const std::string config = variable(inputs, "XDG_CONFIG_HOME"); !config.empty())
        add(PathComponents::join(config, "nvm"));
    add(PathComponents::join(home, ".nvm"));
    add(variable(inputs, "VOLTA_HOME"));
    add(PathComponents::join(home, ".volta"));
    add(variable(inputs, "FNM_DIR"));
    add(PathComponents::join(data, "fnm"));
    add(PathComponents::join(home, ".fnm"));
    // pnpm: PNPM_HOME (default $XDG_DATA_HOME/pnpm) holds its global folder "global"; the
    // `global-dir` setting moves that folder.
    add(variable(inputs, "PNPM_HOME"));
    add(PathComponents::join(data, "pnpm"));
    add(variable(inputs, "NPM_CONFIG_GLOBAL_DIR"));
    add(variable(inputs, "npm_config_global_dir"));
    add(npmrcValue(inputs, "global-dir"));
    // yarn 1: its global folder is YARN_GLOBAL_FOLDER, else $XDG_DATA_HOME/yarn/global where the
    // variable is set, else ~/.config/yarn/global (for root /usr/local/share/.config/yarn/global).
    add(variable(inputs, "YARN_GLOBAL_FOLDER"));
    if (!variable(inputs, "XDG_DATA_HOME").empty())
        add(PathComponents::join(data, "yarn/global"));
    add(PathComponents::join(home, ".config/yarn/global"));
    add("/usr/local/share/.config/yarn/global");
    // Go keeps the modules `go install` and every build download in its module cache: GOMODCACHE,
    // else "pkg/mod" in the first folder of GOPATH, else ~/go/pkg/mod. Each is listed: modules
    // stay where an earlier setting put them.
    addModuleCache(variable(inputs, "GOMODCACHE"));
    const std::string goPath = variable(inputs, "GOPATH");
    std::string_view paths = goPath;
    while (!paths.empty()) {
        const auto colon = paths.find(':');
        const std::string_view entry = paths.substr(0, colon);
        if (!entry.empty())
            addModuleCache(PathComponents::join(entry, "pkg/mod"));
        paths = colon == std::string_view::npos ? std::string_view() : paths.substr(colon + 1);
    }
    addModuleCache(PathComponents::join(home, "go/pkg/mod"));
}

std::shared_ptr<const GlobalPackageFolders> GlobalPackageFolders::system(const std::string &home)
{
    return std::make_shared<const GlobalPackageFolders>(Inputs::system(home));
}

void GlobalPackageFolders::addModuleCache(const std::string &folder)
{
    addFolder(m_moduleCaches, folder);
}

void GlobalPackageFolders::add(const std::string &folder)
{
    addFolder(m_folders, folder);
    m_folderSet.insert(m_folders.begin(), m_folders.end());
}

bool GlobalPackageFolders::holds(const std::string &path) const
{
    return PathComponents::liesInAny(m_folderSet, path);
}
