#pragma once

#include <map>
#include <string>

// A byte-exact picture of a real tree, taken without following links: for every entry below the
// root its type and mode, plus a file's content and modification time or a link's target. Two
// snapshots compare equal only when nothing in the tree was added, removed or changed. Entries at
// or below `except` are left out, so a test can check that everything but one item is untouched.
// Folder modification times are left out: removing an item necessarily touches its parent's.
using TreeSnapshot = std::map<std::string, std::string>;

TreeSnapshot snapshotTree(const std::string &root, const std::string &except = {});
