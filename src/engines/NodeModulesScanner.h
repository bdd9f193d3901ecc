#pragma once

#include "concurrency/CancellationToken.h"
#include "engines/DeletionRules.h"
#include "model/FileIdentity.h"
#include "model/WalkIssue.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

class NodeModulesItem;

// One measured node_modules folder, as plain values a worker can hand to any thread.
struct NodeModulesFind
{
    std::string projectName;
    std::string projectPath;
    std::string nodeModulesPath;
    std::int64_t size = 0; // allocated bytes, at least 1
    std::optional<std::int64_t> lastModified; // seconds since 1970; absent when lstat failed
    std::optional<EntryIdentity> identity {}; // the folder measured; absent when lstat failed
    bool isGlobalInstall = false; // a tool's global install (DeletionRules::isGlobalInstall)
    // Not a global install, but an editor's or tool's own (DeletionRules::isToolInstall).
    bool isToolInstall = false;
};

// Finds the node_modules folders under the scan roots, one root after another; each root is walked
// by a SplitWalk (the calling thread and threads of the shared WorkerPool at once), never entering
// a found folder, tool caches (by name, and the caches section's own locations and module caches
// the rules name), media libraries or a folder already entered. A found folder the rules keep
// (committed dependencies, a repository that cannot be read) is not offered; each repository's
// index is read once per scan. A tool's global install is offered, and said to be one, and so is
// an editor's or tool's own install. Each find is queued (the walk never waits) and measured on
// the pool while the walk goes on. scanNodeModules()
// blocks until every measurement has finished: no callback runs after it returns. Cancelling the
// token stops the walk at its next entry, drops the queued finds and stops measurements under way;
// finds delivered before stay delivered. Nothing throws.
namespace NodeModulesScanner {

// Called from the measuring threads, several at once.
using FindCallback = std::function<void(const NodeModulesFind &)>;
// Called from the walking threads, several at once, for every find before it is measured: the
// project folder and the number of node_modules folders found so far in the current root
// (starting at 1 per root; the counts of one root may arrive slightly out of order).
using ProgressCallback
    = std::function<void(const std::string &projectPath, std::int64_t foundCount)>;

// `excluded`: paths never walked into (see isExcludedPath). `rules`: this scan's, built for
// the same roots. `workerCount`: the most walking and the most measuring jobs at once; 0: the
// pool's budget, which bounds both together anyway. Returns the folders the walks could not read.
std::vector<WalkIssue> scanNodeModules(const std::vector<std::string> &roots,
    const std::set<std::string> &excluded, const DeletionRules &rules,
    const CancellationToken &token, const FindCallback &onItem, const ProgressCallback &onProgress,
    int workerCount = 0);

// The record the view model lists; GUI thread only.
std::shared_ptr<NodeModulesItem> makeItem(const NodeModulesFind &find);

// The directory names the walk never enters below a root.
const std::set<std::string> &skipNames();

} // namespace NodeModulesScanner
