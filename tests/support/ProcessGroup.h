#pragma once

#include <sys/types.h>

#include <string>

// The process group of a fake tool, for tests that check nothing of it is left. The tool, run as
// the leader of its own group, writes its pid (the group's number) with
// ProcessGroup::recordLine(file) before it starts anything else.
namespace ProcessGroup {

// A shell line that writes the shell's pid to `file` in one step (never a half-written file).
std::string recordLine(const std::string &file);

// The number in `file` once the tool has written it; -1 when it is still missing after a minute
// (the tool never got that far).
pid_t waitForRecord(const std::string &file);

// Whether every process of `group` has ended: kill(-group, 0) fails with ESRCH, or all that is
// left are ended processes their reaper has not taken yet. A killed process takes a moment to
// end, so this waits for that, up to a minute; a group that is never ended is still there then.
// Whatever is left is killed before returning, so a failing test leaves nothing behind.
bool ends(pid_t group);

} // namespace ProcessGroup
