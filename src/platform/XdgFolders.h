#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

// The user's XDG base folders for cache, configuration, data and state: the variable when it
// holds an absolute path, else the documented default under the home folder. The home and the
// environment are injected, so tests never read the real ones. Plain value, any thread.
struct XdgFolders
{
    std::string cache;
    std::string config;
    std::string data;
    std::string state;

    // The value of one environment variable, or nothing when it is not set.
    using Lookup = std::function<std::optional<std::string>(const char *name)>;

    static XdgFolders resolve(const std::string &home, const Lookup &environment);
    // The process's own environment.
    static XdgFolders system(const std::string &home);

    std::vector<std::string> all() const { return { cache, config, data, state }; }
};
