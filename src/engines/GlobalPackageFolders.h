#pragma once

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

// Where the Node.js tools keep what they install for the user or the system rather than for a
// project: npm's global prefix, the version managers nvm, volta and fnm, and pnpm's and yarn's
// global folders. A node_modules there belongs to a tool, like an editor's: deleting it breaks
// the user's commands and no `npm install` in a project brings it back. Also where Go keeps its
// module cache, whose modules hold folders named like any project's. Made from plain inputs
// (system() reads this process's environment and ~/.npmrc once), then read-only on any thread.
class GlobalPackageFolders
{
public:
    struct Inputs
    {
        std::string home;
        // The variables that are set, by name (NPM_CONFIG_PREFIX, NVM_DIR, ...).
        std::map<std::string, std::string> environment;
        std::string npmrc; // the text of ~/.npmrc; empty when there is none

        // This process's variables and the user's ~/.npmrc (read only if it is a regular file).
        static Inputs system(const std::string &home);
    };

    GlobalPackageFolders() = default; // holds nothing
    explicit GlobalPackageFolders(const Inputs &inputs);
    // The folders of this process's environment and the home's ~/.npmrc (Inputs::system).
    static std::shared_ptr<const GlobalPackageFolders> system(const std::string &home);

    // True when `path` is one of the folders or lies below one (compared by path components,
    // and through the links the folders' own paths hold).
    bool holds(const std::string &path) const;
    const std::vector<std::string> &folders() const { return m_folders; }
    // Go's module cache wherever its variables put it now or put it before (GOMODCACHE, GOPATH,
    // the default ~/go/pkg/mod), each as written and through its links: another tool's cache,
    // never a project nor its garbage.
    const std::vector<std::string> &moduleCaches() const { return m_moduleCaches; }

private:
    void add(const std::string &folder);
    void addModuleCache(const std::string &folder);

    std::vector<std::string> m_folders;
    std::set<std::string, std::less<>> m_folderSet; // the same, for holds()
    std::vector<std::string> m_moduleCaches;
};
