#include "model/MountGate.h"

#include "concurrency/TimedCall.h"
#include "model/ScanPaths.h"
#include "platform/LongPath.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <optional>

namespace {

std::string_view lastName(std::string_view path)
{
    const auto slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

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

std::vector<std::string> readMountTable()
{
    std::ifstream file("/proc/self/mountinfo");
    const std::string text(
        (std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    return MountGate::mountPointsIn(text);
}

// The root resolved (realpath), or nothing when that did not answer within the limit.
std::optional<std::string> resolvedWithinLimit(const std::string &root)
{
    return TimedCall::run<std::string>(
        [root] { return trimTrailingSlash(resolvePath(root)); }, MountGate::AnswerLimit);
}

// Opens the mount point and reads its status and the start of its listing: what a walk does first
// there. An error is an answer too (the walk then reports it as it does any other).
bool looksWithinLimit(const std::string &resolved)
{
    return TimedCall::run(
        [resolved] {
            const int fd = LongPath::open(resolved, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW);
            if (fd < 0)
                return;
            struct stat info
            {
            };
            if (::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode)) {
                if (DIR *dir = ::fdopendir(fd)) {
                    ::readdir(dir);
                    ::closedir(dir);
                    return;
                }
            }
            ::close(fd);
        },
        MountGate::AnswerLimit);
}

} // namespace

MountGate::MountGate(const std::vector<std::string> &roots)
    : MountGate(roots, readMountTable())
{
}

MountGate::MountGate(
    const std::vector<std::string> &roots, const std::vector<std::string> &mountPoints)
{
    for (const std::string &root : roots)
        add(root, mountPoints);
    for (const auto &[path, point] : m_points)
        m_names.emplace(lastName(path));
}

void MountGate::add(const std::string &root, const std::vector<std::string> &mountPoints)
{
    const std::optional<std::string> resolved = resolvedWithinLimit(root);
    if (!resolved) {
        m_points[root].state = State::Silent;
        return;
    }
    // A walk joins a root ending in "/" to its names without doubling it.
    const std::string spelledRoot
        = !root.empty() && root.back() == '/' ? root.substr(0, root.size() - 1) : root;
    for (const std::string &point : mountPoints) {
        if (!matchesBase(point, *resolved) && *resolved != "/")
            continue;
        if (point == *resolved) {
            m_points[root].resolved = point;
            continue;
        }
        const std::string below = *resolved == "/" ? point : point.substr(resolved->size());
        m_points[spelledRoot + below].resolved = point;
    }
}

bool MountGate::answers(const std::string &path) const
{
    if (m_points.empty() || !m_names.contains(lastName(path)))
        return true;
    const auto found = m_points.find(path);
    if (found == m_points.end())
        return true;
    const Point &point = found->second;
    {
        std::lock_guard lock(m_lock);
        if (point.state != State::Unknown)
            return point.state == State::Answered;
    }
    // Two walks meeting the same mount point at once both look; the answers agree.
    const bool answered = looksWithinLimit(point.resolved);
    std::lock_guard lock(m_lock);
    if (point.state == State::Unknown)
        point.state = answered ? State::Answered : State::Silent;
    return point.state == State::Answered;
}

std::vector<std::string> MountGate::mountPointsIn(std::string_view mountInfo)
{
    std::vector<std::string> points;
    while (!mountInfo.empty()) {
        const auto end = mountInfo.find('\n');
        std::string_view line = mountInfo.substr(0, end);
        mountInfo.remove_prefix(end == std::string_view::npos ? mountInfo.size() : end + 1);
        // id, parent id, major:minor, root, mount point, ...
        for (int field = 0; field < 4 && !line.empty(); ++field) {
            const auto space = line.find(' ');
            line.remove_prefix(space == std::string_view::npos ? line.size() : space + 1);
        }
        const std::string_view point = line.substr(0, line.find(' '));
        if (!point.empty())
            points.push_back(unescaped(point));
    }
    return points;
}
