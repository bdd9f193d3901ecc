#include "engines/DeletionRules.h"

#include "engines/GitTrackedFiles.h"
#include "model/PathConstants.h"
#include "model/ScanPaths.h"
#include "platform/Logging.h"
#include "platform/PathComponents.h"

#include <algorithm>
#include <string_view>

namespace {

constexpr std::string_view NpmGlobalFolder = "/lib/node_modules";

bool isFolder(const std::string &path)
{
    struct stat info
    {
    };
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool exists(const std::string &path)
{
    struct stat info
    {
    };
    return ::stat(path.c_str(), &info) == 0;
}

// npm installs a prefix's global packages into `<prefix>/lib/node_modules` and links their
// commands into `<prefix>/bin`; a project of its own would have a package.json.
bool isNpmPrefix(const std::string &prefix)
{
    return isFolder(PathComponents::join(prefix, "bin"))
        && !exists(PathComponents::join(prefix, "lib/package.json"))
        && !exists(PathComponents::join(prefix, "package.json"));
}

// True when `path` is, or lies in, the `lib/node_modules` of an npm prefix.
bool liesInNpmPrefix(const std::string &path)
{
    const std::string normal = PathComponents::lexicallyNormal(path);
    for (std::size_t at = normal.find(NpmGlobalFolder); at != std::string::npos;
         at = normal.find(NpmGlobalFolder, at + 1)) {
        const std::size_t end = at + NpmGlobalFolder.size();
        if (end != normal.size() && normal[end] != '/')
            continue;
        if (isNpmPrefix(at == 0 ? std::string("/") : normal.substr(0, at)))
            return true;
    }
    return false;
}

// Where editors, editor servers and tools keep what they install, at the variables' values and at
// their defaults (a variable set for this process may not be set for the tool that installed).
std::vector<std::string> toolInstallPlaces(const std::string &home, const XdgEnvironment &xdg)
{
    std::vector<std::string> places;
    for (const XdgEnvironment &environment : { xdg, XdgEnvironment {} }) {
        places.push_back(environment.dataFolder(home));
        places.push_back(environment.configFolder(home));
        places.push_back(environment.stateFolder(home));
    }
    for (const std::string_view name : PathConstants::ToolingFolderNames)
        places.push_back(PathComponents::join(home, name));
    return places;
}

DeletionRules::Verdict refusal(DeletionRules::Rule rule, const char *reason)
{
    DeletionRules::Verdict verdict;
    verdict.rule = rule;
    verdict.reason = reason;
    return verdict;
}

} // namespace

DeletionRules::DeletionRules(const std::string &home, const XdgEnvironment &xdg,
    std::vector<std::string> roots, std::shared_ptr<const GlobalPackageFolders> globalPackages)
    : m_guard(home, xdg, roots)
    , m_globalPackages(
          globalPackages ? std::move(globalPackages) : GlobalPackageFolders::system(home))
    , m_git(std::make_unique<GitTrackedFiles>())
{
    std::vector<std::string> caches = m_globalPackages->moduleCaches();
    // The locations at the variables' values and at their defaults: a variable set for this
    // process may not be set for the tools that filled the defaults.
    for (const XdgEnvironment &environment : { xdg, XdgEnvironment {} }) {
        for (const CategoryDefinition &category : PathConstants::allCategories(home, environment)) {
            for (const ScanTarget &target : category.targets)
                caches.push_back(target.path);
        }
    }
    for (const std::string &cache : caches) {
        if (!cache.starts_with('/'))
            continue;
        for (std::string form : { PathComponents::lexicallyNormal(cache),
                 PathComponents::realPath(cache).value_or("") }) {
            if (form.empty() || form == "/")
                continue;
            struct stat info
            {
            };
            if (::stat(form.c_str(), &info) == 0)
                m_toolCacheIdentities.insert({ info.st_dev, info.st_ino });
            m_toolCaches.insert(std::move(form));
        }
    }
    // A place that holds the home (a link to it, say) would make every project a tool's.
    const std::string realHome = PathComponents::realPath(home).value_or(home);
    for (const std::string &place : toolInstallPlaces(home, xdg)) {
        if (!place.starts_with('/'))
            continue;
        for (std::string form : { PathComponents::lexicallyNormal(place),
                 PathComponents::realPath(place).value_or("") }) {
            if (form.empty() || PathComponents::isAtOrAbove(form, home)
                || PathComponents::isAtOrAbove(form, realHome))
                continue;
            struct stat info
            {
            };
            if (::stat(form.c_str(), &info) == 0 && S_ISDIR(info.st_mode))
                m_toolInstallPlaceIdentities.insert({ info.st_dev, info.st_ino });
            m_toolInstallPlaces.insert(std::move(form));
        }
    }
    for (const std::string &root : roots) {
        const std::optional<std::string> resolved = PathComponents::realPath(root);
        if (root.starts_with('/') && resolved
            && PathComponents::liesInAny(m_toolInstallPlaces, *resolved))
            m_rootsInToolInstallPlaces.insert(PathComponents::lexicallyNormal(root));
    }
}

DeletionRules::~DeletionRules() = default;
DeletionRules::DeletionRules(DeletionRules &&) noexcept = default;

bool DeletionRules::isToolCache(const struct stat &folder) const
{
    return m_toolCacheIdentities.count({ folder.st_dev, folder.st_ino }) > 0;
}

bool DeletionRules::isProtectedProject(const std::string &folder) const
{
    return m_guard.isProtectedProject(folder);
}

bool DeletionRules::isGlobalInstall(const std::string &path) const
{
    return m_globalPackages->holds(path) || liesInNpmPrefix(path);
}

bool DeletionRules::isToolInstallPlace(const struct stat &folder) const
{
    return m_toolInstallPlaceIdentities.count({ folder.st_dev, folder.st_ino }) > 0;
}

bool DeletionRules::isToolInstall(const std::string &project, Spelling spelling) const
{
    if (PathComponents::liesInAny(m_toolInstallPlaces, project))
        return true;
    if (spelling == Spelling::ByWalk)
        return PathComponents::liesInAny(m_rootsInToolInstallPlaces, project);
    // Reached through a link to such a place, or to a folder in one.
    const std::optional<std::string> resolved = PathComponents::realPath(project);
    return resolved && *resolved != project
        && PathComponents::liesInAny(m_toolInstallPlaces, *resolved);
}

bool DeletionRules::liesInToolCache(const std::string &path) const
{
    return PathComponents::liesInAny(m_toolCaches, path);
}

DeletionRules::Verdict DeletionRules::checkGit(const std::string &folder) const
{
    const GitTrackedFiles::Answer answer = m_git->check(folder);
    Verdict verdict;
    switch (answer.verdict) {
    case GitTrackedFiles::Verdict::Untracked:
        break;
    case GitTrackedFiles::Verdict::Tracked:
        verdict.rule = Rule::TrackedByGit;
        verdict.reason = "holds files tracked by git";
        break;
    case GitTrackedFiles::Verdict::Unreadable:
        verdict.rule = Rule::UnreadableRepository;
        verdict.reason = "its git repository at " + printablePath(answer.repository)
            + " cannot be read (" + answer.problem + ")";
        verdict.repository = answer.repository;
        verdict.problem = answer.problem;
        verdict.isFirstReport = answer.isFirstReport;
        break;
    }
    return verdict;
}

DeletionRules::Verdict DeletionRules::checkNodeModules(const std::string &folder) const
{
    if (liesInToolCache(folder))
        return refusal(Rule::ToolCache, "lies in another tool's cache");
    return checkGit(folder);
}

DeletionRules::Verdict DeletionRules::checkProjectFolder(
    const std::string &folder, const struct stat *folderInfo) const
{
    // A stray package.json in the home folder must not make ~/.cache go.
    if (m_guard.isProtectedProject(PathComponents::parent(folder))
        || m_guard.isProtectedFolder(folder, folderInfo))
        return refusal(Rule::ProtectedFolder, "protected folder");
    // Deleting a tool's global packages breaks the user's commands; no project rebuilds them.
    if (isGlobalInstall(folder))
        return refusal(Rule::GlobalInstall, "a tool's global install");
    // An editor's language servers and extensions: npm put them there, no project brings them back.
    if (isToolInstall(
            PathComponents::parent(folder), folderInfo ? Spelling::ByWalk : Spelling::AsGiven))
        return refusal(Rule::ToolInstall, "an editor's or tool's own install");
    if (liesInToolCache(folder))
        return refusal(Rule::ToolCache, "lies in another tool's cache");
    return checkGit(folder);
}
