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

class ProjectGarbageItem;

// One measured build or cache folder of a project, as plain values for any thread.
struct ProjectGarbageFind
{
    std::string projectName;
    std::string projectPath;
    std::string folderName;
    std::string folderPath;
    std::int64_t size = 0; // allocated bytes, at least 1
    std::optional<std::int64_t> lastModified; // seconds since 1970; absent when lstat failed
    std::optional<EntryIdentity> identity {}; // the folder measured; absent when lstat failed
};

// Finds build output, dependency and cache folders sitting directly inside project folders: the
// walk looks for a project only where it meets a folder named like garbage, never enters such a
// folder, nor another tool's cache, nor a place where editors and tools keep what they install,
// and then reports every garbage folder of that project that is not excluded and that the rules
// allow (not protected, not a tool's global install, install or cache, holding no file its git
// repository tracks; each repository's index is read once per scan; a repository that cannot be
// read keeps its folders). Threads, stopping and delivery are those of NodeModulesScanner:
// scanProjects() blocks, walks and measures on the shared WorkerPool and sends nothing after it
// returns. The name rules are shared with the cleaner, which applies them again before it deletes a
// project folder. Nothing throws.
namespace ProjectScanner {

// Called from the measuring threads, several at once.
using FindCallback = std::function<void(const ProjectGarbageFind &)>;
// Called from the walking threads, several at once, for every find: its project folder and the
// number of garbage folders found so far in the current root (starting at 1 per root; the counts
// of one root may arrive slightly out of order).
using ProgressCallback
    = std::function<void(const std::string &projectPath, std::int64_t foundCount)>;

// `excluded`: paths never walked into and never reported. `rules`: this scan's, built for the
// same roots. `workerCount`: the most walking and
// the most measuring jobs at once; 0: the pool's budget. Returns the folders the walks could not
// read.
std::vector<WalkIssue> scanProjects(const std::vector<std::string> &roots,
    const std::set<std::string> &excluded, const DeletionRules &rules,
    const CancellationToken &token, const FindCallback &onItem, const ProgressCallback &onProgress,
    int workerCount = 0);

// The record the view model lists; GUI thread only.
std::shared_ptr<ProjectGarbageItem> makeItem(const ProjectGarbageFind &find);

// The directory names the walk never enters below a root (the editors' and tools' folders among
// them).
const std::set<std::string> &skipNames();

// The build and cache folder names, matched exactly (case-sensitive) against a folder's own name.
const std::set<std::string> &garbageFolderNames();

// Names that count as garbage only when the folder holds a Python virtual environment ("env").
const std::set<std::string> &venvCandidateNames();

// True when "pyvenv.cfg", "bin/python" or "bin/python3" exists inside `path` (links followed,
// any kind of entry).
bool isPythonVenv(const std::string &path);

// The garbage-folder rule: `name` is a garbage name, or a venv candidate whose folder at `path`
// holds a virtual environment.
bool isGarbageFolder(const std::string &name, const std::string &path);

// True when the folder holds an entry named like a build-system marker ("package.json",
// "Cargo.toml", ...) or ending in ".xcodeproj"/".xcworkspace". False when it cannot be read.
bool isProjectDirectory(const std::string &path);

} // namespace ProjectScanner
