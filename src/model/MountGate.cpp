#include "model/MountGate.h"

#include "concurrency/TimedCall.h"
#include "model/ScanPaths.h"
#include "platform/LongPath.h"
#include "platform/MountTable.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <optional>

namespace {

std::string_view lastName(std::string_view path)
{
    const auto slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

std::vector<std::string> readMountTable()
{
    std::vector<std::string> points;
    for (MountTable::Mount &mount : MountTable::read())
        points.push_back(std::move(mount.point));
    return points;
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
