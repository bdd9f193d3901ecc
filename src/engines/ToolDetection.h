#pragma once

#include "platform/XdgEnvironment.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Where tool detection looks. On a real machine `systemRoot` is empty and the absolute probe paths
// ("/usr/share/code", Linuxbrew's "/home/linuxbrew/.linuxbrew", the executable folders) are used
// as they stand; tests point it at a temporary folder that plays the machine's root. Folders under
// the home and the XDG folders are never prefixed: they are given as they are.
struct ToolLocations
{
    std::string home; // the home directory, without a trailing "/"
    std::string systemRoot; // prefix of every absolute probe path; empty on a real machine
    XdgEnvironment xdg; // decides the cache, config and data folders probed

    std::string systemPath(std::string_view absolute) const;
    // The folders searched for command-line tools, in search order: the system's own first,
    // Linuxbrew's next to them, the user's own last.
    std::vector<std::string> executableFolders() const;

    // The real home folder and XDG variables on the real machine.
    static ToolLocations system();
};

// Decides which catalogue categories have their tool installed, from evidence in the home
// folder, a few fixed places and the executable folders. Stateless and synchronous: every call
// probes the file system again; callable from any thread. A missing or unreadable place is only
// missing evidence, never an error.
namespace ToolDetection {

// The full path of the first regular, executable file called `name` in `folders` (each ending in
// "/"), in order, or nothing. PATH is never consulted, so what runs does not depend on the
// environment the program was started from.
std::optional<std::string> findExecutable(
    const std::string &name, const std::vector<std::string> &folders);

// The names of the detected categories in probe order, always ending with "General".
std::vector<std::string> detectTools(const ToolLocations &locations);

} // namespace ToolDetection
