#pragma once

#include <chrono>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// The mount points below a scan's roots, read from the process's mount table once per scan, and
// the look a walk takes before it touches one. A mount whose server stopped answering (FUSE, NFS,
// SMB) holds every call that reaches it, a stat of its mount point included, and so would hold
// the walk for ever: the first look at each mount point (open it, read its status and the start
// of its listing) is a TimedCall under AnswerLimit, and one that has not answered by then leaves
// its thread behind, stuck in the kernel, and the mount point is left out of the scan. A root is
// resolved under the same limit (a root on such a mount does not answer either). Paths are asked
// about as the walks spell them, the root as given and a "/" and each name below it: the mount
// table's resolved paths are spelled so through each root once. Safe on any number of threads;
// each mount point is looked at once per gate, later questions get the same answer at once.
class MountGate
{
public:
    // As long as a hung repository or a cache scan's hung folder is given.
    static constexpr std::chrono::milliseconds AnswerLimit { std::chrono::seconds(30) };

    // Reads /proc/self/mountinfo.
    explicit MountGate(const std::vector<std::string> &roots);
    // Test seam: `mountPoints` stands for the mount table (resolved paths).
    MountGate(const std::vector<std::string> &roots, const std::vector<std::string> &mountPoints);
    MountGate(const MountGate &) = delete;
    MountGate &operator=(const MountGate &) = delete;

    // False only for a root, or a mount point at or below a root, that did not answer within
    // AnswerLimit. Costs a lookup of the name, no system call, for a path that is neither.
    bool answers(const std::string &path) const;

private:
    enum class State { Unknown, Answered, Silent };
    struct Point
    {
        std::string resolved; // what the look opens; empty for a root that did not resolve
        mutable State state = State::Unknown; // guarded by m_lock
    };

    void add(const std::string &root, const std::vector<std::string> &mountPoints);

    // Spelled as the walks spell them.
    std::unordered_map<std::string, Point> m_points;
    // The last names of m_points' paths: most paths are ruled out by their name alone.
    std::set<std::string, std::less<>> m_names;
    mutable std::mutex m_lock;
};
