#pragma once

// Answers from the system's `find`, the reference the folder and file scans are checked against.

#include <cstdint>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace FindOracle {

inline std::string quote(const std::string &text)
{
    std::string quoted = "'";
    for (char c : text) {
        if (c == '\'')
            quoted += "'\\''";
        else
            quoted += c;
    }
    return quoted + "'";
}

inline std::vector<std::string> lines(const std::string &command)
{
    std::vector<std::string> result;
    FILE *pipe = ::popen(command.c_str(), "r");
    if (!pipe)
        return result;
    std::string line;
    for (int c = std::fgetc(pipe); c != EOF; c = std::fgetc(pipe)) {
        if (c == '\n') {
            result.push_back(line);
            line.clear();
        } else {
            line += static_cast<char>(c);
        }
    }
    ::pclose(pipe);
    return result;
}

// `-name a -o -name b ...` for a set of names.
inline std::string nameTest(const std::set<std::string> &names)
{
    std::string test;
    for (const std::string &name : names)
        test += (test.empty() ? "-name " : " -o -name ") + quote(name);
    return "\\( " + test + " \\)";
}

inline std::string quoteAll(const std::vector<std::string> &paths)
{
    std::string text;
    for (const std::string &path : paths)
        text += " " + quote(path);
    return text;
}

// Allocated bytes (512-byte blocks) of each path's folder and of every entry below it, links not
// followed but their own blocks counted: what removing it releases (the trees hold no hard
// links).
inline std::map<std::string, std::int64_t> allocatedBytes(const std::vector<std::string> &paths)
{
    std::map<std::string, std::int64_t> totals;
    if (paths.empty())
        return totals;
    for (const std::string &path : paths)
        totals[path] = 0;
    for (const std::string &line : lines("find" + quoteAll(paths) + " -printf '%H\\t%b\\n'")) {
        const std::size_t tab = line.rfind('\t');
        totals[line.substr(0, tab)] += std::stoll(line.substr(tab + 1)) * 512;
    }
    return totals;
}

inline std::int64_t allocatedBytes(const std::string &path)
{
    return allocatedBytes(std::vector<std::string> { path })[path];
}

// The blocks of the entry itself (a folder without what it holds).
inline std::int64_t ownBytes(const std::string &path)
{
    const auto found = lines("find " + quote(path) + " -maxdepth 0 -printf '%b\\n'");
    return found.empty() ? 0 : std::stoll(found.front()) * 512;
}

// Each entry's own modification time in whole seconds.
inline std::map<std::string, std::int64_t> mtimeSeconds(const std::vector<std::string> &paths)
{
    std::map<std::string, std::int64_t> times;
    if (paths.empty())
        return times;
    for (const std::string &line :
        lines("find" + quoteAll(paths) + " -maxdepth 0 -printf '%p\\t%Ts\\n'")) {
        const std::size_t tab = line.rfind('\t');
        times[line.substr(0, tab)] = std::stoll(line.substr(tab + 1));
    }
    return times;
}

} // namespace FindOracle
