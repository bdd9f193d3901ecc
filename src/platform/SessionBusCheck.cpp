#include "platform/SessionBusCheck.h"

#include "platform/Logging.h"

#include <sys/stat.h>

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

namespace SessionBusCheck {

// A path below a file can never be connected to: every client fails with ENOTDIR at once.
const char *const WithheldAddress = "unix:path=/dev/null/session-bus-did-not-answer";

namespace {

std::atomic<bool> withheld { false };
std::atomic<int> connecting { 0 };

} // namespace

std::string sessionAddress(const std::function<std::string(const char *name)> &variable)
{
    const std::string address = variable("DBUS_SESSION_BUS_ADDRESS");
    if (!address.empty())
        return address;
    // The bus library's default when the variable is unset.
    const std::string runtime = variable("XDG_RUNTIME_DIR");
    if (runtime.empty())
        return {};
    const std::string socketPath = runtime + "/bus";
    struct stat seen
    {
    };
    if (::lstat(socketPath.c_str(), &seen) != 0 || !S_ISSOCK(seen.st_mode))
        return {};
    return "unix:path=" + socketPath;
}

void prepareProcess(std::chrono::milliseconds limit)
{
    const std::string address = sessionAddress([](const char *name) {
        const char *value = std::getenv(name);
        return std::string(value ? value : "");
    });
    if (address.empty()) {
        // The bus library would fall back to starting a bus through dbus-launch: a fork from Qt's
        // bus thread while other threads run, which can deadlock (seen under the sanitizers), for
        // a new bus on which no desktop service listens anyway.
        ::setenv("DBUS_SESSION_BUS_ADDRESS", WithheldAddress, 1);
        qCInfo(lcPlatform, "No session bus address; running without a session bus");
        return;
    }

    struct Outcome
    {
        std::mutex lock;
        std::condition_variable done;
        std::optional<Answer> answer;
    };
    const auto outcome = std::make_shared<Outcome>();
    // Detached: a probe stuck in a host name lookup is abandoned, not waited for.
    std::thread([outcome, address, limit] {
        const Answer answer = probe(address, limit);
        std::lock_guard lock(outcome->lock);
        outcome->answer = answer;
        outcome->done.notify_all();
    }).detach();
    std::unique_lock lock(outcome->lock);
    // A little past the limit: the probe keeps to it by itself unless a lookup holds it.
    outcome->done.wait_for(lock, limit + std::chrono::milliseconds(250),
        [&outcome] { return outcome->answer.has_value(); });
    if (outcome->answer.value_or(Answer::Silent) != Answer::Silent)
        return;

    ::setenv("DBUS_SESSION_BUS_ADDRESS", WithheldAddress, 1);
    withheld = true;
    qCCritical(lcPlatform,
        "The session bus at %s did not answer within %lld ms; running without it: no "
        "notifications, and items are shown by opening their folder",
        address.c_str(), static_cast<long long>(limit.count()));
}

BusUse busUse()
{
    return withheld ? BusUse::Withheld : BusUse::Connect;
}

ConnectingScope::ConnectingScope()
{
    ++connecting;
}

ConnectingScope::~ConnectingScope()
{
    --connecting;
}

int finishProcess(int exitCode)
{
    if (connecting == 0)
        return exitCode;
    qCCritical(lcPlatform,
        "A connection to the session bus is still waiting for an answer; ending without "
        "waiting for it");
    std::fflush(nullptr);
    std::_Exit(exitCode);
}

} // namespace SessionBusCheck
