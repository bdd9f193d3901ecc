#include "platform/MountTable.h"

#include <fstream>
#include <iterator>

namespace {

// The table writes a space, a tab, a newline and a backslash in a path as \040, \011, \012, \134.
std::string unescaped(std::string_view field)
{
    std::string text;
    text.reserve(field.size());
    for (std::size_t i = 0; i < field.size(); ++i) {
        if (field[i] == '\\' && i + 3 < field.size() && field[i + 1] >= '0' && field[i + 1] <= '3'
            && field[i + 2] >= '0' && field[i + 2] <= '7' && field[i + 3] >= '0'
            && field[i + 3] <= '7') {
            text += static_cast<char>(
                ((field[i + 1] - '0') << 6) | ((field[i + 2] - '0') << 3) | (field[i + 3] - '0'));
            i += 3;
        } else {
            text += field[i];
        }
    }
    return text;
}

std::string_view firstField(std::string_view text)
{
    return text.substr(0, text.find(' '));
}

} // namespace

namespace MountTable {

std::vector<Mount> parse(std::string_view mountInfo)
{
    std::vector<Mount> mounts;
    while (!mountInfo.empty()) {
        const auto end = mountInfo.find('\n');
        const std::string_view whole = mountInfo.substr(0, end);
        mountInfo.remove_prefix(end == std::string_view::npos ? mountInfo.size() : end + 1);
        // "id parent major:minor root mount-point options [optional fields] - type source ..."
        std::string_view line = whole;
        for (int field = 0; field < 4 && !line.empty(); ++field) {
            const auto space = line.find(' ');
            line.remove_prefix(space == std::string_view::npos ? line.size() : space + 1);
        }
        const std::string_view point = firstField(line);
        if (point.empty())
            continue;
        const auto separator = whole.find(" - ");
        mounts.push_back({ unescaped(point),
            separator == std::string_view::npos
                ? std::string()
                : std::string(firstField(whole.substr(separator + 3))) });
    }
    return mounts;
}

std::vector<Mount> read()
{
    std::ifstream file("/proc/self/mountinfo");
    const std::string text(
        (std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    return parse(text);
}

} // namespace MountTable
