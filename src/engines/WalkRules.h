#pragma once

#include "model/ScanPaths.h"

#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

// The rules the large-file walk and the duplicate candidate walk share: which entries of a root
// are listed as top-level work, which folders a walk enters, and which files are never worth
// deleting by hand. Pure functions over names and one directory listing; safe on any thread.
namespace WalkRules {

// One entry of a root's listing. `isDir` comes from the entry type alone: links and entries of
// unknown type are not directories.
struct ListedEntry
{
    std::string path;
    bool isDir = false;
};

// System, tool, dependency, build and cache folder names, matched exactly.
const std::set<std::string> &skippedDirectoryNames();
// Lower-case extensions of files never listed (libraries, databases, logs, ...).
const std::set<std::string> &skippedExtensions();

bool isSkippedDirectoryName(std::string_view name);
// "node_modules" in any letter case.
bool isNodeModulesName(std::string_view name);
// Ends like a macOS bundle (".app", ".framework", ...), letter case as written.
bool hasBundleSuffix(std::string_view name);

// The extension of a file name, lower-cased: the text after the last ".", empty when there is
// none or the only "." starts the name (".profile").
std::string lowercaseExtension(std::string_view name);
// True when the name's extension, in any letter case, is a skipped one.
bool hasSkippedExtension(std::string_view name);

// Whether a root's entry named `name` is listed as top-level work: not hidden, not a skipped or
// node_modules name, not ending in ".app".
bool isListedAtTopLevel(std::string_view name);
// Whether a walk enters a folder named `name`. A walk's own start (`isWalkStart`) is entered
// whatever its name unless it is a bundle; below it, hidden, skipped, node_modules and bundle
// folders are not.
bool entersDirectory(std::string_view name, bool isWalkStart);

// Hands `onEntry` the entries of `folder` listed as top-level work, one by one as they are read
// (a folder of a million entries is never held as a list), in readdir order, without those at or
// below an entry of `excluded` (resolved already). Nothing when the folder cannot be opened or is
// a virtual file system (listing a kernel view would hand its files to the walks).
void forEachTopLevelEntry(const std::string &folder, const PathSet &excluded,
    const std::function<void(std::string &&path, bool isDir)> &onEntry);
// The same entries as a list.
std::vector<ListedEntry> listTopLevel(const std::string &folder, const PathSet &excluded);

} // namespace WalkRules
