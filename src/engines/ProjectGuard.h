#pragma once

#include "platform/XdgEnvironment.h"

#include <sys/stat.h>
#include <sys/types.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

// The folders a project scan and the cleaner must never treat as a project or as project
// garbage, however they are named: a stray package.json in the home folder must not offer
// ~/.cache or ~/build for deletion. Never a project are the home folder, every folder above it
// ("/" included) and the user's XDG cache, config, data and state folders (both as the environment
// sets them and at their defaults); any other folder, a scan root too, is one when it holds a
// marker file. Never garbage are each of those, the scan roots, every catalogue location and every
// folder holding one of them. Paths are
// compared as written and by device and inode (links followed), so another spelling of a
// protected folder, through a link or not, is caught too. Built once per scan or cleaning (a few
// dozen lstat calls) as part of DeletionRules; then read-only and safe on any thread.
class ProjectGuard
{
public:
    ProjectGuard(
        const std::string &home, const XdgEnvironment &xdg, std::vector<std::string> roots);

    // The folder may not count as a project: its children are never offered.
    bool isProtectedProject(const std::string &path) const;
    // The folder may not be offered or deleted as project garbage. `info`: its stat, when the
    // caller has it; null: it is read here.
    bool isProtectedFolder(const std::string &path, const struct stat *info = nullptr) const;

private:
    using Identity = std::pair<dev_t, ino_t>;
    struct Places
    {
        std::set<std::string> paths;
        std::set<Identity> identities;
        void add(const std::string &path);
        bool contains(const std::string &path, const struct stat *known = nullptr) const;
    };

    Places m_projects; // never a project
    Places m_folders; // never garbage: the above, catalogue locations and their ancestors
};
