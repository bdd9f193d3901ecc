#pragma once

#include "engines/GlobalPackageFolders.h"
#include "engines/ProjectGuard.h"
#include "platform/XdgEnvironment.h"

#include <sys/stat.h>
#include <sys/types.h>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

class GitTrackedFiles;

// Which folders the node_modules and project scans may offer and the cleaner may delete, and why
// not: the folders that are never a project or its garbage (ProjectGuard), the tools' global
// installs (the known global folders, and any npm prefix: a `lib/node_modules` beside the
// prefix's `bin` with no package.json in `lib` or the prefix), the caches section's own locations
// and Go's module cache (another tool's, never a project), the places where editors and tools
// install what they run (the XDG data, config and state folders and the editors' folders in the
// home: a project there is a tool's install), and git (a folder holding tracked files, or lying in
// a repository that cannot be read). One object serves one scan or one
// cleaning run: it is built once (a few dozen stat calls) and reads each git repository's index
// once however many folders are asked about. Every question is safe on any number of threads at
// once; only the git questions read more than a few entries of the file system.
class DeletionRules
{
public:
    enum class Rule {
        None, // may be offered and deleted
        ProtectedFolder, // the home, a scan root, a user folder, a catalogue location or above one
        GlobalInstall, // a tool's global install
        ToolCache, // lies in the caches section's own location or another tool's module cache
        ToolInstall, // its project lies where an editor or tool keeps what it installs
        TrackedByGit, // holds files its git repository tracks
        UnreadableRepository, // lies in a git repository that cannot be read
    };

    struct Verdict
    {
        Rule rule = Rule::None;
        std::string reason; // why not, in the cleaner's words; empty when allowed
        // For UnreadableRepository: the repository, what went wrong, and whether this is the
        // first answer about it (a scan says once why all its folders are kept).
        std::string repository;
        std::string problem;
        bool isFirstReport = false;

        bool isAllowed() const { return rule == Rule::None; }
    };

    // The one way the scans and the cleaner build their rules. `roots`: the scan roots (never
    // garbage themselves). `globalPackages`: the tools' global folders and module caches; null:
    // where this process's environment and the home's ~/.npmrc say (GlobalPackageFolders::system),
    // so that no caller ends up with fewer rules than another.
    DeletionRules(const std::string &home, const XdgEnvironment &xdg,
        std::vector<std::string> roots,
        std::shared_ptr<const GlobalPackageFolders> globalPackages = nullptr);
    ~DeletionRules();
    DeletionRules(DeletionRules &&) noexcept;
    DeletionRules &operator=(DeletionRules &&) = delete;

    // The walks never enter such a folder (as the walk stat-ed it): one of the caches section's
    // locations or a module cache, which only that tool may change.
    bool isToolCache(const struct stat &folder) const;
    // The folder may not count as a project: its children are never offered.
    bool isProtectedProject(const std::string &folder) const;
    // The path is, or lies in, a tool's global install.
    bool isGlobalInstall(const std::string &path) const;
    // The project walk never enters such a folder (as the walk stat-ed it): one of the places
    // where editors and tools keep what they install.
    bool isToolInstallPlace(const struct stat &folder) const;
    // How a path asked about was spelled. A scan's walk never follows a link below its root, so
    // its paths need the links of their root resolved only, which the rules did once; any other
    // path is resolved when asked about.
    enum class Spelling { AsGiven, ByWalk };
    // The project folder is, or lies in, such a place (as written, or once links are resolved):
    // its node_modules or build folder is an editor's or tool's own install.
    bool isToolInstall(const std::string &project, Spelling spelling = Spelling::AsGiven) const;

    // May this node_modules folder be offered and deleted? A tool's global install or an
    // editor's install may (the list marks them); a folder in another tool's cache or one git
    // keeps may not.
    Verdict checkNodeModules(const std::string &folder) const;
    // May this build or cache folder of a project be offered and deleted? Not when its project is
    // protected, nor when the folder is protected, a global install, an editor's or tool's install,
    // in a tool's cache or kept by git. `folderInfo`: the folder's stat as a scan's walk just read
    // it (a folder, not a link, spelled ByWalk), so that it is not read again; null: it is read
    // here, and the path's links are resolved.
    Verdict checkProjectFolder(
        const std::string &folder, const struct stat *folderInfo = nullptr) const;

private:
    using Identity = std::pair<dev_t, ino_t>;

    bool liesInToolCache(const std::string &path) const;
    Verdict checkGit(const std::string &folder) const;

    ProjectGuard m_guard;
    std::shared_ptr<const GlobalPackageFolders> m_globalPackages; // never null
    // Lexically normal, as written and resolved; never "/".
    std::set<std::string, std::less<>> m_toolCaches;
    std::set<Identity> m_toolCacheIdentities;
    std::set<std::string, std::less<>> m_toolInstallPlaces; // as m_toolCaches
    // The roots, lexically normal, that lie in such a place once their links are resolved.
    std::set<std::string, std::less<>> m_rootsInToolInstallPlaces;
    std::set<Identity> m_toolInstallPlaceIdentities;
    // Thread-safe, filled as folders are asked about: the one reading of each repository's index.
    std::unique_ptr<GitTrackedFiles> m_git;
};
