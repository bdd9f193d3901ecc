#pragma once

#include <set>
#include <string>
#include <vector>

// The exclusion test of the node_modules and project walks
// (isExcludedPath), prepared once per scan so that it costs no system call
// per directory: the excluded entries are normalised once, and each walked path is normalised
// through its root, since a physical walk meets no links below its root. With no exclusions it does
// nothing at all. beginRoot() runs between the walks of two roots; the const tests run on all the
// threads of one root's walk at once.
class WalkExclusions
{
public:
    explicit WalkExclusions(const std::set<std::string> &excluded);

    bool isEmpty() const { return m_entries.empty(); }

    // Call before walking `root`, spelled exactly as handed to the walk.
    void beginRoot(const std::string &root);

    // `path` is the root itself or a path below it as the walk spells it.
    bool isExcluded(const std::string &path) const;

    // The normalised form of `path`, which must be the root or lie below it.
    std::string normalize(const std::string &path) const;

private:
    std::vector<std::string> m_entries;
    std::string m_root;
    std::string m_resolvedRoot;
};
