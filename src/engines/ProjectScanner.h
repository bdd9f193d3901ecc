#pragma once

#include <set>
#include <string>

// Finds build output, dependency and cache folders sitting directly inside project folders. The
// name rules below are shared with the cleaner, which applies them again before it deletes a
// project folder. All functions are safe on any thread; none throws.
namespace ProjectScanner {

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
