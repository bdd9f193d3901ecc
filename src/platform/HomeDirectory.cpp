#include "platform/HomeDirectory.h"

#include "platform/Logging.h"

#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <utility>
#include <vector>

namespace {

std::mutex overrideMutex;
std::optional<std::string> activeOverride; // guarded by overrideMutex

void dropOneTrailingSlash(std::string &text)
{
    if (!text.empty() && text.back() == '/')
        text.pop_back();
}

// getpwuid_r rather than getpwuid: other threads may be reading the password database too.
std::optional<std::string> passwordDatabaseHome()
{
    long suggested = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(suggested > 0 ? static_cast<std::size_t>(suggested) : 16384);
    passwd entry {};
    passwd *found = nullptr;
    int error = 0;
    while ((error = getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found)) == ERANGE
        && buffer.size() < (1u << 20))
        buffer.resize(buffer.size() * 2);
    if (error != 0 || !found || !found->pw_dir)
        return std::nullopt;
    return std::string(found->pw_dir);
}

std::string resolveRealHome()
{
    const char *environment = std::getenv("HOME");
    const std::optional<std::string> password = passwordDatabaseHome();
    return HomeDirectory::resolve(
        password ? password->c_str() : nullptr, environment ? environment : "");
}

} // namespace

namespace HomeDirectory {

std::string resolve(const char *passwordHome, const std::string &environmentHome)
{
    qCInfo(lcPathConstants, "HOME = %s", environmentHome.c_str());

    std::string home;
    // An empty home field counts as no field: the environment's home is the better answer then.
    if (passwordHome && *passwordHome) {
        home = passwordHome;
        dropOneTrailingSlash(home);
        qCInfo(lcPathConstants, "getpwuid home = %s", home.c_str());
    } else {
        home = environmentHome;
        dropOneTrailingSlash(home);
    }

    qCInfo(lcPathConstants, "Home directory: %s", home.c_str());
    return home;
}

std::string path()
{
    {
        std::lock_guard lock(overrideMutex);
        if (activeOverride)
            return *activeOverride;
    }
    static const std::string resolved = resolveRealHome();
    return resolved;
}

} // namespace HomeDirectory

ScopedHomeOverride::ScopedHomeOverride(std::string home)
{
    std::lock_guard lock(overrideMutex);
    m_previous = std::exchange(activeOverride, std::move(home));
}

ScopedHomeOverride::~ScopedHomeOverride()
{
    std::lock_guard lock(overrideMutex);
    activeOverride = std::move(m_previous);
}
