#pragma once

#include <string>

// The four XDG base-directory variables that decide where developer tools keep their caches,
// configuration, data and state. Engines take a copy as a plain value, so tests choose the
// variables instead of inheriting the machine's; only system() reads the process environment.
// A variable counts when it holds an absolute path other than "/", taken in its lexical form
// ("//", "." and ".." resolved in the text); the XDG rule ignores relative values, and then the
// tool's own default under the home folder applies, as the tools themselves do. A variable that
// names the home folder or a folder above it (as written or once links are resolved) does not
// count either: every location hangs below these folders, and below the home they would name the
// user's own folders ("~/pip", "~/go-build"). Its default applies, with one warning line.
struct XdgEnvironment
{
    std::string cacheHome; // XDG_CACHE_HOME as set; empty when unset
    std::string configHome; // XDG_CONFIG_HOME
    std::string dataHome; // XDG_DATA_HOME
    std::string stateHome; // XDG_STATE_HOME

    // The variables of this process, read once (thread-safe) and kept for its life.
    static const XdgEnvironment &system();

    // The resolved folders, without a trailing "/": the variable when it counts, else the
    // default under `home` (~/.cache, ~/.config, ~/.local/share, ~/.local/state). Resolving links
    // reads the file system; nothing is changed.
    std::string cacheFolder(const std::string &home) const;
    std::string configFolder(const std::string &home) const;
    std::string dataFolder(const std::string &home) const;
    std::string stateFolder(const std::string &home) const;
};
