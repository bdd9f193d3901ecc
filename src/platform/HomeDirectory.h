#pragma once

#include <optional>
#include <string>

// The user's real home folder, the base of every catalogue location and of the "~" shown in
// paths. Resolved once per process on first use (thread-safe); later reads return the same bytes.
// Tests replace it with ScopedHomeOverride instead of touching the machine's real home.
namespace HomeDirectory {

// The home folder without a trailing "/" (the home "/" reads as the empty string). Any thread.
std::string path();

// The resolution rule on its own: `passwordHome` is the home field of the password-database entry
// of the real user id (nullptr when there is no entry or no field; empty counts as none),
// `environmentHome` the process environment's home. Logs each step under PathConstants. path()
// calls it once with the real values.
std::string resolve(const char *passwordHome, const std::string &environmentHome);

} // namespace HomeDirectory

// Makes HomeDirectory::path() return `home` while it lives, on every thread; the previous value
// (the real home, or an outer override) comes back when it is destroyed. Overrides nest; destroy
// them in reverse order of creation. Meant for tests, which must never see the real home folder.
class ScopedHomeOverride
{
public:
    explicit ScopedHomeOverride(std::string home);
    ~ScopedHomeOverride();
    ScopedHomeOverride(const ScopedHomeOverride &) = delete;
    ScopedHomeOverride &operator=(const ScopedHomeOverride &) = delete;

private:
    std::optional<std::string> m_previous;
};
